/*
 * Pins the exact text of the pretty JSON writer, both as one string and as pieces handed to a
 * sink. Literal texts fix the layout, escapes and number forms, and parsing the output back checks
 * that values survive. The streamed writer is compared with prettyJsonText on the same data, so
 * the two must change together. Array sizes are picked around the writer's thresholds, 512
 * elements for parallel writing and 4096 for a streamed batch.
 */
#include "core/base/json_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace quorvale {
namespace {

// The input keys are out of order on purpose, and the empty array and object must stay on one
// line.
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
  // 0.1 and 1.0 / 3.0 have no exact binary form, so they come back equal only if enough digits are
  // written; 1e-300 covers the exponent form.
  for (double v : {0.1, 1.0 / 3.0, 1e-300, -978307200.25, 123456789.123456789}) {
    const auto text = prettyJsonText(Json{{"v", v}});
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Json::parse(*text)["v"].get<double>(), v);
  }
  // A failure deep in the tree passes up through each write call, and the text gathered so far is
  // dropped.
  EXPECT_FALSE(prettyJsonText(Json{{"v", std::nan("")}}).has_value());
  EXPECT_FALSE(prettyJsonText(Json::array({1.0, HUGE_VAL})).has_value());
  EXPECT_EQ(prettyJsonText(Json("\u00e9\"\\")).value(), "\"\u00e9\\\"\\\\\"");
  // Keys go through the same string writer as values, so a bad byte is replaced in either place.
  EXPECT_EQ(prettyJsonText(Json{{"p\xff", "/a/\xfe.jpg"}}).value(),
            "{\n  \"p\uFFFD\" : \"/a/\uFFFD.jpg\"\n}");
}

}  // namespace
}  // namespace quorvale

namespace quorvale {
namespace {

// For a byte that starts no valid sequence, writeString emits one U+FFFD and moves on by one byte,
// so the three bytes ED A0 80 give three marks.
TEST(PrettyJsonText, EscapesAndLargeArraysMatchTheSequentialForm) {
  EXPECT_EQ(prettyJsonText(Json("a\"b\\c\n\x01/\u00e9\U0001F600")).value(),
            "\"a\\\"b\\\\c\\n\\u0001/\u00e9\U0001F600\"");
  // Overlong, surrogate and truncated sequences are not UTF-8.
  EXPECT_EQ(prettyJsonText(Json(std::string("\xC0\xAF|\xED\xA0\x80|\xE2\x82"))).value(),
            "\"\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD\"");
  // The shortest digits are just "3"; the added ".0" keeps the value a fraction when read back.
  EXPECT_EQ(prettyJsonText(Json(3.0)).value(), "3.0");
  EXPECT_EQ(prettyJsonText(Json(-0.5)).value(), "-0.5");
  EXPECT_EQ(prettyJsonText(Json(std::int64_t{-7})).value(), "-7");

  // With 2000 elements the array takes the parallel path, and the differing i values would reveal
  // texts joined out of order.
  Json big = Json::array();
  for (int i = 0; i < 2000; ++i) big.push_back(Json{{"i", i}, {"v", i * 0.5}});
  const std::string text = prettyJsonText(Json{{"list", big}}).value();
  EXPECT_EQ(Json::parse(text), (Json{{"list", big}}));
  // Json equality treats 0 and 0.0 as equal, so only this literal check pins the ".0".
  EXPECT_TRUE(text.starts_with(
      "{\n  \"list\" : [\n    {\n      \"i\" : 0,\n      \"v\" : 0.0\n    },\n    {"));
  big.push_back(Json{{"bad", std::nan("")}});
  EXPECT_FALSE(prettyJsonText(big).has_value());
}

}  // namespace
}  // namespace quorvale

namespace quorvale {
namespace {

// The streamed form of an object is the text of the whole object, whatever its arrays hold and
// however many batches they take, and it comes in pieces, never as one text.
TEST(PrettyJsonText, StreamedArraysWriteTheTextOfTheWholeObjectInPieces) {
  // Worker threads call this at the same time, so it must not touch shared mutable state.
  const auto element = [](std::size_t i) {
    return Json{{"i", i},
                {"path", "/photos/" + std::to_string(i) + ".jpg"},
                {"v", static_cast<double>(i) * 0.25}};
  };
  // 4096 fills one batch exactly, 4097 leaves a second batch of one element, and 60,000 takes 15
  // batches.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096},
                                 std::size_t{4097}, std::size_t{60'000}}) {
    SCOPED_TRACE(size);
    // "list" is present here and must be replaced, while "a" exists only as a stream and must sort
    // ahead of "b".
    const Json rest = {{"b", {{"x", 1}}}, {"z", "end"}, {"list", "replaced by the stream"}};
    const std::map<std::string, StreamedJsonArray, std::less<>> streamed = {
        {"list", {size, element}}, {"a", {size / 2, element}}};
    std::vector<std::string> pieces;
    const auto written = writePrettyJsonObject(rest, streamed, [&](std::string_view piece) {
      // The piece has to be copied, because the writer clears its buffer as soon as the sink
      // returns.
      pieces.emplace_back(piece);
      return true;
    });
    ASSERT_TRUE(written.has_value());

    Json whole = rest;
    whole["list"] = Json::array();
    whole["a"] = Json::array();
    for (std::size_t i = 0; i < size; ++i) whole["list"].push_back(element(i));
    for (std::size_t i = 0; i < size / 2; ++i) whole["a"].push_back(element(i));
    std::string joined;
    std::size_t largest = 0;
    for (const std::string& piece : pieces) {
      joined += piece;
      largest = std::max(largest, piece.size());
    }
    EXPECT_EQ(joined, prettyJsonText(whole).value());
    // Text is handed on between batches, so a piece can pass 1 MiB by up to one batch, here about
    // 4096 times 90 bytes.
    EXPECT_LT(largest, std::size_t{3} << 20);
    if (joined.size() > (std::size_t{4} << 20)) {
      EXPECT_GT(pieces.size(), 2u);
    }
  }
  // With no keys the text is far below a piece, so it arrives only through the final hand-on.
  std::vector<std::string> none;
  ASSERT_TRUE(writePrettyJsonObject(Json::object(), {}, [&](std::string_view piece) {
                none.emplace_back(piece);
                return true;
              }).has_value());
  EXPECT_EQ(none, std::vector<std::string>{"{}"});
}

TEST(PrettyJsonText, AStreamedWriteStopsAtTheFirstFailure) {
  const std::map<std::string, StreamedJsonArray, std::less<>> big = {
      {"list", {50'000, [](std::size_t i) {
                  return Json{{"text", std::string(64, 'a')}, {"i", i}};
                }}}};
  // An element takes about 113 bytes, so the first piece is ready after three batches; a single
  // call shows that the refusal ends the writing there.
  int calls = 0;
  const auto refused = writePrettyJsonObject(Json::object(), big, [&](std::string_view) {
    ++calls;
    return false;
  });
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), JsonWriteError::sinkFailed);
  EXPECT_EQ(calls, 1);

  // Element 8000 lies in the second batch, 4096 to 8191, so the error must also be caught after a
  // batch has succeeded.
  const std::map<std::string, StreamedJsonArray, std::less<>> broken = {
      {"list", {9000, [](std::size_t i) { return Json(i == 8000 ? std::nan("") : 1.0); }}}};
  const auto nonFinite =
      writePrettyJsonObject(Json::object(), broken, [](std::string_view) { return true; });
  ASSERT_FALSE(nonFinite.has_value());
  EXPECT_EQ(nonFinite.error(), JsonWriteError::nonFiniteNumber);
}

}  // namespace
}  // namespace quorvale
