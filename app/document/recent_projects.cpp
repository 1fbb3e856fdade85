/*
 * Holds only the path of the list file and no list in memory: reading parses the file again and a
 * change rewrites it whole. Noting a file starts from the filtered list, so entries whose files
 * are gone also leave the stored list then.
 */
#include "app/document/recent_projects.hpp"

#include <algorithm>

#include "core/base/json.hpp"
#include "core/base/json_text.hpp"
#include "core/platform/files/atomic_file.hpp"

namespace quorvale::app {

RecentProjects::RecentProjects(std::filesystem::path file) : file_(std::move(file)) {}

std::vector<std::filesystem::path> RecentProjects::files() const {
  std::vector<std::filesystem::path> out;
  if (file_.empty()) return out;
  auto bytes = readWholeFile(file_);
  if (!bytes) return out;
  const Json json = Json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (!json.is_array()) return out;
  for (const Json& entry : json.get_ref<const Json::array_t&>()) {
    if (!entry.is_string()) continue;
    std::filesystem::path path = entry.get<std::string>();
    // With an error code, a path that can't be examined is skipped instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error) &&
        std::find(out.begin(), out.end(), path) == out.end())
      out.push_back(std::move(path));
    // Counts kept entries only, so missing files and duplicates don't use up places.
    if (out.size() == capacity) break;
  }
  return out;
}

void RecentProjects::note(const std::filesystem::path& file) {
  if (file_.empty()) return;
  auto list = files();
  // Erasing first keeps the file listed once. A new file on a full list makes eleven, and the
  // oldest is cut.
  std::erase(list, file);
  list.insert(list.begin(), file);
  if (list.size() > capacity) list.resize(capacity);
  write(list);
}

void RecentProjects::clear() {
  if (!file_.empty()) write({});
}

void RecentProjects::write(const std::vector<std::filesystem::path>& files) const {
  Json json = Json::array();
  for (const auto& f : files) json.push_back(f.string());
  const auto text = prettyJsonText(json);
  if (!text) return;
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  // A failed write leaves the old list; Open Recent is a convenience.
  (void)writeFileAtomically(file_, std::span<const char>(text->data(), text->size()));
}

}  // namespace quorvale::app
