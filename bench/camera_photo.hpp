#pragma once

// The photos the benchmarks generate are saved as a camera or phone saves them, so that they
// decode at the cost of real photos: colour JPEG at quality 90 with the chroma at half
// resolution both ways (4:2:0).

#include <filesystem>
#include <vips/vips8>

namespace quorvale::bench {

// Saves the three bands of `rgb` (values in 0…255). Join the bands one at a time: `bandjoin`
// of a braced pair takes the pair as one image and gives two bands, which save as grey.
inline void saveAsCameraPhoto(const vips::VImage& rgb, const std::filesystem::path& path) {
  rgb.cast(VIPS_FORMAT_UCHAR)
      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
      .jpegsave(path.c_str(), vips::VImage::option()->set("Q", 90)->set("subsample_mode",
                                                                        VIPS_FOREIGN_SUBSAMPLE_ON));
}

}  // namespace quorvale::bench
