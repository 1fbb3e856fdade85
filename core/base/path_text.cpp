/*
 * Both functions work on the text alone and never consult the file system.
 */
#include "core/base/path_text.hpp"

namespace quorvale {

std::string lastPathComponent(std::string_view path) {
  if (path.empty()) return {};
  const auto end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return "/";
  const std::string_view trimmed = path.substr(0, end + 1);
  const auto slash = trimmed.rfind('/');
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

bool pathIsSameOrInside(std::string_view path, std::string_view folder) {
  if (path == folder || folder == "/") return true;
  // The size test keeps the index in range; for /ab/c.jpg in /a, the byte at index 2 is "b", so
  // the answer is false.
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

}  // namespace quorvale
