/*
 * Builds the menu for one bin item. targets() settles which photos it acts on, and make() copies
 * that set into the actions, so a later change of selection doesn't alter what an open menu does.
 */
#include "app/bin/bin_context_menu.hpp"

#include <QMenu>
#include <ranges>

#include "app/kit/menu_mnemonics.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app::BinContextMenu {

namespace {

// Menu titles treat "&" as a mnemonic marker; a file name shows it as it is.
QString plainTitle(const std::string& text) {
  // "Tom & Jerry" becomes "Tom && Jerry", which the menu draws with one "&".
  return QString::fromStdString(text).replace(u'&', QStringLiteral("&&"));
}

}  // namespace

// Returns a copy; an unselected item leaves the selection out altogether.
IDSet targets(const Workspace& workspace, const MediaAsset& asset) {
  const IDSet& selection = workspace.editor().binSelection();
  if (selection.contains(asset.id)) return selection;
  return {asset.id};
}

QMenu* make(Workspace& workspace, const MediaAsset& asset, const BinServices& services,
            QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const IDSet chosen = targets(workspace, asset);
  const auto n = static_cast<qlonglong>(chosen.size());
  // Guards the actions: if the workspace is destroyed while the menu is open, they do nothing.
  QPointer<Workspace> ws(&workspace);

  menu->addAction(
      n == 1 ? QStringLiteral("Add to Timeline") : QStringLiteral("Add %1 to Timeline").arg(n),
      [ws, chosen] {
        if (ws) ws->addBinAssetsToTimeline(chosen);
      });

  const IDSet& missing = workspace.missingAssetIDs();
  QAction* show = menu->addAction(QStringLiteral("Show in Folder"), [ws, chosen] {
    if (ws) ws->showInFolder(chosen);
  });
  show->setEnabled(workspace.canShowInFolder(chosen));

  if (missing.contains(asset.id)) {
    menu->addAction(QStringLiteral("Relink “") + plainTitle(asset.fileName) + QStringLiteral("”…"),
                    [locate = services.presentLocatePanel, asset] {
                      // The callback is optional, so an empty one is skipped.
                      if (locate) locate(asset);
                    });
    // With one missing photo, the item above already covers it.
    if (missing.size() >= 2) {
      menu->addAction(QStringLiteral("Relink All Offline Media…"), [ws] {
        if (ws) ws->presentRelinkSheet();
      });
    }
  }

  menu->addSeparator();
  menu->addAction(n == 1 ? QStringLiteral("Remove from Project…")
                         : QStringLiteral("Remove %1 from Project…").arg(n),
                  [ws, chosen] {
                    if (ws) ws->requestRemoveAssets(chosen);
                  });
  // Runs last, once the titles it works on are in place.
  return withMnemonics(menu);
}

}  // namespace quorvale::app::BinContextMenu
