#pragma once

// Between Qt's keys and the catalog's chords: the chord of a key event and of a menu action,
// the key sequence a menu shows for a chord, the chords the desktop's standard menu items own,
// and the workspace command of each single-key shortcut.

#include <QKeyCombination>
#include <QKeySequence>
#include <optional>
#include <unordered_set>

#include "app/workspace/workspace_command.hpp"
#include "core/editor/key_chord.hpp"
#include "core/editor/shortcut_id.hpp"

class QAction;
class QKeyEvent;

namespace quorvale::app {

// Ctrl is command, Alt option, Meta control; the keypad flag is ignored. Return and keypad
// Enter are one key. Any other key is the character it names (letters lower-cased); dead
// keys, function keys and texts of two or more characters give no chord.
std::optional<KeyChord> keyChord(const QKeyEvent& event);
std::optional<KeyChord> keyChord(QKeyCombination combination, const QString& text = {});

// The action's shortcut, or for a single-key item the chord its text shows after the tab.
std::optional<KeyChord> keyChord(const QAction& action);

// What a menu shows and listens for.
QKeySequence keySequence(const KeyChord& chord);

// Quit, Close, Minimise, Preferences, Cut, Copy, Paste and Save As.
const std::unordered_set<KeyChord>& systemReservedChords();

std::optional<WorkspaceCommand> workspaceCommand(ShortcutID id);

// The catalog's spelling of an id's chord ("Ctrl+←", "Space"): what menus, tooltips and key
// caps show, so none of them spells a key its own way.
QString shortcutText(ShortcutID id);
// A tooltip with the id's chord after it: "Import images or folders (Ctrl+I)".
QString withShortcut(const QString& help, ShortcutID id);

}  // namespace quorvale::app
