#pragma once

// Computes a soundtrack's waveform by decoding the whole file once, on a low-priority thread of
// its own while the caller waits. Blocking: call it from a worker thread, never the GUI thread.

#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>
#include <variant>

#include "core/media/waveform.hpp"
#include "core/platform/av/audio_error.hpp"

namespace quorvale {

class FileAccess;

struct WaveformGenerator {
  WaveformGenerator() = delete;

  struct WaveformError {
    enum class Kind { readFailed, noAudio };

    Kind kind = Kind::noAudio;
    // readFailed: the decoder's description of the failure, or "unknown".
    std::string description;

    static WaveformError readFailed(std::string description);
    static WaveformError noAudio() { return {Kind::noAudio, {}}; }
    std::string message() const;

    bool operator==(const WaveformError&) const = default;
  };

  // What generate fails with: its own error, or the audio layer's error passed on unchanged
  // when the file can't be opened at all, or when the work was cancelled.
  using Failure = std::variant<WaveformError, AudioError>;

  // One peak per 1 ÷ peaksPerSecond seconds (a rate below 1, or not a number, counts as 1),
  // each the largest absolute sample of all channels in its slice, clipped to 1. Fails with
  // noAudio for a file without an audio track (or with no media in it at all), readFailed when
  // its audio can't be decoded, the AudioError of a file that can't be opened, and the
  // cancelled AudioError when `stop` is requested; no partial waveform is returned.
  //
  // The file is read inside its access from the registry (the process's, unless one is
  // given); a file the sandbox keeps closed fails to open like one without read permission.
  static std::expected<Waveform, Failure> generate(const std::filesystem::path& path,
                                                   double peaksPerSecond,
                                                   std::stop_token stop = {});
  static std::expected<Waveform, Failure> generate(const std::filesystem::path& path,
                                                   double peaksPerSecond, std::stop_token stop,
                                                   FileAccess& registry);
};

// The user-facing text of a failure.
std::string message(const WaveformGenerator::Failure& failure);
bool isCancellation(const WaveformGenerator::Failure& failure);

}  // namespace quorvale
