#pragma once

// The menu of a bin item, built when it opens from the selection of that moment: it acts on
// the whole bin selection when the item is selected (hidden selected photos included), else on
// the item alone.

#include <vector>

#include "app/bin/bin_services.hpp"
#include "app/editor/editor_state.hpp"

class QMenu;
class QWidget;

namespace quorvale::app {

class Workspace;

namespace BinContextMenu {

IDSet targets(const Workspace& workspace, const MediaAsset& asset);

// A new menu owned by `parent`; the caller shows it.
QMenu* make(Workspace& workspace, const MediaAsset& asset, const BinServices& services,
            QWidget* parent);

}  // namespace BinContextMenu
}  // namespace quorvale::app
