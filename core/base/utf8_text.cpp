#include "core/base/utf8_text.hpp"

namespace quorvale {

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    minimum = 0x80;
    code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    minimum = 0x800;
    code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    minimum = 0x10000;
    code = lead & 0x07u;
  } else
    return 0;
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + k) & 0x3Fu);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

namespace {

// Where the first invalid sequence at or after `from` starts; the text's size when none does.
std::size_t firstInvalid(std::string_view text, std::size_t from) {
  std::size_t i = from;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = utf8SequenceLength(text, i);
    if (length == 0) return i;
    i += length;
  }
  return text.size();
}

}  // namespace

std::optional<RepairedUtf8> repairedUtf8(std::string_view text) {
  std::size_t bad = firstInvalid(text, 0);
  if (bad == text.size()) return std::nullopt;
  RepairedUtf8 repaired;
  repaired.text.reserve(text.size() + 16);
  std::size_t done = 0;
  while (bad < text.size()) {
    repaired.text.append(text.substr(done, bad - done));
    repaired.text += "\xEF\xBF\xBD";
    ++repaired.replaced;
    done = bad + 1;
    bad = firstInvalid(text, done);
  }
  repaired.text.append(text.substr(done));
  return repaired;
}

}  // namespace quorvale
