#include "core/media/folder_walk.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/platform/files/simulated_sandbox.hpp"

namespace quorvale {

namespace fs = std::filesystem;

namespace {

using namespace std::string_view_literals;

// Folders that file browsers elsewhere show as single documents, as they turn up on shared
// disks and in backups: applications and plug-ins, photo libraries (whose insides hold
// thousands of previews and thumbnails), and rich-text documents.
constexpr std::array packageExtensions{
    "app"sv,  "bundle"sv,        "framework"sv,    "plugin"sv,
    "kext"sv, "photoslibrary"sv, "photolibrary"sv, "migratedphotolibrary"sv,
    "rtfd"sv,
};

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

bool isHidden(const fs::path& path) {
  return path.filename().native().starts_with('.');
}

// The visible items of one folder, in the byte order of their names; absent when the folder
// can't be listed at all. A listing that breaks off midway keeps what it had.
std::optional<std::vector<FolderItem>> listFolder(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  std::vector<FolderItem> items;
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    if (isHidden(entry.path())) continue;
    std::error_code typeError;
    const fs::file_status status = entry.symlink_status(typeError);
    items.push_back({entry.path(), typeError ? fs::file_type::unknown : status.type()});
  }
  std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) {
    return a.path.filename().native() < b.path.filename().native();
  });
  return items;
}

}  // namespace

bool isPackageFolder(const fs::path& path) {
  const std::string extension = path.extension().string();
  if (extension.size() < 2) return false;
  const std::string_view name = std::string_view(extension).substr(1);
  return std::any_of(packageExtensions.begin(), packageExtensions.end(),
                     [&](std::string_view known) { return equalsIgnoringASCIICase(name, known); });
}

bool walkFolder(const fs::path& folder, const SimulatedSandbox& sandbox,
                const std::function<void(const FolderItem&)>& visit) {
  if (folder.empty() || !sandbox.permitsRead(folder)) return false;
  auto top = listFolder(folder);
  if (!top) return false;

  // Depth first without recursion: one listing per open level, however deep the tree.
  struct Level {
    std::vector<FolderItem> items;
    std::size_t next = 0;
  };
  std::vector<Level> levels;
  levels.push_back({std::move(*top)});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.items.size()) {
      levels.pop_back();
      continue;
    }
    const FolderItem item = std::move(level.items[level.next++]);
    visit(item);
    if (item.type != fs::file_type::directory || isPackageFolder(item.path)) continue;
    if (!sandbox.permitsRead(item.path)) continue;
    if (auto listed = listFolder(item.path)) levels.push_back({std::move(*listed)});
  }
  return true;
}

}  // namespace quorvale
