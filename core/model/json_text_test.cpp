/*
 * Pins the exact text of prettyJsonText and checks that it parses back to the same values.
 */
#include "core/model/json_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvale {
namespace {

TEST(PrettyJsonText, HouseStyle) {
  const Json value = Json::parse(R"({"sequence":{"b":[1,2.5,"x/y"],"a":true},"assets":[],"overlay":{}})");
  EXPECT_EQ(prettyJsonText(value).value(),
            "{\n"
            "  \"assets\" : [],\n"
            "  \"overlay\" : {},\n"
            "  \"sequence\" : {\n"
            "    \"a\" : true,\n"
            "    \"b\" : [\n"
            "      1,\n"
            "      2.5,\n"
            "      \"x/y\"\n"
            "    ]\n"
            "  }\n"
            "}");
}

// The loop compares doubles exactly, so the shortest text written for 1.0 / 3.0 must still parse
// to the same bits.
TEST(PrettyJsonText, NumbersReadBackExactlyAndNonFiniteFails) {
  for (double v : {0.1, 1.0 / 3.0, 1e-300, -978307200.25, 123456789.123456789}) {
    const auto text = prettyJsonText(Json{{"v", v}});
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Json::parse(*text)["v"].get<double>(), v);
  }
  EXPECT_FALSE(prettyJsonText(Json{{"v", std::nan("")}}).has_value());
  // By the time the infinity is reached, 1.0 is already in the buffer; the failure discards it.
  EXPECT_FALSE(prettyJsonText(Json::array({1.0, HUGE_VAL})).has_value());
  EXPECT_EQ(prettyJsonText(Json("\u00e9\"\\")).value(), "\"\u00e9\\\"\\\\\"");
  // The bytes FF and FE never occur in UTF-8, so each becomes one U+FFFD, in a key as in a value.
  EXPECT_EQ(prettyJsonText(Json{{"p\xff", "/a/\xfe.jpg"}}).value(), "{\n  \"p\uFFFD\" : \"/a/\uFFFD.jpg\"\n}");
}

}  // namespace
}  // namespace quorvale
