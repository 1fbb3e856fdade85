/*
 * Draws the watermark logo in memory with libvips and writes it as a PNG, handing the library's
 * exception back as an error value.
 */
#include "devmodes/selfcheck/onboarding/logo_image.hpp"

#include <vector>
#include <vips/vips8>

namespace quorvale::devmodes {

std::expected<void, std::string> writeLogoImage(const std::filesystem::path& file) {
  try {
    vips::VImage logo =
        (vips::VImage::black(400, 200, vips::VImage::option()->set("bands", 3)) + 255)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // These margins centre the bar: (400 − 320) / 2 = 40 and (200 − 40) / 2 = 80.
    logo.draw_rect(std::vector<double>{0, 0, 0}, 40, 80, 320, 40,
                   vips::VImage::option()->set("fill", true));
    logo.pngsave(file.c_str());
  } catch (const vips::VError& error) {
    return std::unexpected(std::string(error.what()));
  }
  return {};
}

}  // namespace quorvale::devmodes
