#pragma once

// Base64 text of bytes (the standard alphabet, with "=" padding and no line breaks), as the
// project file stores bookmark data.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

std::string base64Encoded(std::span<const std::uint8_t> bytes);

// Absent for malformed text: a length that is not a multiple of 4, a character outside the
// alphabet (white space included), or padding anywhere but at the end.
std::optional<std::vector<std::uint8_t>> base64Decoded(std::string_view text);

}  // namespace quorvale
