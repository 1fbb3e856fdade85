#include "devmodes/selfcheck/editing/stage_limit.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace quorvale::devmodes {

std::int64_t parseStageLimit(std::optional<std::string_view> value) {
  if (!value || value->empty()) return allStages;
  std::string_view text = *value;
  // from_chars takes a minus but no plus; the digits after the sign are tested here so that
  // a plus followed by a minus never gets through.
  std::string_view digits = text;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
    return allStages;
  if (text.front() == '+') text.remove_prefix(1);
  std::int64_t limit = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  if (error != std::errc() || end != text.data() + text.size()) return allStages;
  return limit;
}

std::int64_t stageLimitFromEnvironment() {
  const char* value = std::getenv(stageLimitVariable);
  if (value == nullptr) return parseStageLimit(std::nullopt);
  return parseStageLimit(std::string_view(value));
}

}  // namespace quorvale::devmodes
