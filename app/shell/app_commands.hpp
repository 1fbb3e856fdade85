#pragma once

// The menu bar of one document window: every command of the program, with the catalog's keys,
// enabled and ticked from the window's workspace, each acting through one workspace operation
// (the workspace names and registers the undo step). The bar is bound to its workspace by a
// pointer that empties when the workspace goes; an empty pointer gives the no-workspace rules.

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "app/shell/menu_entry.hpp"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace quorvale::app {

class Preferences;
class Workspace;

class AppCommands : public QObject {
  Q_OBJECT

 public:
  // The window-level commands the bar cannot reach through a workspace.
  struct Hooks {
    std::function<void()> openPreferences;
  };

  AppCommands(QWidget& window, Preferences& preferences, Hooks hooks = {},
              QObject* parent = nullptr);
  ~AppCommands() override;

  // Completes the bar around the window's own File and Edit menus (New, Open…, Open Recent,
  // Close, Save, Save As…, Quit and Undo, Redo must already be in them, in that order).
  void install(QMenuBar& bar, QMenu& file, QMenu& edit);

  void setWorkspace(Workspace* workspace);
  Workspace* workspace() const { return workspace_.data(); }

  // Sets every bound action's title, enabled state and tick from the current state.
  void refresh();

  // The program's groups in bar order; the install places them.
  enum Group {
    fileImportGroup,
    fileExportGroup,
    editGroup,
    viewGroup,
    clipGroup,
    sequenceGroup,
    playbackGroup,
    helpGroup,
    groupCount
  };
  const std::vector<MenuGroup>& table() const { return table_; }

 private:
  struct Bound {
    const MenuEntry* entry;
    QAction* action;
    QString keyText;  // "\tSpace", "\tCtrl+←": the catalog's key shown after the title
    std::vector<Bound> children;
  };

  std::vector<MenuGroup> makeTable();
  std::vector<Bound> addEntries(QMenu& menu, const std::vector<MenuEntry>& entries,
                                QAction* before = nullptr);
  Bound makeAction(QMenu& menu, const MenuEntry& entry, QAction* before);
  void refresh(std::vector<Bound>& bound, bool enabled);
  void trigger(const Bound& bound, bool checked);
  void addWindowMenu(QMenuBar& bar);
  void addAbout(QMenu& help);
  void listenTo(Workspace& workspace);
  // The workspace the items act on: none once it has closed.
  Workspace* current() const;

  QWidget& window_;
  Preferences& preferences_;
  Hooks hooks_;
  QPointer<Workspace> workspace_;
  std::vector<QMetaObject::Connection> workspaceConnections_;
  std::vector<MenuGroup> table_;
  std::vector<Bound> bound_;
  QPointer<QMenuBar> bar_;
};

// The key a menu shows for a catalog id, returned as the text to show after the item's title (a
// tab and the catalog's spelling of the chord, so every menu spells it as the shortcut sheet
// does); a Ctrl or Alt chord also becomes the action's shortcut, while a plain key (the key
// router serves it) gets none.
QString applyCatalogKey(QAction& action, ShortcutID id);

}  // namespace quorvale::app
