#include "core/base/json_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvale {
namespace {

TEST(PrettyJsonText, HouseStyle) {
  const Json value =
      Json::parse(R"({"sequence":{"b":[1,2.5,"x/y"],"a":true},"assets":[],"overlay":{}})");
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

TEST(PrettyJsonText, NumbersReadBackExactlyAndNonFiniteFails) {
  for (double v : {0.1, 1.0 / 3.0, 1e-300, -978307200.25, 123456789.123456789}) {
    const auto text = prettyJsonText(Json{{"v", v}});
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Json::parse(*text)["v"].get<double>(), v);
  }
  EXPECT_FALSE(prettyJsonText(Json{{"v", std::nan("")}}).has_value());
  EXPECT_FALSE(prettyJsonText(Json::array({1.0, HUGE_VAL})).has_value());
  EXPECT_EQ(prettyJsonText(Json("\u00e9\"\\")).value(), "\"\u00e9\\\"\\\\\"");
  EXPECT_EQ(prettyJsonText(Json{{"p\xff", "/a/\xfe.jpg"}}).value(),
            "{\n  \"p\uFFFD\" : \"/a/\uFFFD.jpg\"\n}");
}

}  // namespace
}  // namespace quorvale

namespace quorvale {
namespace {

TEST(PrettyJsonText, EscapesAndLargeArraysMatchTheSequentialForm) {
  EXPECT_EQ(prettyJsonText(Json("a\"b\\c\n\x01/\u00e9\U0001F600")).value(),
            "\"a\\\"b\\\\c\\n\\u0001/\u00e9\U0001F600\"");
  // Overlong, surrogate and truncated sequences are not UTF-8.
  EXPECT_EQ(prettyJsonText(Json(std::string("\xC0\xAF|\xED\xA0\x80|\xE2\x82"))).value(),
            "\"\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD\"");
  EXPECT_EQ(prettyJsonText(Json(3.0)).value(), "3.0");
  EXPECT_EQ(prettyJsonText(Json(-0.5)).value(), "-0.5");
  EXPECT_EQ(prettyJsonText(Json(std::int64_t{-7})).value(), "-7");

  Json big = Json::array();
  for (int i = 0; i < 2000; ++i) big.push_back(Json{{"i", i}, {"v", i * 0.5}});
  const std::string text = prettyJsonText(Json{{"list", big}}).value();
  EXPECT_EQ(Json::parse(text), (Json{{"list", big}}));
  EXPECT_TRUE(text.starts_with(
      "{\n  \"list\" : [\n    {\n      \"i\" : 0,\n      \"v\" : 0.0\n    },\n    {"));
  big.push_back(Json{{"bad", std::nan("")}});
  EXPECT_FALSE(prettyJsonText(big).has_value());
}

}  // namespace
}  // namespace quorvale
