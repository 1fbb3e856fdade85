#pragma once

// The commands the menus stage expects in the menu bar: seven with their shortcuts, fourteen
// by title alone, and the top-level Sequence menu.

#include <QList>
#include <QMenuBar>
#include <QString>
#include <set>
#include <vector>

#include "devmodes/selfcheck/harness/menu_shortcuts.hpp"

namespace quorvale::devmodes::menus {

std::vector<selfcheck::ExpectedShortcut> expectedCommandShortcuts();
std::vector<QString> expectedCommandTitles();

std::vector<QString> shortcutTitles(const std::vector<selfcheck::ExpectedShortcut>& shortcuts);
// The expected titles the set lacks, in their order.
std::vector<QString> missingTitles(const std::vector<QString>& expected,
                                   const std::set<QString>& found);

// What the menus stage finds on a menu bar (none: the window has none).
struct MenuFindings {
  std::vector<QString> missingShortcuts;  // titles of the shortcuts no item carries
  std::vector<QString> missingTitles;
  bool hasSequenceMenu = false;

  bool operator==(const MenuFindings&) const = default;
};
MenuFindings findMenuCommands(const QMenuBar* bar);

}  // namespace quorvale::devmodes::menus
