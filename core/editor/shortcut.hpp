#pragma once

// One keyboard command with its chords, and the grouped rows the shortcut help shows.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/editor/key_chord.hpp"
#include "core/editor/shortcut_id.hpp"

namespace quorvale {

struct Shortcut {
  // Who carries the chord: a menu item the application installs, or a standard item of the
  // platform (the application installs none).
  enum class Registration : std::uint8_t { menu, system };

  ShortcutID id = ShortcutID::newProject;
  KeyChord chord{KeyKind::space};    // the primary chord, shown in menus and help
  std::vector<KeyChord> alternates;  // further chords that trigger the same command
  Registration registration = Registration::menu;

  // The primary chord followed by the alternates.
  std::vector<KeyChord> allChords() const;
  // No command, option or control on the primary chord (shift may be set): a text field
  // keeps such keys for typing instead of running the command.
  bool isPlainKey() const;

  bool operator==(const Shortcut&) const = default;
};

struct ShortcutRow {
  std::string title;
  std::vector<ShortcutID> ids;

  bool operator==(const ShortcutRow&) const = default;
};

struct ShortcutGroup {
  std::string title;
  std::vector<ShortcutRow> rows;

  bool operator==(const ShortcutGroup&) const = default;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::Shortcut> {
  std::size_t operator()(const quorvale::Shortcut& s) const noexcept;
};
template <>
struct std::hash<quorvale::ShortcutRow> {
  std::size_t operator()(const quorvale::ShortcutRow& r) const noexcept;
};
template <>
struct std::hash<quorvale::ShortcutGroup> {
  std::size_t operator()(const quorvale::ShortcutGroup& g) const noexcept;
};
