#pragma once

// A fresh, empty folder for a test or a benchmark in the system's temporary folder. Its name
// may be none that a clean-up of the application owns, or any launch beside the run (a window
// check, the self-check, a user's) would remove it under the run: a stem such a clean-up owns
// doesn't compile.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/platform/files/cleanup_owned_names.hpp"

namespace quorvale::fixtures {

struct TestFolderStem {
  // Not a constant expression, so no program, for a name a clean-up owns.
  consteval TestFolderStem(const char* stem) : text(stem) {  // NOLINT: a literal converts
    if (isOwnedByACleanup(text)) throw "a clean-up of the application owns this name";
  }
  std::string_view text;
};

// "<stem>-<process>[-<detail>]", emptied and made.
inline std::filesystem::path freshTestFolder(TestFolderStem stem, std::string_view detail = {}) {
  std::string name = std::string(stem.text) + "-" + std::to_string(::getpid());
  if (!detail.empty()) name += "-" + std::string(detail);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

}  // namespace quorvale::fixtures
