#pragma once

// The Help menu and the keyboard shortcuts, read from the window's real menu bar: the Help
// entries, the menus and the shortcut sheet agreeing both ways, every single key reaching
// the command the sheet names and no other key doing anything, and the sheet itself.

#include <QAction>
#include <QKeyEvent>
#include <QList>
#include <QMenuBar>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/workspace/workspace_command.hpp"
#include "core/editor/key_chord.hpp"
#include "core/editor/shortcut.hpp"
#include "devmodes/selfcheck/onboarding/stage_support.hpp"

namespace quorvale::devmodes {

using ChordSet = std::unordered_set<KeyChord>;

// A menu item that carries a key, with that key.
struct MenuChordEntry {
  std::string title;
  KeyChord chord;

  bool operator==(const MenuChordEntry&) const = default;
};

// The entries of the items that carry a key, in item order.
std::vector<MenuChordEntry> menuChordEntries(const QList<QAction*>& items);
// The titles of the Help menu's own items: the menu named as the help menu, else the one
// titled "Help"; none without either.
std::vector<std::string> helpMenuTitles(const QMenuBar* bar);
// Whether an item titled "Keyboard Shortcuts" carries exactly Ctrl+/.
bool hasKeyboardShortcutsItem(const QList<QAction*>& items);

// Every chord the shortcut sheet lists, alternates included.
ChordSet sheetChords();
// The entries whose chord is neither listed in the sheet nor reserved by the desktop.
std::vector<MenuChordEntry> unlistedMenuEntries(const std::vector<MenuChordEntry>& entries,
                                                const ChordSet& sheet);
// The catalog's shortcuts whose primary chord no menu item carries, in catalog order.
std::vector<Shortcut> unregisteredShortcuts(const std::vector<MenuChordEntry>& entries);
// "Title Ctrl+Shift+F" and "newProject Ctrl+N", as the failure lists write them.
std::string entryText(const MenuChordEntry& entry);
std::string shortcutText(const Shortcut& shortcut);
// The information line: the entry count and the titles of the desktop's own items.
std::string menuCountLine(const std::vector<MenuChordEntry>& entries);

// The key press of a chord: Shift and Ctrl only, the chord's key and its text.
QKeyEvent keyEvent(const KeyChord& chord);
// The command the window's key router would run for the key, through the same lookups.
std::optional<app::WorkspaceCommand> routedCommand(const QKeyEvent& event);
// "stop", "step(-1)".
std::string commandText(const app::WorkspaceCommand& command);

// "Shift+→ → Optional(stop)" for every single-key chord that routes elsewhere.
std::vector<std::string> singleKeyRoutingFailures();
// The 122 plain and shifted key presses: those that run a command under a chord the sheet
// doesn't list.
std::vector<std::string> unlistedKeyActions(const ChordSet& sheet);

// The stage "Help and shortcuts"; ends with an error only when the run is interrupted.
StageTask checkHelpAndShortcuts(RunState& run);

}  // namespace quorvale::devmodes
