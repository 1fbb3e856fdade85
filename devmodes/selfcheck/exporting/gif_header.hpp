#pragma once

// What an animated GIF's header says, read without decoding a single frame: how many frames
// it holds and the size of one.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace quorvale::devmodes {

struct GIFHeader {
  std::int64_t frames = 0;
  std::optional<std::int64_t> width;   // none when the file gives none
  std::optional<std::int64_t> height;  // of one frame

  bool operator==(const GIFHeader&) const = default;
};

// Fails with the image library's reason when the file can't be opened as an image.
std::expected<GIFHeader, std::string> readGIFHeader(const std::filesystem::path& file);

}  // namespace quorvale::devmodes
