/*
 * Turns a table of menu entries into the window's menus and keeps their titles, ticks and enabled
 * states in step with the preferences and the workspace. install() builds the actions and pairs
 * them with their entries in bound_; the change signals then lead to refresh(), which reads all of
 * those entries again instead of patching single actions. The workspace can be set, swapped or
 * cleared later, and the entries are asked with null while there is none or it is closed.
 */
#include "app/shell/app_commands.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/keys/key_chord_bridge.hpp"
#include "app/kit/alert.hpp"
#include "app/kit/menu_focus.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/settings/preferences.hpp"
#include "app/workspace/workspace.hpp"
#include "core/editor/shortcut_catalog.hpp"

namespace quorvale::app {

// A plain key gets an empty sequence, so the action doesn't claim it as a shortcut; the returned
// tab and text still show it in the menu once the caller appends them to the title.
QString applyCatalogKey(QAction& action, ShortcutID id) {
  const Shortcut& shortcut = ShortcutCatalog::shortcut(id);
  action.setShortcut(shortcut.isPlainKey() ? QKeySequence() : keySequence(shortcut.chord));
  return QStringLiteral("\t") + shortcutText(id);
}

AppCommands::AppCommands(QWidget& window, Preferences& preferences, Hooks hooks, QObject* parent)
    : QObject(parent), window_(window), preferences_(preferences), hooks_(std::move(hooks)) {
  // The table must stay unchanged from here on: bound_ and the triggered handlers point into its
  // entries.
  table_ = makeTable();
  // The ticks of the shared settings follow them in every window, with or without a workspace.
  for (auto signal : {&Preferences::showFrameNumbersChanged, &Preferences::snappingChanged,
                      &Preferences::binViewModeChanged, &Preferences::monitorQualityChanged,
                      &Preferences::showSafeAreaGuidesChanged, &Preferences::textSizeChanged,
                      &Preferences::loopPlaybackChanged}) {
    connect(&preferences_, signal, this, [this] { refresh(); });
  }
}

AppCommands::~AppCommands() = default;

// Meant to run once per window, since a second run would add the entries and their bindings again.
void AppCommands::install(QMenuBar& bar, QMenu& file, QMenu& edit) {
  bar.setNativeMenuBar(false);
  bar_ = &bar;
  // F10 opens the first menu, as Linux desktops have it; the arrows then walk the bar.
  auto* openMenus = new QAction(&bar);
  openMenus->setObjectName(QStringLiteral("openFirstMenu"));
  openMenus->setShortcut(QKeySequence(Qt::Key_F10));
  openMenus->setShortcutContext(Qt::WindowShortcut);
  // This action sits in no menu, so its shortcut works only once a widget holds it.
  window_.window()->addAction(openMenus);
  connect(openMenus, &QAction::triggered, &bar, [&bar] {
    const QList<QAction*> titles = bar.actions();
    if (!titles.isEmpty()) bar.setActiveAction(titles.front());
  });

  // The desktop's own items carry the catalog's chords for the commands registered as system.
  for (QAction* action : file.actions()) {
    // Read before a key is appended, so the comparisons below see the bare title. An item with
    // another title gets no key.
    const QString text = action->text();
    for (const auto& [title, id] :
         {std::pair(QStringLiteral("New"), ShortcutID::newProject),
          std::pair(QStringLiteral("Open\u2026"), ShortcutID::openProject),
          std::pair(QStringLiteral("Save"), ShortcutID::saveProject)})
      if (text == title) action->setText(text + applyCatalogKey(*action, id));
    if (text == QStringLiteral("Close")) action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    if (text == QStringLiteral("Quit")) action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  }
  const QList<QAction*> editActions = edit.actions();
  // Undo and Redo keep the key after the tab as their titles follow the undo stack.
  if (editActions.size() >= 2) {
    // Relies on Undo and Redo being the first two items. Cutting at the tab first keeps a key
    // already there from appearing twice.
    for (const auto& [action, id] :
         {std::pair(editActions[0], ShortcutID::undo), std::pair(editActions[1], ShortcutID::redo)})
      action->setText(action->text().section(u'\t', 0, 0) + applyCatalogKey(*action, id));
  }

  // Both dividers are found before anything is inserted, as the new entries may bring dividers of
  // their own. With one divider both groups go above it, import first; with none the pointers stay
  // null and the entries go to the end.
  QAction* firstDivider = nullptr;
  QAction* lastDivider = nullptr;
  for (QAction* action : file.actions()) {
    if (!action->isSeparator()) continue;
    if (!firstDivider) firstDivider = action;
    lastDivider = action;
  }
  auto append = [this](std::vector<Bound> more) {
    for (auto& b : more) bound_.push_back(std::move(b));
  };
  append(addEntries(file, table_[fileImportGroup].entries, firstDivider));
  append(addEntries(file, table_[fileExportGroup].entries, lastDivider));
  append(addEntries(edit, table_[editGroup].entries));
  edit.addSeparator();
  // Not in bound_, so refresh() never disables it.
  QAction* preferences = edit.addAction(QStringLiteral("Preferences\u2026"), this, [this] {
    if (hooks_.openPreferences) hooks_.openPreferences();
  });
  preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));

  QMenu* menus[groupCount] = {};
  for (Group group : {viewGroup, clipGroup, sequenceGroup, playbackGroup}) {
    menus[group] = bar.addMenu(table_[group].title);
    append(addEntries(*menus[group], table_[group].entries));
  }
  addWindowMenu(bar);
  menus[helpGroup] = bar.addMenu(table_[helpGroup].title);
  // Whoever looks for the Help menu finds it by name, whatever its title says.
  menus[helpGroup]->setObjectName(QStringLiteral("helpMenu"));
  append(addEntries(*menus[helpGroup], table_[helpGroup].entries));
  addAbout(*menus[helpGroup]);

  // Refreshing on opening also catches state that no watched signal reports. The Window menu has
  // its own handler.
  for (QMenu* menu : {&file, &edit, menus[viewGroup], menus[clipGroup], menus[sequenceGroup],
                      menus[playbackGroup], menus[helpGroup]}) {
    connect(menu, &QMenu::aboutToShow, this, [this] { refresh(); });
  }
  returnFocusOnEscape(bar);
  refresh();
}

void AppCommands::addWindowMenu(QMenuBar& bar) {
  QMenu* menu = bar.addMenu(QStringLiteral("Window"));
  QAction* minimize = menu->addAction(QStringLiteral("Minimize"), this,
                                      [this] { window_.window()->showMinimized(); });
  minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  QAction* divider = menu->addSeparator();
  connect(menu, &QMenu::aboutToShow, this, [this, menu, divider] {
    const QList<QAction*> actions = menu->actions();
    // Minimize is item 0 and the divider item 1, so removal starts at 2 and clears just the
    // windows listed last time.
    for (qsizetype i = actions.indexOf(divider) + 1; i < actions.size(); ++i) {
      menu->removeAction(actions[i]);
      actions[i]->deleteLater();
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* other = qobject_cast<QMainWindow*>(widget);
      if (!other || !other->isVisible()) continue;
      QString title = other->windowTitle();
      // windowTitle() returns Qt's placeholder for the modified mark as it stands.
      title.replace(QStringLiteral("[*]"), QString());
      // The listed window is the connection's context, so an item whose window has gone does
      // nothing.
      QAction* item = menu->addAction(menuText(title), other, [other] {
        other->showNormal();
        other->raise();
        other->activateWindow();
      });
      item->setCheckable(true);
      item->setChecked(other == window_.window());
    }
    assignMnemonics(menu->actions());
  });
}

void AppCommands::addAbout(QMenu& helpMenu) {
  helpMenu.addSeparator();
  helpMenu.addAction(QStringLiteral("About Quorvale"), this, [this] {
    Alert about;
    about.name = QStringLiteral("aboutBox");
    about.title = QStringLiteral("About Quorvale");
    about.text = QStringLiteral("Quorvale " QUORVALE_VERSION);
    about.icon = QMessageBox::NoIcon;
    presentAlert(&window_, about);
  });
}

// Inserting each entry before the same action keeps the table's order; a null one appends.
// Dividers get no Bound, so the result can be shorter than the entries.
std::vector<AppCommands::Bound> AppCommands::addEntries(QMenu& menu,
                                                        const std::vector<MenuEntry>& entries,
                                                        QAction* before) {
  std::vector<Bound> bound;
  for (const MenuEntry& entry : entries) {
    if (entry.kind == MenuEntry::Kind::divider) {
      QAction* divider = new QAction(&menu);
      divider->setSeparator(true);
      menu.insertAction(before, divider);
      continue;
    }
    bound.push_back(makeAction(menu, entry, before));
  }
  return bound;
}

AppCommands::Bound AppCommands::makeAction(QMenu& menu, const MenuEntry& entry, QAction* before) {
  Bound bound{&entry, nullptr, {}, {}};
  if (entry.kind == MenuEntry::Kind::submenu) {
    auto* submenu = new QMenu(entry.title(nullptr), &menu);
    bound.action = submenu->menuAction();
    menu.insertAction(before, bound.action);
    bound.children = addEntries(*submenu, entry.children);
    return bound;
  }
  bound.action = new QAction(entry.title(nullptr), &menu);
  if (entry.shortcut) bound.keyText = applyCatalogKey(*bound.action, *entry.shortcut);
  // Set after the catalog's chord, so a fixed key replaces it as the live shortcut.
  if (!entry.fixedKey.isEmpty()) bound.action->setShortcut(entry.fixedKey);
  bound.action->setCheckable(entry.kind == MenuEntry::Kind::toggle);
  menu.insertAction(before, bound.action);
  connect(bound.action, &QAction::triggered, this, [this, &entry, action = bound.action](bool on) {
    // The state may have moved on since the menu was last refreshed.
    refresh();
    if (!action->isEnabled()) return;
    // The click's wish is in on, which outlives the refresh above: clicking an unticked toggle
    // gives true, refresh() unticks it again from the unchanged state, and the action still
    // receives true.
    if (entry.action) entry.action(current(), on);
    refresh();
  });
  return bound;
}

// The old workspace's connections go first, so its later changes no longer cause refreshes here.
void AppCommands::setWorkspace(Workspace* workspace) {
  for (const auto& connection : workspaceConnections_) disconnect(connection);
  workspaceConnections_.clear();
  workspace_ = workspace;
  if (workspace) listenTo(*workspace);
  refresh();
}

void AppCommands::listenTo(Workspace& workspace) {
  auto watch = [this](const auto* sender, auto signal) {
    workspaceConnections_.push_back(connect(sender, signal, this, [this] { refresh(); }));
  };
  // A braced list needs one element type, so a signal with other parameters needs its own watch()
  // call.
  for (auto signal :
       {&Workspace::projectChanged, &Workspace::timelineChanged, &Workspace::sequenceChanged,
        &Workspace::missingAssetIDsChanged, &Workspace::missingWatermarkPathChanged,
        &Workspace::missingSoundtrackPathChanged}) {
    watch(&workspace, signal);
  }
  const EditorState& editor = workspace.editor();
  for (auto signal : {&EditorState::selectionChanged, &EditorState::selectedTransitionClipIDChanged,
                      &EditorState::binSelectionChanged, &EditorState::activePanelChanged,
                      &EditorState::inspectorTabsChanged, &EditorState::retimeModeChanged,
                      &EditorState::monitorZoomChanged}) {
    watch(&editor, signal);
  }
  watch(&workspace.playback(), &PlaybackEngine::rateChanged);
  watch(&workspace.exportSession(), &ExportSession::busyChanged);
  workspaceConnections_.push_back(
      connect(&workspace, &QObject::destroyed, this, [this] { refresh(); }));
}

// Can run before install(), when bound_ is empty and bar_ null. Mnemonics come last because
// setText() replaces the whole title.
void AppCommands::refresh() {
  refresh(bound_, true);
  if (bar_) assignMnemonics(*bar_);
}

Workspace* AppCommands::current() const {
  Workspace* workspace = workspace_.data();
  return workspace && !workspace->isClosed() ? workspace : nullptr;
}

// The parent's state is passed down: under a disabled submenu, a child without a test of its own
// is disabled too, and its shortcut with it. The entries' functions must accept a null workspace.
void AppCommands::refresh(std::vector<Bound>& bound, bool enabled) {
  Workspace* workspace = current();
  for (Bound& b : bound) {
    const MenuEntry& entry = *b.entry;
    const bool on = enabled && (!entry.enabled || entry.enabled(workspace));
    b.action->setEnabled(on);
    b.action->setText(entry.title(workspace) + b.keyText);
    if (entry.kind == MenuEntry::Kind::toggle) {
      b.action->setChecked(entry.checked && entry.checked(workspace));
    }
    if (!b.children.empty()) refresh(b.children, on);
  }
}

}  // namespace quorvale::app
