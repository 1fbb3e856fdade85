#pragma once

// File sizes as people read them next to a file: decimal units (1 KB = 1,000 bytes), whole
// kilobytes, one decimal for megabytes and two above, trailing zeros dropped ("12.4 MB",
// "2 GB", "840 KB", "1 byte", "Zero KB"). The decimal point never follows the process locale.

#include <cstdint>
#include <string>

namespace quorvale {

std::string byteCountText(std::int64_t bytes);

}  // namespace quorvale
