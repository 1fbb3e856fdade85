#pragma once

// What the sandbox check reads back of an exported movie: its length and its sound.

#include <cstdint>
#include <filesystem>

namespace quorvale::devmodes::sandbox {

struct MovieFacts {
  double seconds = 0;            // the file's duration; 0 when it can't be read
  std::int64_t audioTracks = 0;  // audio streams; none when the file can't be read

  bool operator==(const MovieFacts&) const = default;
};

// Reads the container's header only (no packet is decoded).
MovieFacts readMovieFacts(const std::filesystem::path& file);

}  // namespace quorvale::devmodes::sandbox
