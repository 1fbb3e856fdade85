/*
 * Checks the footer's wording and digit grouping from a table of counts, then once more in a
 * second locale.
 */
#include "app/bin/bin_count_text.hpp"

#include <gtest/gtest.h>

namespace quorvale::app {
namespace {

TEST(BinCountText, ReadsAsTheFooterShowsIt) {
  // The locale is fixed so that the expected commas don't depend on the machine's settings.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const struct {
    std::int64_t visible, total, selected;
    const char* expected;
  } cases[] = {
      {1, 1, 0, "1 item"},
      {12, 12, 0, "12 items"},
      {3, 12, 0, "3 of 12"},
      {12, 12, 2, "12 items · 2 selected"},
      {1, 1, 1, "1 item · 1 selected"},
      {0, 12, 0, "0 of 12"},
      {3, 12, 5, "3 of 12 · 5 selected"},
      {1, 2, 0, "1 of 2"},
      {0, 0, 0, "0 items"},
      {1234, 1234, 0, "1,234 items"},
      {1000, 1234, 1001, "1,000 of 1,234 · 1,001 selected"},
  };
  // The selected count may exceed the visible one, as in 3 of 12 with 5 selected.
  for (const auto& c : cases) {
    EXPECT_EQ(binCountText(c.visible, c.total, c.selected, english).toStdString(), c.expected)
        << c.visible << " " << c.total << " " << c.selected;
  }
  // German groups with a point, while the words stay English.
  EXPECT_EQ(binCountText(1234, 1234, 0, QLocale(QLocale::German, QLocale::Germany)),
            QStringLiteral("1.234 items"));
}

}  // namespace
}  // namespace quorvale::app
