/*
 * Validates UTF-8 and replaces what is invalid. repairedUtf8 walks from one bad byte to the next
 * through firstInvalid, which steps over whole sequences measured by utf8SequenceLength; that in
 * turn starts from the length the lead byte claims and checks the rest.
 */
#include "core/base/utf8_text.hpp"

namespace quorvale {

std::size_t utf8LengthClaimedBy(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // The lead is read before any size check, so `at` must be below the text's size.
  const unsigned char lead = byte(at);
  const std::size_t length = utf8LengthClaimedBy(lead);
  if (length <= 1) return length;
  // The smallest code each length may carry: below it a sequence is overlong.
  constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  constexpr unsigned char leadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  std::uint32_t code = lead & leadBits[length];
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC builds 0x2, 0x82, then 0x20AC.
    code = (code << 6) | (byte(at + k) & 0x3Fu);
  }
  // C0 AF decodes to 0x2F, below the two-byte minimum of 0x80; ED A0 80 to the surrogate 0xD800;
  // F4 90 80 80 to 0x110000.
  if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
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
    // Only one byte is skipped, so valid text right after a bad byte is kept, and a cut-short E2
    // 82 counts as two replacements.
    done = bad + 1;
    bad = firstInvalid(text, done);
  }
  repaired.text.append(text.substr(done));
  return repaired;
}

}  // namespace quorvale
