/*
 * Turns workspaces, sheets and text-scaled lengths into what the capture call takes. Window scenes
 * go through one holder widget that owns its whole content, while sheets are measured first and
 * captured at that size. The remaining helpers build small model values for the scenes' projects.
 */
#include "devmodes/snapshots/scene_support.hpp"

#include <QVBoxLayout>

#include "app/settings/preferences.hpp"
#include "app/shell/workspace_view.hpp"
#include "app/shell/workspace_view_factory.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::devmodes::snapshots {

int textScaled(double base) {
  // The cast drops the fraction: 83.9 becomes 83.
  return static_cast<int>(app::scaledLength(base, app::Preferences::shared().textSize()));
}

std::unique_ptr<QWidget> workspaceWindow(app::Workspace& workspace) {
  auto holder = std::make_unique<QWidget>();
  // Parented to the holder, so deleting the holder deletes the host and the layout too.
  auto* host = new app::SheetHost(holder.get());
  auto* layout = new QVBoxLayout(holder.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(app::makeWorkspaceView(workspace, *host, holder.get()));
  return holder;
}

Outcome snapshotWorkspace(app::Workspace& workspace, const std::string& name,
                          const std::string& description, QSize size) {
  return snapshot(workspaceWindow(workspace), name, size, true, {&workspace}, description);
}

Outcome snapshotSheet(std::unique_ptr<QWidget> sheet, const std::string& name,
                      app::Workspace& workspace, const std::string& description) {
  if (sheet->isWindow()) sheet->setWindowFlags(Qt::Widget);
  // Measured in a statement of its own, since the sheet pointer is given away in the call below.
  const QSize size = fittingSize(*sheet);
  return snapshot(std::move(sheet), name, size, false, {&workspace}, description);
}

std::vector<Uuid> clipIDs(const Project& project, std::size_t first, std::size_t last) {
  std::vector<Uuid> ids;
  // Both ends are included, so 10 to 12 gives three; indices past the last clip are dropped.
  for (std::size_t i = first; i <= last && i < project.clips.size(); ++i)
    ids.push_back(project.clips[i].id);
  return ids;
}

Clip plainClip(const Uuid& assetID) {
  Clip clip;
  clip.assetID = assetID;
  clip.durationFrames = 3;
  return clip;
}

}  // namespace quorvale::devmodes::snapshots
