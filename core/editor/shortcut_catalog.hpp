#pragma once

// The one definition of every keyboard command: the menus take their key equivalents from
// here, the key router matches unclaimed key presses against it, and the shortcut help and
// the welcome flow draw their rows and key caps from it. Built once on first use, safe under
// concurrent first access; nothing here ever changes afterwards.

#include <optional>
#include <span>
#include <vector>

#include "core/editor/key_chord.hpp"
#include "core/editor/shortcut.hpp"
#include "core/editor/shortcut_id.hpp"

namespace quorvale::ShortcutCatalog {

// Every shortcut, one per id, in the order of ShortcutID.
std::span<const Shortcut> all();

// The shortcut of an id. Every id has one; a value outside the enumeration (only a cast can
// make one) gives the last entry rather than reading past the table.
const Shortcut& shortcut(ShortcutID id);

// The primary chord of each id, in the given order.
std::vector<KeyChord> chords(std::span<const ShortcutID> ids);

// The shortcut whose primary chord or one of whose alternates is `chord`, if any; should two
// share a chord, the later in the catalog wins.
const Shortcut* match(const KeyChord& chord);

// The groups of the keyboard-shortcuts help, in order; every id is in exactly one row.
std::span<const ShortcutGroup> groups();

// The five rows for places that show only the essentials.
std::span<const ShortcutRow> essentials();

}  // namespace quorvale::ShortcutCatalog
