#pragma once

#include <string>
#include <string_view>

namespace quorvale {

// The last component of a file-system path: the text after the last "/", trailing slashes
// ignored ("/Photos/Day 1/" gives "Day 1"). A path of slashes alone gives "/", and a path
// without a slash is its own last component.
std::string lastPathComponent(std::string_view path);

}  // namespace quorvale
