#pragma once

// The walk through a chosen folder that import and relinking share: every item at any depth,
// as a file browser would list them, without what the browser hides.

#include <filesystem>
#include <functional>

namespace quorvale {

class SimulatedSandbox;

// One item met on a walk.
struct FolderItem {
  std::filesystem::path path;  // the folder's path with the item's names below it
  // The item itself: a symbolic link is a symlink here, whatever it points at.
  std::filesystem::file_type type = std::filesystem::file_type::unknown;

  bool isRegularFile() const { return type == std::filesystem::file_type::regular; }
};

// A folder that a file browser shows as one document (an application, a photo library):
// known by its name's extension, in any case ("Lib.photoslibrary").
bool isPackageFolder(const std::filesystem::path& path);

// Hands `visit` every item below `folder`, depth first, each folder's items in the byte order
// of their names, so a walk over the same tree always meets the same items in the same order.
// Skipped: hidden items (names beginning with ".") with everything inside them, and the
// contents of packages (the package itself is met). Symbolic links are met but never
// followed, so a link to a folder above cannot make the walk endless; a subfolder that can't
// be read contributes nothing. False, with nothing visited, when `folder` is not a folder
// that the sandbox lets the process read and that can be listed.
bool walkFolder(const std::filesystem::path& folder, const SimulatedSandbox& sandbox,
                const std::function<void(const FolderItem&)>& visit);

}  // namespace quorvale
