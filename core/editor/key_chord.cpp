/*
 * Brings a chord into one normal form when it is built and turns it into text on request. Because
 * the constructor settles letter case, bad code points and stray flags, equality and the hash can
 * use the stored fields as they are. The text functions read the same fields, raising letters to
 * upper case again for display.
 */
#include "core/editor/key_chord.hpp"

#include <unicode/uchar.h>

#include "core/base/hashing.hpp"

namespace quorvale {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// The range 0xD800 to 0xDFFF holds the UTF-16 surrogates, which stand for no character and may not
// be encoded in UTF-8.
constexpr bool isScalarValue(char32_t c) {
  return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// The lead byte carries the top bits and each following byte six more. U+00C4 takes two bytes:
// 0xC0 | 3 = 0xC3, then 0x80 | 0x04 = 0x84.
void appendUTF8(std::string& out, char32_t c) {
  if (!isScalarValue(c)) c = replacementCharacter;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Simple (one code point to one code point) case mappings, so a character stays one.
char32_t lowered(char32_t c) {
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}
char32_t uppered(char32_t c) {
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

// Covers raw values 1, 2, 4 and 8, so 0xF3 is cut to 3, which is command with shift.
constexpr std::uint8_t allModifierBits = 0x0F;

}  // namespace

KeyChord::KeyChord(Key key, Modifiers modifiers)
    : key_(key), modifiers_{static_cast<std::uint8_t>(modifiers.rawValue & allModifierBits)} {
  if (key_.kind == KeyKind::character) {
    // The check comes before the lower-casing, so ICU is given real scalar values only.
    key_.character = isScalarValue(key_.character) ? lowered(key_.character) : replacementCharacter;
  } else {
    key_.character = 0;  // named keys compare by kind alone
  }
}

KeyChord KeyChord::command(char32_t character, Modifiers extra) {
  return KeyChord(Key(character), extra | Modifiers::command);
}

std::string KeyChord::modifierSymbols() const {
  std::string out;
  // The order of these tests is the order in the text; it differs from that of the raw values,
  // where shift (2) precedes option (4).
  if (modifiers_.contains(Modifiers::command)) out += "Ctrl+";
  if (modifiers_.contains(Modifiers::option)) out += "Alt+";
  if (modifiers_.contains(Modifiers::shift)) out += "Shift+";
  if (modifiers_.contains(Modifiers::control)) out += "Meta+";
  return out;
}

std::string KeyChord::keySymbol() const {
  switch (key_.kind) {
    case KeyKind::character: {
      if (key_.character == U'-') return "\u2212";
      std::string out;
      appendUTF8(out, uppered(key_.character));
      return out;
    }
    case KeyKind::space:
      return "Space";
    case KeyKind::delete_:
      return "Backspace";
    case KeyKind::forwardDelete:
      return "Delete";
    case KeyKind::returnKey:
      return "Return";
    case KeyKind::escape:
      return "Esc";
    case KeyKind::leftArrow:
      return "\u2190";
    case KeyKind::rightArrow:
      return "\u2192";
    case KeyKind::upArrow:
      return "\u2191";
    case KeyKind::downArrow:
      return "\u2193";
    case KeyKind::home:
      return "Home";
    case KeyKind::end:
      return "End";
    case KeyKind::f6:
      return "F6";
  }
  // Reached only if the kind holds a value outside the enumerators.
  return {};
}

std::string KeyChord::description() const {
  return modifierSymbols() + keySymbol();
}

}  // namespace quorvale

std::size_t std::hash<quorvale::KeyChord>::operator()(
    const quorvale::KeyChord& chord) const noexcept {
  // Hashes the same three values that equality compares, so a field added to one belongs in the
  // other.
  return quorvale::hashValues(static_cast<int>(chord.key().kind),
                              static_cast<std::uint32_t>(chord.key().character),
                              chord.modifiers().rawValue);
}
