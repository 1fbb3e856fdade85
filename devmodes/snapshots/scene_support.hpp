#pragma once

// What the scene stages share: the root views they capture, the sizes that follow the text
// size, and the sheets measured at their own fitting size.

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/base/uuid.hpp"
#include "core/model/project.hpp"
#include "devmodes/snapshots/capture.hpp"

namespace quorvale::app {
class Workspace;
}

namespace quorvale::devmodes::snapshots {

// A base length at the current text size, in whole points.
int textScaled(double base);

// The whole window content of a workspace, as a document window shows it.
std::unique_ptr<QWidget> workspaceWindow(app::Workspace& workspace);

// A titled 1440 × 900 (or other) capture of the workspace window.
Outcome snapshotWorkspace(app::Workspace& workspace, const std::string& name,
                          const std::string& description, QSize size = {1440, 900});

// The sheet measured once at its fitting size, then captured at exactly that size.
Outcome snapshotSheet(std::unique_ptr<QWidget> sheet, const std::string& name,
                      app::Workspace& workspace, const std::string& description);

// The identifiers of the clips at indices [first, last] of the project.
std::vector<Uuid> clipIDs(const Project& project, std::size_t first, std::size_t last);

// A clip of the asset, three frames long, with nothing of its own.
Clip plainClip(const Uuid& assetID);

}  // namespace quorvale::devmodes::snapshots
