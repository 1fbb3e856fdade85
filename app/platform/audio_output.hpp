#pragma once

// Where the monitor's soundtrack PCM goes: a sink on the default audio device, or, without a
// device (CI, a headless machine) or once the device fails, a null output that consumes PCM
// in real time from a steady clock, so position, drift and resync behave as with a device.
// An output pulls from its source on the GUI thread while it plays.

#include <cstdint>
#include <functional>
#include <memory>

namespace quorvale::app {

struct PcmFormat {
  enum class Sample { int16, float32 };
  int sampleRate = 48000;
  int channelCount = 2;
  Sample sample = Sample::float32;

  int bytesPerFrame() const { return channelCount * (sample == Sample::int16 ? 2 : 4); }
  bool operator==(const PcmFormat&) const = default;
};

class PcmSource {
 public:
  virtual ~PcmSource() = default;
  // Copies up to `maxBytes` (whole frames) into `data`; returns how many, 0 when none is ready.
  virtual std::int64_t readPcm(char* data, std::int64_t maxBytes) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  virtual PcmFormat format() const = 0;
  // Starts pulling from `source`, which must outlive the output or the next `stop`; false when
  // the output cannot start.
  virtual bool start(PcmSource& source) = 0;
  virtual void suspend() = 0;
  virtual void resume() = 0;
  virtual void stop() = 0;
  // Drops what was taken from the source and not played yet (after a seek).
  virtual void flush() = 0;
  // Linear gain 0...1.
  virtual void setVolume(double volume) = 0;
  virtual double volume() const = 0;
  // Bytes taken from the source that have not been heard yet.
  virtual std::int64_t unplayedBytes() = 0;
  virtual bool isNull() const = 0;

  // Called (GUI thread) when the device fails for good while in use.
  std::function<void()> onFailure;
};

// Seconds of a steady clock.
using SecondsClock = std::function<double()>;
SecondsClock steadySeconds();

// Consumes PCM at the format's rate, measured on `clock`; what the source cannot give in time
// is lost, as a device plays silence through an underrun.
std::unique_ptr<AudioOutput> makeNullAudioOutput(SecondsClock clock, PcmFormat format = {});
// A sink on the system's default output device; nothing when there is none.
std::unique_ptr<AudioOutput> makeDeviceAudioOutput();

}  // namespace quorvale::app
