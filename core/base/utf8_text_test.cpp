/*
 * Runs repairedUtf8 over valid and broken byte strings, with rows for several ways a sequence can
 * go wrong, and compares both the text and the number of replacements.
 */
#include "core/base/utf8_text.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(Utf8Text, EachByteThatIsNotUtf8BecomesOneReplacementCharacter) {
  const struct {
    std::string_view text;
    std::optional<RepairedUtf8> repaired;
  } cases[] = {
      {"", std::nullopt},
      {"plain", std::nullopt},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\x9E", std::nullopt},
      {"caf\xE9", RepairedUtf8{"caf\xEF\xBF\xBD", 1}},
      {"\xE2\x82x", RepairedUtf8{"\xEF\xBF\xBD\xEF\xBF\xBDx", 2}},                // cut short
      {"a\x80\x80", RepairedUtf8{"a\xEF\xBF\xBD\xEF\xBF\xBD", 2}},                // stray
      {"\xC0\xAF", RepairedUtf8{"\xEF\xBF\xBD\xEF\xBF\xBD", 2}},                  // overlong
      {"\xED\xA0\x80", RepairedUtf8{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3}},  // surrogate
      {"\xF4\x90\x80\x80!", RepairedUtf8{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!", 4}},
      {"\xFF\xC3\xA9", RepairedUtf8{"\xEF\xBF\xBD\xC3\xA9", 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    // The comparison covers the optional too: valid rows, the empty text among them, must give no
    // value rather than an unchanged copy.
    EXPECT_EQ(repairedUtf8(c.text), c.repaired);
  }
}

}  // namespace
}  // namespace quorvale
