#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale {

// How many bytes a UTF-8 sequence that starts with `lead` says it has: 1 for ASCII, 2 to 4,
// and 0 for a byte no sequence starts with. It judges the lead alone, not what follows.
std::size_t utf8LengthClaimedBy(unsigned char lead);

// The length of the valid UTF-8 sequence that starts at `text[at]`, or 0 when none does
// (a stray continuation byte, a cut-short, overlong or surrogate sequence, beyond U+10FFFF).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// Text whose byte sequences that aren't UTF-8 were each replaced by U+FFFD, with their number.
struct RepairedUtf8 {
  std::string text;
  std::int64_t replaced = 0;

  bool operator==(const RepairedUtf8&) const = default;
};

// None when `text` is UTF-8 already, so valid text is never copied.
std::optional<RepairedUtf8> repairedUtf8(std::string_view text);

}  // namespace quorvale
