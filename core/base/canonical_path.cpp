#include "core/base/canonical_path.hpp"

#include <filesystem>
#include <system_error>

namespace quorvale {

std::string canonicalPath(std::string_view text) {
  namespace fs = std::filesystem;
  if (text.empty()) return {};
  std::error_code error;
  fs::path path{std::string(text)};
  if (path.is_relative()) {
    fs::path absolute = fs::absolute(path, error);
    if (!error) path = std::move(absolute);
  }
  // Standardising comes first, so "link/.." means the folder holding the link, as typed.
  path = path.lexically_normal();
  fs::path resolved = fs::weakly_canonical(path, error);
  if (!error) path = std::move(resolved);
  std::string out = path.string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace quorvale
