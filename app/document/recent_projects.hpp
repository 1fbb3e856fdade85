#pragma once

// The Open Recent list: the last ten project files opened or saved, newest first, kept in a
// JSON file beside the other data of the application. Files that are gone drop out.

#include <filesystem>
#include <vector>

namespace quorvale::app {

class RecentProjects {
 public:
  static constexpr std::size_t capacity = 10;

  // An empty path keeps no list (the developer modes).
  explicit RecentProjects(std::filesystem::path file);

  // The files that still exist, newest first. A list file that is not JSON reads as empty.
  std::vector<std::filesystem::path> files() const;
  // Puts `file` first (once) and writes the list.
  void note(const std::filesystem::path& file);
  void clear();

 private:
  void write(const std::vector<std::filesystem::path>& files) const;

  std::filesystem::path file_;
};

}  // namespace quorvale::app
