#pragma once

#include <string>
#include <string_view>

namespace quorvale {

// The last component of a file-system path: the text after the last "/", trailing slashes
// ignored ("/Photos/Day 1/" gives "Day 1"). A path of slashes alone gives "/", and a path
// without a slash is its own last component.
std::string lastPathComponent(std::string_view path);

// Whether `path` is `folder` itself or lies below it, by exact text: equal texts, any path
// when the folder is "/", or a path that begins with the folder followed by "/" (so /ab is
// not inside /a). No normalisation: both texts are taken as canonical.
bool pathIsSameOrInside(std::string_view path, std::string_view folder);

}  // namespace quorvale
