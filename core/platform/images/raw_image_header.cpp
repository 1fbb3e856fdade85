/*
 * Reads a camera file's size, orientation, date and type from what LibRaw finds on opening it,
 * without decoding pixels. The handle closes itself on every return, and failures before the size
 * is known to be positive give no header.
 */
#include "core/platform/images/raw_image_header.hpp"

#include <libraw.h>

#include <array>
#include <memory>
#include <string>

#include "core/platform/files/regular_file.hpp"
#include "core/platform/images/image_types.hpp"

namespace quorvale {

namespace {

struct CloseRaw {
  void operator()(libraw_data_t* raw) const { libraw_close(raw); }
};

}  // namespace

std::int64_t exifOrientationFromRawFlip(int flip) {
  // The inverse of the mapping LibRaw applies when it reads an EXIF orientation.
  constexpr std::array<std::int64_t, 8> orientations{1, 2, 4, 3, 5, 8, 6, 7};
  // The mask keeps the index within the table for any `flip`: 5 (transpose and mirror x) gives 8,
  // and 6 gives 6.
  return orientations[static_cast<std::size_t>(flip & 7)];
}

std::optional<ImageHeader> readRawImageHeader(const std::filesystem::path& path) {
  const std::unique_ptr<libraw_data_t, CloseRaw> raw(libraw_init(0));
  if (!raw) return std::nullopt;
  // Comes before LibRaw opens the path, since opening a named pipe could block.
  if (checkRegularFile(path)) return std::nullopt;
  if (libraw_open_file(raw.get(), path.c_str()) != LIBRAW_SUCCESS) return std::nullopt;

  ImageHeader header;
  header.width = raw->sizes.width;
  header.height = raw->sizes.height;
  if (header.width <= 0 || header.height <= 0) return std::nullopt;
  header.orientation = exifOrientationFromRawFlip(raw->sizes.flip);
  // A timestamp of zero or less leaves the date unset.
  if (raw->other.timestamp > 0) {
    header.date = Date::fromUnixSeconds(static_cast<double>(raw->other.timestamp));
  }
  // Drops the extension's leading dot, so ".dng" is looked up as "dng".
  const ImageType* type =
      raw->idata.dng_version != 0
          ? imageTypeWithIdentifier("com.adobe.raw-image")
          : imageTypeForExtension(path.extension().string().substr(path.has_extension() ? 1 : 0));
  if (type) header.typeIdentifier = std::string(type->identifier);
  return header;
}

}  // namespace quorvale
