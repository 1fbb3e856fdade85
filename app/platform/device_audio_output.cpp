/*
 * Plays a PcmSource on the default audio device through a QAudioSink that pulls from a small
 * QIODevice adapter. makeDeviceAudioOutput settles on a format that both the device and PcmFormat
 * can express, and open builds a sink and an adapter from it. start and flush both go through stop
 * and then open, so a seek gets a fresh sink with an empty buffer. Volume lives outside the sink
 * and is applied again to each new one.
 */
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>
#include <memory>

#include "app/platform/audio_output.hpp"

namespace quorvale::app {

namespace {

// What the sink pulls: the source's PCM, and silence through an underrun so the sink never
// stops on its own (the silence takes no place in the source's position).
class PullDevice final : public QIODevice {
 public:
  explicit PullDevice(PcmSource& source) : source_(source) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  // A constant, nonzero amount keeps the sink pulling even when the source has nothing ready.
  qint64 bytesAvailable() const override { return 1 << 16; }

 protected:
  qint64 readData(char* data, qint64 maxBytes) override {
    const qint64 got = source_.readPcm(data, maxBytes);
    // Zero bytes are silence in both int16 and float32, so the fill needs no look at the format.
    if (got < maxBytes) std::memset(data + got, 0, static_cast<std::size_t>(maxBytes - got));
    return maxBytes;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  PcmSource& source_;
};

class DeviceAudioOutput final : public AudioOutput {
 public:
  DeviceAudioOutput(const QAudioDevice& device, const QAudioFormat& qtFormat, PcmFormat format)
      : device_(device), qtFormat_(qtFormat), format_(format) {}
  // stop() lets go of the sink before the adapter; plain member destruction would run the other
  // way round, as pull_ is declared last.
  ~DeviceAudioOutput() override { stop(); }

  PcmFormat format() const override { return format_; }

  bool start(PcmSource& source) override {
    stop();
    source_ = &source;
    return open();
  }
  void suspend() override {
    if (sink_) sink_->suspend();
    suspended_ = true;
  }
  void resume() override {
    if (sink_) sink_->resume();
    suspended_ = false;
  }
  void stop() override {
    if (sink_) {
      // Disconnected first so that the state change caused by stopping cannot reach the failure
      // handler.
      QObject::disconnect(sink_.get(), nullptr, nullptr, nullptr);
      sink_->stop();
    }
    // The sink holds a raw pointer to the adapter, so it has to go first.
    sink_.reset();
    pull_.reset();
    source_ = nullptr;
  }
  void flush() override {
    if (source_ == nullptr) return;
    // Both values are saved because stop() clears source_ and open() clears suspended_; without
    // them a seek while paused would start playing.
    const bool wasSuspended = suspended_;
    PcmSource& source = *source_;
    stop();
    source_ = &source;
    if (open() && wasSuspended) suspend();
  }
  void setVolume(double volume) override {
    volume_ = volume;
    if (sink_) sink_->setVolume(volume);
  }
  double volume() const override { return volume_; }
  std::int64_t unplayedBytes() override {
    if (!sink_) return 0;
    // The filled part of the buffer: with 38400 bytes in size and 9600 free, 28800 are unheard,
    // which is 75 ms of 48 kHz stereo float. The clamp keeps the result from going negative.
    return std::max<qsizetype>(0, sink_->bufferSize() - sink_->bytesFree());
  }
  bool isNull() const override { return false; }

 private:
  bool open() {
    sink_ = std::make_unique<QAudioSink>(device_, qtFormat_);
    sink_->setVolume(volume_);
    // About a tenth of a second held by the device: small enough for seeks to be heard soon.
    sink_->setBufferSize(format_.sampleRate / 10 * format_.bytesPerFrame());
    pull_ = std::make_unique<PullDevice>(*source_);
    QObject::connect(sink_.get(), &QAudioSink::stateChanged, [this](QAudio::State) {
      if (sink_ && (sink_->error() == QAudio::OpenError || sink_->error() == QAudio::FatalError ||
                    sink_->error() == QAudio::IOError))
        fail();
    });
    sink_->start(pull_.get());
    // QAudioSink::start returns nothing for a pull device, so failure is read from its error and
    // state. stop() also forgets the source, which makes a later flush do nothing.
    if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
      stop();
      return false;
    }
    suspended_ = false;
    return true;
  }
  void fail() {
    if (onFailure) onFailure();  // the owner replaces this output; nothing of it is used again
  }

  QAudioDevice device_;
  QAudioFormat qtFormat_;
  PcmFormat format_;
  PcmSource* source_ = nullptr;
  std::unique_ptr<QAudioSink> sink_;
  std::unique_ptr<PullDevice> pull_;
  double volume_ = 1.0;
  bool suspended_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> makeDeviceAudioOutput() {
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return nullptr;
  QAudioFormat qtFormat = device.preferredFormat();
  if (qtFormat.sampleRate() <= 0) qtFormat.setSampleRate(48000);
  // PcmFormat users get mono or stereo only: a preferred 6 channels becomes 2, and an unset 0
  // becomes 1.
  qtFormat.setChannelCount(std::clamp(qtFormat.channelCount(), 1, 2));
  if (qtFormat.sampleFormat() != QAudioFormat::Int16 &&
      qtFormat.sampleFormat() != QAudioFormat::Float)
    qtFormat.setSampleFormat(QAudioFormat::Int16);
  // The changes above may have left the preferred format behind, so the device is asked about the
  // final one.
  if (!device.isFormatSupported(qtFormat)) return nullptr;
  PcmFormat format;
  format.sampleRate = qtFormat.sampleRate();
  format.channelCount = qtFormat.channelCount();
  format.sample = qtFormat.sampleFormat() == QAudioFormat::Float ? PcmFormat::Sample::float32
                                                                 : PcmFormat::Sample::int16;
  return std::make_unique<DeviceAudioOutput>(device, qtFormat, format);
}

}  // namespace quorvale::app
