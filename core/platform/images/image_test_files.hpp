#pragma once

// Test support: small images written at test time with libvips, so no binary fixtures live
// in the repository, in the scratch folders of scratch_folder.hpp.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vips/vips8>

#include "core/platform/files/scratch_folder.hpp"
#include "core/platform/images/vips_runtime.hpp"

namespace quorvale::fixtures {

// A header field of a test image: an EXIF text such as {"exif-ifd2-DateTimeOriginal", …}.
using ImageField = std::pair<const char*, const char*>;

// Writing ".heic" needs the HEVC encoder, which keeps one allocation for good on a worker
// thread; a test file that writes HEIC images tells the leak checker so (see
// metadata_reader_test.cpp).
//
// Writes a grey image of the given size in the format that `suffix` names (".jpg", ".png",
// ".heic", ".avif", ".webp", ".tif", ".gif"), with an EXIF orientation when one is given and
// the given text fields, to `path`.
inline void writeTestImage(const std::filesystem::path& path, int width, int height,
                           std::string_view suffix, int orientation = 0,
                           std::initializer_list<ImageField> fields = {}) {
  if (!vipsIsReady()) throw std::runtime_error("libvips did not start");
  vips::VImage image =
      (vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + 128)
          .cast(VIPS_FORMAT_UCHAR)
          .copy();
  if (orientation != 0) image.set(VIPS_META_ORIENTATION, orientation);
  for (const auto& [name, value] : fields) image.set(name, value);
  if (suffix == ".heic") {
    image.heifsave(path.c_str(),
                   vips::VImage::option()->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC));
  } else if (suffix == ".avif") {
    image.heifsave(path.c_str(),
                   vips::VImage::option()->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1));
  } else if (suffix == ".jpg") {
    image.jpegsave(path.c_str());
  } else if (suffix == ".png") {
    image.pngsave(path.c_str());
  } else if (suffix == ".webp") {
    image.webpsave(path.c_str());
  } else if (suffix == ".tif") {
    image.tiffsave(path.c_str());
  } else if (suffix == ".gif") {
    image.gifsave(path.c_str());
  } else {
    throw std::runtime_error("no writer for " + std::string(suffix));
  }
}

// Writes a JPEG of noise cut off halfway through its picture data to `path`: its header
// reads as a whole photo, its picture does not decode, as a copy broken off or a damaged card
// leaves it.
inline void writeCutShortJpeg(const std::filesystem::path& path, int width = 64, int height = 48) {
  if (!vipsIsReady()) throw std::runtime_error("libvips did not start");
  const vips::VImage noise =
      vips::VImage::gaussnoise(width, height, vips::VImage::option()->set("sigma", 50))
          .cast(VIPS_FORMAT_UCHAR);
  noise.bandjoin(noise).bandjoin(noise).jpegsave(path.c_str());
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

}  // namespace quorvale::fixtures
