/*
 * Checks that different ways of writing the same key press give one chord, and that each chord
 * gives the expected text. The first tests look at what the constructor stores, the table runs
 * descriptions from end to end, and the last test ties the hash to equality.
 */
#include "core/editor/key_chord.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

using M = KeyModifiers;

TEST(KeyChord, CharactersAreStoredLowerCased) {
  EXPECT_EQ(KeyChord(U'E', M::command), KeyChord(U'e', M::command));
  EXPECT_EQ(KeyChord(U'E', M::command).key().character, U'e');
  EXPECT_EQ(KeyChord(U'\u00C4').key().character, U'\u00E4');  // beyond ASCII too
  // The factory adds command to the extra flags, so the order in which flags are combined makes no
  // difference.
  EXPECT_EQ(KeyChord::command(U'Z', M::shift), KeyChord(U'z', M::shift | M::command));
  EXPECT_NE(KeyChord(U'e', M::command), KeyChord(U'e', M::command | M::shift));
  EXPECT_NE(KeyChord(U'e'), KeyChord(KeyKind::escape));
}

TEST(KeyChord, CallerMistakesAreNormalised) {
  // Bits beyond the four flags are dropped.
  EXPECT_EQ(KeyChord(U'a', KeyModifiers{0xF3}), KeyChord(U'a', M::command | M::shift));
  // A named key compares by its kind alone.
  KeyChord::Key home(KeyKind::home);
  // Sets a character on a named key by hand, a state the Key constructors don't produce; the chord
  // must clear it or the two would compare unequal.
  home.character = U'x';
  EXPECT_EQ(KeyChord(home), KeyChord(KeyKind::home));
  // A surrogate or an out-of-range code point is no character: it becomes U+FFFD.
  EXPECT_EQ(KeyChord(char32_t{0xD800}).key().character, U'\uFFFD');
  // 0x110000 is one past the last code point, 0x10FFFF. The replacement has no upper case, so it
  // is shown unchanged.
  EXPECT_EQ(KeyChord(char32_t{0x110000}).keySymbol(), "\uFFFD");
}

TEST(KeyChord, DescriptionsUseLinuxNames) {
  // Combined in another order than the text shows, so the expected string proves that the order
  // comes from modifierSymbols.
  const M all = M::control | M::option | M::shift | M::command;
  const struct {
    KeyChord chord;
    std::string_view want;
  } cases[] = {
      {KeyChord(U'k', all), "Ctrl+Alt+Shift+Meta+K"},
      {KeyChord::command(U'-'), "Ctrl+\u2212"},
      {KeyChord::command(U'[', M::option), "Ctrl+Alt+["},
      {KeyChord::command(U'd', M::shift), "Ctrl+Shift+D"},
      {KeyChord(U'k', M::control), "Meta+K"},
      {KeyChord(KeyKind::end), "End"},
      {KeyChord(KeyKind::home), "Home"},
      {KeyChord(KeyKind::space), "Space"},
      {KeyChord(KeyKind::space, M::shift), "Shift+Space"},
      {KeyChord(KeyKind::delete_), "Backspace"},
      {KeyChord(KeyKind::forwardDelete), "Delete"},
      {KeyChord(KeyKind::returnKey, M::command), "Ctrl+Return"},
      {KeyChord(KeyKind::escape), "Esc"},
      {KeyChord(KeyKind::leftArrow, M::shift), "Shift+\u2190"},
      {KeyChord(KeyKind::rightArrow), "\u2192"},
      {KeyChord(KeyKind::upArrow), "\u2191"},
      {KeyChord(KeyKind::downArrow), "\u2193"},
      {KeyChord(U'\\'), "\\"},
      {KeyChord(U'\u00E4'), "\u00C4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.want));
    EXPECT_EQ(c.chord.description(), c.want);
  }
  // The trailing plus belongs to the modifiers, which lets the key symbol be appended directly.
  EXPECT_EQ(KeyChord(U'k', all).modifierSymbols(), "Ctrl+Alt+Shift+Meta+");
  EXPECT_EQ(KeyChord(U'k').modifierSymbols(), "");
}

TEST(KeyChord, EqualChordsHashAlike) {
  const std::hash<KeyChord> hash;
  EXPECT_EQ(hash(KeyChord(U'E', M::command)), hash(KeyChord(U'e', M::command)));
  EXPECT_NE(hash(KeyChord(U'e', M::command)), hash(KeyChord(U'e', M::command | M::shift)));
  // Both are named keys with character 0, so only the kind can tell their hashes apart.
  EXPECT_NE(hash(KeyChord(KeyKind::delete_)), hash(KeyChord(KeyKind::forwardDelete)));
}

}  // namespace
}  // namespace quorvale
