#pragma once

#include <filesystem>
#include <optional>

#include "core/platform/images/image_header.hpp"

namespace quorvale {

// A camera RAW file's header through LibRaw: opened and identified, never unpacked. The
// size is the developed image's before rotation; the orientation is LibRaw's rotation as an
// EXIF orientation; the date is the camera's timestamp; the type follows the extension (a
// DNG-coded file is a DNG whatever its name). Absent when LibRaw can't open the file or the
// size is not positive.
std::optional<ImageHeader> readRawImageHeader(const std::filesystem::path& path);

// LibRaw's rotation code (its "flip", a combination of mirror x = 1, mirror y = 2 and
// transpose = 4) as the EXIF orientation 1…8 that means the same turn.
std::int64_t exifOrientationFromRawFlip(int flip);

}  // namespace quorvale
