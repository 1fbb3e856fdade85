#pragma once

// Reading an exported movie back from its file: what its streams really hold (codes as
// stored, size, rate, durations, packet count) and the picture of one frame.

#include <QImage>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::selfcheck {

struct Probe {
  std::string codec;  // the video stream's stored four-character code; empty without video
  double width = 0;
  double height = 0;
  float fps = 0;
  double duration = 0;              // seconds
  std::int64_t frames = 0;          // video packets in the file
  std::string audioCodec = "none";  // "aac ", "lpcm" or the stored code
  double audioDuration = 0;         // seconds

  // "avc1 1920×1080, 24.000 fps, 6.0000 s, 144 frames; audio aac  6.000 s".
  std::string description() const;
  bool operator==(const Probe&) const = default;
};

// A 32-bit code as stored in a file: its low byte first; "????" when a byte isn't printable.
std::string fourCharacterCode(std::uint32_t code);

// Reads the file on the calling thread (a worker: it reads every packet); fails with
// FFmpeg's description of what went wrong.
std::expected<Probe, std::string> readProbe(const std::filesystem::path& file);

// The picture (RGBA, opaque) of frame `frame` at `numerator`/`denominator` frames a second:
// the first frame shown at or after frame × denominator / numerator seconds from the start.
std::expected<QImage, std::string> readMovieFrame(const std::filesystem::path& file,
                                                  std::int64_t frame, std::int64_t numerator,
                                                  std::int64_t denominator);

// The same on a worker, waiting at most `limit`.
Task<std::expected<Probe, RunError>> probe(const Waits& waits, std::filesystem::path file,
                                           Milliseconds limit);
Task<std::expected<QImage, RunError>> movieFrame(const Waits& waits, std::filesystem::path file,
                                                 std::int64_t frame, std::int64_t numerator,
                                                 std::int64_t denominator, Milliseconds limit);

}  // namespace quorvale::selfcheck
