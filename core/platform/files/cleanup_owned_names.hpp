#pragma once

// The names the application's clean-ups take for their own: whatever carries one and is not
// held by a process at work goes, a staging folder at every launch, a write's temporary at an
// Open, a save or a launch. Nothing else may take such a name (a test's folder included), or
// it vanishes under whoever uses it; and the clean-ups take nothing else.

#include <string_view>

namespace quorvale {

// How an export's staging folder begins: "quorvale-export-<UUID>", with a dot first where it
// lies hidden beside the destination.
inline constexpr std::string_view stagingFolderPrefix = "quorvale-export-";

// What a write's temporary carries between its file's hidden name and its unique end:
// ".NAME" + marker + six letters or digits.
inline constexpr std::string_view temporaryMarker = ".quorvale-partial-";

// Whether a clean-up may take a file or folder named `name` for its own.
constexpr bool isOwnedByACleanup(std::string_view name) {
  if (name.starts_with('.')) name.remove_prefix(1);
  return name.starts_with(stagingFolderPrefix) ||
         name.find(temporaryMarker) != std::string_view::npos;
}

}  // namespace quorvale
