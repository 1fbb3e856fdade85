/*
 * Pins down how identifiers and dates are read from text and JSON and written back. A bad value
 * must come back as a failed result, and for dates the kind or detail of the error is checked too.
 * Date cases compare Unix seconds, while JSON numbers count from a reference moment 978307200
 * seconds after the Unix epoch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "core/base/date.hpp"
#include "core/base/uuid.hpp"

namespace quorvale {
namespace {

TEST(Uuid, TextIsUpperCaseAndReadsInEitherCase) {
  const auto id = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->text(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(Uuid::parse(id->text()), id);
  // The last text is one digit short but starts with a space, so it still has 36 characters and a
  // length check alone would accept it.
  for (const char* bad :
       {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
        "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC_0C247A3E6E5F",
        " E621E1F8-C36C-495A-93FC-0C247A3E6E5"}) {
    EXPECT_FALSE(Uuid::parse(bad).has_value()) << bad;
  }
  EXPECT_FALSE(fromJson<Uuid>(Json(12)).has_value());
}

TEST(Uuid, RandomIdentifiersAreVersion4AndDistinct) {
  std::set<Uuid> seen;
  for (int i = 0; i < 1000; ++i) {
    const Uuid id = Uuid::random();
    // Index 14 follows 8 digits, a hyphen, 4 digits and a hyphen: the version digit.
    EXPECT_EQ(id.text()[14], '4');
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

// Offsets are subtracted to reach UTC: 23:59:59 at -00:30 is 00:29:59 the next day, so 29 * 60 +
// 59 = 1799.
TEST(Date, ReadsNumbersAndRFC3339Text) {
  const struct {
    Json json;
    double unix;
  } cases[] = {
      {Json(0), 978307200.0},
      {Json(-978307200), 0.0},
      {Json("2024-05-01T10:20:30Z"), 1714558830.0},
      {Json("2024-05-01T10:20:30.250+02:00"), 1714558830.25 - 7200},
      {Json("1969-12-31T23:59:59-00:30"), 1799.0},
      {Json("2000-02-29T00:00:00Z"), 951782400.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.dump());
    auto date = fromJson<Date>(c.json);
    ASSERT_TRUE(date.has_value());
    EXPECT_DOUBLE_EQ(date->unixSeconds(), c.unix);
  }
  for (const char* bad : {"yesterday", "2024-05-01", "2024-05-01 10:20:30Z", "2024-05-01T10:20:30",
                          "2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z", "2024-05-01T10:20:30.Z",
                          "2024-05-01T10:20:30+0200"}) {
    SCOPED_TRACE(bad);
    auto date = fromJson<Date>(Json(bad));
    ASSERT_FALSE(date.has_value());
    EXPECT_EQ(date.error().detail, std::string("Unrecognised date ") + bad);
  }
  EXPECT_EQ(fromJson<Date>(Json::array()).error().kind, DecodeError::Kind::typeMismatch);
  EXPECT_EQ(toJson(Date{12.5}), Json(12.5));
}

TEST(Date, NonFiniteSecondsFromCodeBecomeTheReferenceDate) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (const Date d : {Date{std::nan("")}, Date{inf}, Date::fromUnixSeconds(-inf)}) {
    EXPECT_EQ(d, Date{0});
    EXPECT_EQ(toJson(d), Json(0.0));
  }
  Date d{12};
  // Assigning the member bypasses construction, so the rule must hold here too; a plain NaN would
  // equal nothing.
  d.secondsSinceReference = std::nan("");
  EXPECT_EQ(d, Date{0});
}

}  // namespace
}  // namespace quorvale
