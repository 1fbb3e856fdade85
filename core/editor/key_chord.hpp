#pragma once

// A key with its modifiers, as the menus, the key router and the shortcut catalog speak of
// it. The application turns key events and menu items into chords; texts for menus, key caps
// and help follow Linux conventions ("Ctrl+Shift+D", "Backspace").

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvale {

enum class KeyKind : std::uint8_t {
  character,
  space,
  delete_,  // the backspace key
  forwardDelete,
  returnKey,
  escape,
  leftArrow,
  rightArrow,
  upArrow,
  downArrow,
  home,
  end,
  f6,
};

// A set of modifier flags. The raw values are fixed: command 1, shift 2, option 4, control 8.
// Command is the Ctrl key here, option is Alt, and control is Meta.
struct KeyModifiers {
  std::uint8_t rawValue = 0;

  static const KeyModifiers none;
  static const KeyModifiers command;
  static const KeyModifiers shift;
  static const KeyModifiers option;
  static const KeyModifiers control;

  constexpr bool contains(KeyModifiers other) const {
    return (rawValue & other.rawValue) == other.rawValue;
  }
  constexpr bool isEmpty() const { return rawValue == 0; }
  constexpr KeyModifiers operator|(KeyModifiers other) const {
    return {static_cast<std::uint8_t>(rawValue | other.rawValue)};
  }
  constexpr KeyModifiers& operator|=(KeyModifiers other) { return *this = *this | other; }

  bool operator==(const KeyModifiers&) const = default;
};

inline constexpr KeyModifiers KeyModifiers::none{0};
inline constexpr KeyModifiers KeyModifiers::command{1};
inline constexpr KeyModifiers KeyModifiers::shift{2};
inline constexpr KeyModifiers KeyModifiers::option{4};
inline constexpr KeyModifiers KeyModifiers::control{8};

class KeyChord {
 public:
  using Modifiers = KeyModifiers;

  // A named key, or one character (a Unicode code point) when `kind` is `character`.
  struct Key {
    KeyKind kind = KeyKind::space;
    char32_t character = 0;

    constexpr Key() = default;
    constexpr Key(KeyKind k) : kind(k) {}                                  // NOLINT
    constexpr Key(char32_t c) : kind(KeyKind::character), character(c) {}  // NOLINT

    bool operator==(const Key&) const = default;
  };

  // A character key is stored lower-cased, so E and e make the same chord; a code point that
  // is not a Unicode scalar value becomes U+FFFD, and flags beyond the four are dropped.
  KeyChord(Key key, Modifiers modifiers = Modifiers::none);

  // The chord of a character with command plus `extra`.
  static KeyChord command(char32_t character, Modifiers extra = Modifiers::none);

  const Key& key() const { return key_; }
  Modifiers modifiers() const { return modifiers_; }

  // The set modifiers in a fixed order, each followed by "+": "Ctrl+" for command, "Alt+" for
  // option, "Shift+" for shift, "Meta+" for control; empty without modifiers.
  std::string modifierSymbols() const;
  // "Space", "Backspace", "Delete", "Return", "Esc", "←", "→", "↑", "↓", "Home", "End"; the
  // hyphen shows as the minus sign "−" and any other character upper-cased.
  std::string keySymbol() const;
  // modifierSymbols followed by keySymbol: "Ctrl+Alt+[", "Shift+←", "Space".
  std::string description() const;

  bool operator==(const KeyChord&) const = default;

 private:
  Key key_;
  Modifiers modifiers_;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::KeyChord> {
  std::size_t operator()(const quorvale::KeyChord& chord) const noexcept;
};
