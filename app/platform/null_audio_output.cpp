/*
 * Stands in for a device by reading PCM from the source at the pace of a clock and discarding it.
 * Everything rests on advance, which turns the time since last_ into frames; the timer, suspend
 * and unplayedBytes all call it.
 */
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "app/platform/audio_output.hpp"

namespace quorvale::app {

SecondsClock steadySeconds() {
  return [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

namespace {

class NullAudioOutput final : public AudioOutput {
 public:
  NullAudioOutput(SecondsClock clock, PcmFormat format)
      : clock_(std::move(clock)), format_(format) {
    // Keeps draining while nobody asks for the position, so the decoder keeps filling.
    drain_.setInterval(10);
    QObject::connect(&drain_, &QTimer::timeout, [this] { advance(); });
  }

  PcmFormat format() const override { return format_; }

  bool start(PcmSource& source) override {
    source_ = &source;
    running_ = true;
    carry_ = 0.0;
    last_ = clock_();
    drain_.start();
    return true;
  }
  void suspend() override {
    // Consumes the time played up to this moment before running_ turns advance off.
    advance();
    running_ = false;
    drain_.stop();
  }
  void resume() override {
    if (source_ == nullptr || running_) return;
    running_ = true;
    // Restarts the measurement so that the paused time is not consumed as if it had played.
    last_ = clock_();
    drain_.start();
  }
  void stop() override {
    running_ = false;
    source_ = nullptr;
    drain_.stop();
  }
  void flush() override {
    // Time from before the seek must not be charged to the new position.
    carry_ = 0.0;
    last_ = clock_();
  }
  void setVolume(double volume) override { volume_ = volume; }
  double volume() const override { return volume_; }
  std::int64_t unplayedBytes() override {
    advance();
    return 0;  // consumed is heard
  }
  bool isNull() const override { return true; }

 private:
  void advance() {
    if (!running_ || source_ == nullptr) return;
    const double now = clock_();
    const double elapsed = std::max(0.0, now - last_);
    last_ = now;
    // The fraction of a frame is carried over so that rounding never adds up to drift: 12.5 ms at
    // 44100 Hz is 551.25 frames, so 551 are read and 0.25 joins the next step.
    const double exact = elapsed * format_.sampleRate + carry_;
    const double whole = std::floor(exact);
    carry_ = exact - whole;
    auto frames = static_cast<std::int64_t>(whole);
    const std::int64_t bytesPerFrame = format_.bytesPerFrame();
    while (frames > 0) {
      // Bounds the scratch buffer after a long gap: 200 ms at 48 kHz is 9600 frames, read as 4096,
      // 4096 and 1408.
      const std::int64_t chunk = std::min<std::int64_t>(frames, 4096);
      scratch_.resize(static_cast<std::size_t>(chunk * bytesPerFrame));
      const std::int64_t got = source_->readPcm(scratch_.data(), chunk * bytesPerFrame);
      if (got <= 0) break;  // an underrun: that time passed in silence
      // Relies on readPcm giving whole frames; a smaller positive count would divide to 0 and the
      // loop would not progress.
      frames -= got / bytesPerFrame;
    }
  }

  SecondsClock clock_;
  PcmFormat format_;
  PcmSource* source_ = nullptr;
  bool running_ = false;
  double last_ = 0.0;
  double carry_ = 0.0;
  double volume_ = 1.0;
  std::vector<char> scratch_;
  QTimer drain_;
};

}  // namespace

std::unique_ptr<AudioOutput> makeNullAudioOutput(SecondsClock clock, PcmFormat format) {
  return std::make_unique<NullAudioOutput>(clock ? std::move(clock) : steadySeconds(), format);
}

}  // namespace quorvale::app
