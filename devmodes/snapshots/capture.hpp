#pragma once

// Every picture of the snapshot mode: a root view in a window of its own that is never shown
// on screen, settled, then grabbed at 2 pixels per point. A scene's picture is written as
// NAME.png into the output folder, noted for the index and announced on standard output.

#include <QImage>
#include <QSize>
#include <QWidget>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devmodes/snapshots/snapshot_text.hpp"

namespace quorvale::app {
class Workspace;
}

namespace quorvale::devmodes::snapshots {

using Outcome = std::expected<void, std::string>;

// The mode's process-wide output: where scene pictures go and what has been written so far.
struct SnapshotOutput {
  std::filesystem::path directory = ".";
  std::vector<IndexEntry> indexEntries;
  // By scene, the texts of the labels its picture shows, for the mode's tests to read the
  // scenes' stories by.
  std::map<std::string, std::vector<std::string>> shownTexts;

  static SnapshotOutput& shared();
};

struct Capture {
  QImage image;                    // RGBA8888, 2 pixels per point
  QSize points;                    // the captured area, title strip included
  std::vector<std::string> texts;  // of the labels shown, in the window's order
};

struct RenderRequest {
  std::string name;  // for the error only
  QSize size;        // the root's size in points
  std::vector<app::Workspace*> workspaces;
  bool titled = false;
  // Run once the window has settled; the window then settles again, gets its size back and
  // settles a third time.
  std::function<void()> prepare;
};

// Takes the root; it is gone when the call returns.
std::expected<Capture, std::string> render(std::unique_ptr<QWidget> root,
                                           const RenderRequest& request);

// Renders, writes NAME.png (atomically), adds the index entry and prints the capture line.
Outcome snapshot(std::unique_ptr<QWidget> root, const std::string& name, QSize size, bool titled,
                 std::vector<app::Workspace*> workspaces, const std::string& description);

// Writes a picture as PNG in one atomic step; the error is the system's description.
Outcome writePng(const QImage& image, const std::filesystem::path& file);

// Writes INDEX.txt into the folder atomically and prints its summary line.
Outcome writeIndex(const std::filesystem::path& folder);

// The size a sheet takes on its own, once polished and laid out.
QSize fittingSize(QWidget& sheet);

}  // namespace quorvale::devmodes::snapshots
