#pragma once

// The logo the watermark stage places: 400 × 200 white with a centred black bar (320 × 40),
// written as PNG. Kept apart from Qt: the image library's headers and Qt's keywords clash.

#include <expected>
#include <filesystem>
#include <string>

namespace quorvale::devmodes {

// Fails with the image library's reason.
std::expected<void, std::string> writeLogoImage(const std::filesystem::path& file);

}  // namespace quorvale::devmodes
