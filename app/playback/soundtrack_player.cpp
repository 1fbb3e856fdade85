/*
 * Plays one sound file in step with an outside clock. load() makes the output, creates a Session
 * in its format and posts a job that opens the file, reports to opened() through the relay and
 * then keeps the ring filled until the session closes. The output pulls from the ring through
 * RingSource, while sync() compares the position with the wanted time and seeks or pauses. The
 * session's mutex guards what both sides share.
 */
#include "app/playback/soundtrack_player.hpp"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "core/media/file_access.hpp"
#include "core/platform/av/audio_decoder.hpp"

namespace quorvale::app {

// The ring between the decoding worker and the output, with the worker's orders.
struct SoundtrackPlayer::Session {
  // The ring holds whole frames: at 48000 Hz it has room for 24000. At least one frame is kept
  // because positions are taken modulo the ring's size.
  explicit Session(PcmFormat f)
      : format(f),
        ring(static_cast<std::size_t>(std::max(1, f.sampleRate / 2)) *
             static_cast<std::size_t>(f.bytesPerFrame())) {}

  const PcmFormat format;
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<char> ring;
  std::size_t readPos = 0;
  std::size_t size = 0;
  std::int64_t headFrame = 0;  // file frame of the next byte the output takes
  // Raised by each seekTo(), so the worker can tell a block decoded before a seek from one decoded
  // after it.
  std::uint64_t generation = 0;
  std::optional<std::int64_t> seekFrame;
  // The decoder has no more to give, or a seek failed; the ring may still hold sound to play.
  bool atEnd = false;
  bool closed = false;

  // Never waits for data: an empty ring gives 0. Only whole frames leave, so with 8-byte frames a
  // request for 1003 bytes takes at most 1000 and headFrame stays exact.
  std::int64_t read(char* out, std::int64_t maxBytes) {
    const std::int64_t bytesPerFrame = format.bytesPerFrame();
    std::lock_guard lock(mutex);
    auto count = static_cast<std::size_t>(std::min<std::int64_t>(
        maxBytes / bytesPerFrame * bytesPerFrame, static_cast<std::int64_t>(size)));
    // The copy splits at the wrap: with a ring of 100, readPos 90 and count 24, 10 bytes come from
    // the end and 14 from the start, and readPos becomes 14.
    const std::size_t first = std::min(count, ring.size() - readPos);
    std::memcpy(out, ring.data() + readPos, first);
    std::memcpy(out + first, ring.data(), count - first);
    readPos = (readPos + count) % ring.size();
    size -= count;
    headFrame += static_cast<std::int64_t>(count) / bytesPerFrame;
    wake.notify_all();
    return static_cast<std::int64_t>(count);
  }

  // Worker: writes what fits of `bytes` from `offset`, returns the new offset. Under the lock.
  std::size_t writeLocked(const std::vector<char>& bytes, std::size_t offset) {
    const std::size_t count = std::min(bytes.size() - offset, ring.size() - size);
    const std::size_t writePos = (readPos + size) % ring.size();
    const std::size_t first = std::min(count, ring.size() - writePos);
    std::memcpy(ring.data() + writePos, bytes.data() + offset, first);
    std::memcpy(ring.data(), bytes.data() + offset + first, count - first);
    size += count;
    return offset + count;
  }
};

class SoundtrackPlayer::RingSource final : public PcmSource {
 public:
  explicit RingSource(std::shared_ptr<Session> session) : session_(std::move(session)) {}
  std::int64_t readPcm(char* data, std::int64_t maxBytes) override {
    return session_->read(data, maxBytes);
  }

 private:
  std::shared_ptr<Session> session_;
};

namespace {

// Turns a decoded block into the output's sample type. Floats are copied as they are; for 16 bits,
// 0.5 becomes 16384, -1.0 becomes -32767, and a NaN or infinity becomes silence.
void convert(const AudioBlock& block, PcmFormat format, std::vector<char>& out) {
  const auto samples = block.interleaved();
  if (format.sample == PcmFormat::Sample::float32) {
    out.resize(samples.size_bytes());
    std::memcpy(out.data(), samples.data(), samples.size_bytes());
    return;
  }
  out.resize(samples.size() * sizeof(std::int16_t));
  auto* target = reinterpret_cast<std::int16_t*>(out.data());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
    target[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
  }
}

// Worker: fills the ring until the session closes, following seeks.
void decodeInto(AudioDecoder& decoder, SoundtrackPlayer::Session& session,
                std::vector<char> pending) {
  std::size_t offset = 0;
  std::unique_lock lock(session.mutex);
  std::uint64_t generation = session.generation;
  // Each pass starts with the lock held and handles one thing, in this order: a seek, leftover
  // bytes, the end, a new block. Then it checks again from the top, as orders can change while the
  // lock is released.
  while (!session.closed) {
    if (session.seekFrame) {
      const std::int64_t frame = *session.seekFrame;
      session.seekFrame.reset();
      generation = session.generation;
      pending.clear();
      offset = 0;
      lock.unlock();
      const bool ok = decoder.seek(frame).has_value();
      lock.lock();
      // A failed seek counts as the end, unless a newer seek came in meanwhile and needs its own
      // try.
      if (!ok && !session.seekFrame) session.atEnd = true;
      continue;
    }
    if (offset < pending.size()) {
      if (session.size == session.ring.size()) {
        session.wake.wait(lock, [&] {
          return session.closed || session.seekFrame || session.size < session.ring.size();
        });
        continue;
      }
      offset = session.writeLocked(pending, offset);
      continue;
    }
    if (session.atEnd) {
      // The end is not final: the worker stays here so that a later seek can play the file again.
      session.wake.wait(lock, [&] { return session.closed || session.seekFrame.has_value(); });
      continue;
    }
    lock.unlock();
    auto block = decoder.readBlock();
    std::vector<char> bytes;
    if (block && !block->empty()) convert(*block, session.format, bytes);
    lock.lock();
    // seekTo() has already emptied the ring and moved headFrame, so an old block would sound under
    // the wrong time. This comes before the end check, or an end reached before the seek would
    // stop the decoding after it.
    if (session.seekFrame || generation != session.generation) continue;  // read before a seek
    if (!block || block->empty()) {
      session.atEnd = true;
      continue;
    }
    pending = std::move(bytes);
    offset = 0;
  }
}

}  // namespace

SoundtrackPlayer::SoundtrackPlayer(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  registry_ = options_.registry != nullptr ? options_.registry : &FileAccess::shared();
  if (!options_.clock) options_.clock = steadySeconds();
  if (!options_.makeOutput)
    options_.makeOutput = [clock = options_.clock]() -> std::unique_ptr<AudioOutput> {
      if (auto device = makeDeviceAudioOutput()) return device;
      return makeNullAudioOutput(clock);
    };
}

// Closing the session makes decodeInto() return; without it the worker would go on waiting on the
// ring.
SoundtrackPlayer::~SoundtrackPlayer() {
  relay_->close();
  closeSession();
}

void SoundtrackPlayer::load(const std::optional<std::string>& path, double fallbackDuration) {
  fallbackDuration_ = fallbackDuration;
  if (path == loadedPath_) {
    // A file refused for want of access is tried again once access is there; one that could
    // be read but not played is not, until the path changes.
    const bool accessArrived = failure_ == Failure::unreadable && path && registry_->canRead(*path);
    if (!accessArrived) {
      if (ready_ && !duration_ && fallbackDuration_ > 0) duration_ = fallbackDuration_;
      return;
    }
  }
  closeSession();
  loadedPath_ = path;
  failure_ = Failure::none;
  duration_.reset();
  if (!path) return;
  if (!registry_->canRead(*path)) {
    failure_ = Failure::unreadable;
    return;
  }
  output_ = options_.makeOutput();
  if (!output_) output_ = makeNullAudioOutput(options_.clock);
  output_->onFailure = [this] {
    // Not from inside the failing output's own signal: it is destroyed by the replacement.
    QMetaObject::invokeMethod(
        this, [this] { replaceFailedOutput(); }, Qt::QueuedConnection);
  };
  session_ = std::make_shared<Session>(output_->format());
  source_ = std::make_unique<RingSource>(session_);
  fileMissing_ = false;
  lastPresenceCheck_ = -1e300;

  // The job does not capture `this`; it reaches the player through the relay. withAccess()
  // encloses the whole decoding, as decodeInto() reads from the file until the session closes.
  decoding_.post([session = session_, path = *path, registry = registry_, relay = relay_] {
    registry->withAccess(path, [&] {
      const PcmFormat format = session->format;
      auto decoder = AudioDecoder::open(
          path, {format.sampleRate, format.channelCount, SampleLayout::interleaved},
          registry->sandbox());
      // A file that opens but gives no sound (empty, not audio after all) has nothing to play.
      std::vector<char> first;
      if (decoder) {
        auto block = decoder->readBlock();
        if (block && !block->empty()) convert(*block, format, first);
      }
      const bool ok = decoder && !first.empty();
      std::optional<double> duration = ok ? decoder->durationSeconds() : std::nullopt;
      // Posted before decodeInto(), which returns only once the session is closed.
      relay->post([session, duration, ok](SoundtrackPlayer& player) {
        player.opened(session, duration, ok);
      });
      if (ok) decodeInto(*decoder, *session, std::move(first));
    });
  });
}

void SoundtrackPlayer::opened(const std::shared_ptr<Session>& session,
                              std::optional<double> duration, bool ok) {
  if (session != session_) return;  // a file loaded before the current one
  if (!ok) {
    closeSession();
    failure_ = Failure::undecodable;
    return;
  }
  ready_ = true;
  // A length that is missing, not finite or not positive gives way to the fallback. With neither,
  // duration_ stays empty and sync() has no end to pause at.
  if (duration && std::isfinite(*duration) && *duration > 0)
    duration_ = duration;
  else if (fallbackDuration_ > 0)
    duration_ = fallbackDuration_;
}

// Also works with nothing open. The output is stopped before source_ goes, since it pulls from it;
// the worker keeps its own share of the session until it leaves its loop.
void SoundtrackPlayer::closeSession() {
  if (output_) output_->stop();
  output_.reset();
  if (session_) {
    std::lock_guard lock(session_->mutex);
    session_->closed = true;
    session_->wake.notify_all();
  }
  session_.reset();
  source_.reset();
  ready_ = false;
  started_ = false;
  playing_ = false;
}

bool SoundtrackPlayer::hasPlayer() const {
  return ready_;
}

std::optional<double> SoundtrackPlayer::duration() const {
  if (!ready_) return std::nullopt;
  return duration_;
}

std::optional<double> SoundtrackPlayer::currentTime() {
  if (!ready_) return std::nullopt;
  // Asked before locking: the output may pull from the ring in this call, and read() takes the
  // same mutex and moves headFrame.
  const std::int64_t unplayed = output_->unplayedBytes();
  std::int64_t head = 0;
  {
    std::lock_guard lock(session_->mutex);
    head = session_->headFrame;
  }
  const PcmFormat format = session_->format;
  // With head 48000 and 19200 bytes unplayed at 8 per frame, 45600 frames have been heard: 0.95 s
  // at 48000 Hz.
  const double frames =
      static_cast<double>(head) - static_cast<double>(unplayed) / format.bytesPerFrame();
  return std::max(0.0, frames / format.sampleRate);
}

void SoundtrackPlayer::sync(double time, bool silent, double volume) {
  if (!ready_) return;
  if (silent || !std::isfinite(time) || (duration_ && !(time < *duration_)) || !fileStillThere()) {
    pause();
    return;
  }
  output_->setVolume(std::clamp(std::isfinite(volume) ? volume : 0.0, 0.0, 1.0));
  if (playing_) {
    // Positive when the sound is ahead: heard 1.30 against a wanted 1.20 gives 0.10, above the
    // threshold, so the player seeks.
    const double drift = currentTime().value_or(time) - time;
    lastDrift_ = drift;
    if (std::abs(drift) > resyncThreshold) {
      seekTo(time);
      ++resyncCount_;
    }
    return;
  }
  // Resuming seeks too, so what the ring held from before a pause is dropped; this is not counted
  // as a resync.
  seekTo(time);
  play();
  lastDrift_ = 0.0;
}

void SoundtrackPlayer::pause() {
  if (!playing_) return;
  output_->suspend();
  playing_ = false;
}

void SoundtrackPlayer::seekTo(double time) {
  // 1.5 s at 48000 Hz is frame 72000. The upper bound keeps the product within 64 bits.
  const auto frame = static_cast<std::int64_t>(
      std::llround(std::clamp(time, 0.0, 1e9) * session_->format.sampleRate));
  {
    // All changed under one lock, so the new position holds before the worker has moved the
    // decoder.
    std::lock_guard lock(session_->mutex);
    ++session_->generation;
    session_->seekFrame = frame;
    session_->readPos = 0;
    session_->size = 0;
    session_->headFrame = frame;
    session_->atEnd = false;
    session_->wake.notify_all();
  }
  // Comes after the ring is emptied, or the output could take in old sound again; outside the
  // lock, as read() needs it.
  output_->flush();
}

void SoundtrackPlayer::play() {
  if (!started_) {
    if (!output_->start(*source_)) {
      // A device that will not start: the null output keeps time instead.
      const double volume = output_->volume();
      output_ = makeNullAudioOutput(options_.clock, session_->format);
      output_->setVolume(volume);
      output_->start(*source_);
    }
    started_ = true;
  } else {
    output_->resume();
  }
  playing_ = true;
}

void SoundtrackPlayer::replaceFailedOutput() {
  // The call was queued, so the output may have gone or been replaced since.
  if (!output_ || output_->isNull()) return;
  const double volume = output_->volume();
  output_->stop();
  // The ring's head stays where it is, so the position carries on from what was taken.
  output_ = makeNullAudioOutput(options_.clock, session_->format);
  output_->setVolume(volume);
  if (!started_) return;
  output_->start(*source_);
  // A paused player's new output is started as well, because play() will only resume it.
  if (!playing_) output_->suspend();
}

bool SoundtrackPlayer::fileStillThere() {
  // A file removed while playing keeps decoding from its open handle; checking the path a
  // few times a second notices, and a file put back is played again.
  const double now = options_.clock();
  // With ticks of 8 ms the path is checked about every 32nd tick while playing, and at each call
  // otherwise.
  if (!playing_ || now - lastPresenceCheck_ >= 0.25) {
    lastPresenceCheck_ = now;
    fileMissing_ = !registry_->canRead(*loadedPath_);
  }
  return !fileMissing_;
}

bool SoundtrackPlayer::isSettled() const {
  return !loadedPath_ || failure_ != Failure::none || ready_;
}

bool SoundtrackPlayer::isBuffered() const {
  if (!session_) return true;
  std::lock_guard lock(session_->mutex);
  // A seek not yet taken has just emptied the ring, so the old state says nothing about it.
  return !session_->seekFrame && (session_->atEnd || session_->size == session_->ring.size());
}

}  // namespace quorvale::app
