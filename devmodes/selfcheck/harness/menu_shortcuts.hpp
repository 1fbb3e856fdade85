#pragma once

// The menu commands and shortcuts the menu bar must carry, and the matcher that finds the
// ones it lacks; and the natural order of names that several checks compare with.

#include <QAction>
#include <QKeyCombination>
#include <QList>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::selfcheck {

// A key and the modifiers that count for a menu shortcut: Shift, Ctrl, Alt and Meta.
struct Chord {
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers;

  bool operator==(const Chord&) const = default;
};

struct ExpectedShortcut {
  QString title;
  Chord chord;
};

// The nine commands the menu check expects, in its order.
std::vector<ExpectedShortcut> expectedMenuShortcuts();

// An action's title: its text before the tab that introduces a shown key.
QString menuTitle(const QAction& action);
// An action's chord: its shortcut, else the plain key its text shows after the tab (the keys
// the key router serves); none when it has neither.
std::optional<Chord> menuChord(const QAction& action);

// The expected shortcuts that no action carries with exactly that title and chord, in order.
std::vector<ExpectedShortcut> missingMenuShortcuts(const std::vector<ExpectedShortcut>& expected,
                                                   const QList<QAction*>& items);

// The texts in natural order (digit runs by value, case ignored); equal texts keep their order.
std::vector<std::string> naturallySorted(std::vector<std::string> texts);
// Whether `a` comes before `b` in natural order of their file names.
bool naturalFileOrder(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quorvale::selfcheck
