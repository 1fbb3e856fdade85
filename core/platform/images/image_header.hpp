#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/date.hpp"

namespace quorvale {

// What an image file's header says, read without decoding a pixel.
struct ImageHeader {
  std::int64_t width = 0;  // stored pixels, before any orientation
  std::int64_t height = 0;
  std::optional<std::int64_t> orientation;  // the EXIF orientation as stored, unchecked
  // The first date text present, in this order: EXIF DateTimeOriginal, EXIF
  // DateTimeDigitized, TIFF DateTime (libvips header reads).
  std::optional<std::string> dateText;
  // The date the reader decoded itself (camera RAW).
  std::optional<Date> date;
  std::optional<std::string> typeIdentifier;

  bool operator==(const ImageHeader&) const = default;
};

// The first image's header through libvips: the content decides the format, which must be
// one of the image types (`image_types.hpp`) whose loader is present. Absent when libvips
// can't start, the file can't be opened or is no such image, or the size is not positive.
// Never decodes pixels and never caches.
std::optional<ImageHeader> readImageHeader(const std::filesystem::path& path);

// The text of a libvips EXIF string field: libvips appends a description, as in
// "2021:07:04 18:30:00 (2021:07:04 18:30:00, ASCII, 20 components, 20 bytes)", whose digits
// must not be mistaken for the value's. A text without that shape is returned as it is.
std::string_view exifFieldValue(std::string_view field);

}  // namespace quorvale
