#pragma once

// One entry of the menu bar's table: a button, a toggle, a submenu or a divider. Titles,
// conditions and ticks are functions of the window's workspace (none when the window has not
// made one yet or has closed it), so one table serves every state.

#include <QKeySequence>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/editor/shortcut_id.hpp"

namespace quorvale::app {

class Workspace;

struct MenuEntry {
  enum class Kind { button, toggle, submenu, divider };

  using Condition = std::function<bool(Workspace*)>;
  // The toggle's new value (the opposite of the tick shown); buttons get false.
  using Action = std::function<void(Workspace*, bool)>;

  Kind kind = Kind::button;
  std::function<QString(Workspace*)> title;
  std::optional<ShortcutID> shortcut;
  // A chord the desktop fixes rather than the catalog (Cut, Copy, Paste).
  QKeySequence fixedKey;
  // Empty: always enabled. Inside a submenu it can only disable further.
  Condition enabled;
  Condition checked;
  Action action;
  std::vector<MenuEntry> children;

  static MenuEntry divider() {
    MenuEntry entry;
    entry.kind = Kind::divider;
    return entry;
  }
};

struct MenuGroup {
  QString title;
  std::vector<MenuEntry> entries;
};

}  // namespace quorvale::app
