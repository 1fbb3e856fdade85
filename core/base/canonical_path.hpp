#pragma once

#include <string>
#include <string_view>

namespace quorvale {

// The identity of a file on disk: the path made absolute (against the working folder),
// standardised ("." and ".." resolved as text, no trailing slash) and then with every symbolic
// link of its existing leading part resolved. Two paths that reach the same file through links
// give the same text; a path to nothing is only standardised. Reads the file system.
std::string canonicalPath(std::string_view path);

}  // namespace quorvale
