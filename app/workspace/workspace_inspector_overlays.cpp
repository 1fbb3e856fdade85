// The overlay side of the inspector's edits: the burn-in and the watermark turned on and off,
// and the watermark's image.

#include <QDate>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_inspector.hpp"
#include "core/base/canonical_path.hpp"
#include "core/model/access_grant.hpp"

namespace quorvale::app {

// setBurnInEnabled asks for these values only when the overlay holds no burn-in, so one that is
// there is not reset to them.
BurnIn WorkspaceInspectorEdits::newBurnIn() {
  BurnIn burnIn;
  burnIn.templateText = "{filename}";
  burnIn.position = OverlayPosition::bottomLeft;
  burnIn.size = 0.035;
  burnIn.color = RGBA::white();
  burnIn.backing = true;
  return burnIn;
}

Watermark WorkspaceInspectorEdits::newTextWatermark() {
  // Starting from the image watermark gives both kinds the same opacity, position and size; a
  // default changed there changes here too.
  Watermark watermark = newImageWatermark();
  // The year is read once and stored as plain text: a watermark added in 2025 still says "© 2025"
  // a year later.
  watermark.text = QStringLiteral("© %1").arg(QDate::currentDate().year()).toStdString();
  return watermark;
}

Watermark WorkspaceInspectorEdits::newImageWatermark() {
  Watermark watermark;
  watermark.text = "";
  watermark.imagePath.reset();
  watermark.opacity = 0.6;
  watermark.position = OverlayPosition::bottomRight;
  watermark.size = 0.04;
  return watermark;
}

// The edit runs inside one apply, so all it changes is one named undo step; an edit that leaves
// the overlay equal adds none.
void WorkspaceInspectorEdits::updateOverlay(const QString& name, const OverlayEdit& edit) {
  self().apply(name, [&](Project& project) { edit(project.overlay); });
}

void WorkspaceInspectorEdits::setBurnInEnabled(bool on) {
  // Turning it on keeps one that is there; one turned off is gone (undo brings it back).
  updateOverlay(on ? QStringLiteral("Add Burn-in") : QStringLiteral("Remove Burn-in"),
                [on](OverlaySettings& overlay) {
                  if (!on)
                    overlay.burnIn.reset();
                  else if (!overlay.burnIn)
                    overlay.burnIn = newBurnIn();
                });
}

void WorkspaceInspectorEdits::setWatermarkEnabled(bool on) {
  updateOverlay(on ? QStringLiteral("Add Watermark") : QStringLiteral("Remove Watermark"),
                [on](OverlaySettings& overlay) {
                  if (!on)
                    overlay.watermark.reset();
                  else if (!overlay.watermark)
                    overlay.watermark = newTextWatermark();
                });
}

void WorkspaceInspectorEdits::setWatermarkImage(const std::filesystem::path& file) {
  // With a grant, its own path is stored, so the image path and the granted path are the same
  // string; without one the canonical path is stored and mergeGrant adds nothing.
  const std::optional<AccessGrant> grant = AccessGrant::make(file);
  const std::string path = grant ? grant->path : canonicalPath(file.string());
  self().apply(QStringLiteral("Set Watermark Image"), [&](Project& project) {
    if (!project.overlay.watermark) project.overlay.watermark = newImageWatermark();
    project.overlay.watermark->imagePath = path;
    // Merged in the same step as the path, so one undo takes back both.
    mergeGrant(project, grant);
  });
}

}  // namespace quorvale::app
