#pragma once

// Writes an MPEG-4 or QuickTime movie file: streams described by their encoders, packets
// interleaved by time from any thread, and the index moved to the front of the file when it
// is finished, so players can start before the whole file has arrived.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/av/ffmpeg_handles.hpp"

namespace quorvale {

struct MovieMuxerError {
  int code = 0;        // the library's error code; 0 when the call itself was wrong
  std::string detail;  // the library's own description
  bool operator==(const MovieMuxerError&) const = default;
};

class MovieMuxer {
 public:
  // Creates the file for the muxer named `formatName` ("mp4" or "mov"); an existing file
  // is replaced.
  static std::expected<MovieMuxer, MovieMuxerError> create(const std::filesystem::path& file,
                                                           std::string_view formatName);

  MovieMuxer(MovieMuxer&&) noexcept;
  MovieMuxer& operator=(MovieMuxer&&) noexcept;
  // Closes the file as it stands when `finish` did not run (an abandoned export).
  ~MovieMuxer();

  // Adds a stream with these parameters before `start`. Returns its index.
  std::expected<int, MovieMuxerError> addStream(const AVCodecParameters& parameters,
                                                AVRational timeBase);

  // Writes the header: the movie and its video tracks count time in `timeScale` ticks per
  // second, and the index goes to the front when the file is finished.
  std::expected<void, MovieMuxerError> start(std::int32_t timeScale);

  // Writes one packet of `stream`, timed in the packet's own `time_base`. Safe from any thread.
  std::expected<void, MovieMuxerError> write(ffmpeg::Packet packet, int stream);

  // Writes what is still held and the index, and closes the file. Later calls do nothing.
  std::expected<void, MovieMuxerError> finish();

 private:
  struct Impl;
  explicit MovieMuxer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvale
