#include "core/base/json_object_stream.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/base/utf8_text.hpp"

namespace quorvale {
namespace {

// Puts the object back together from what it is told, streamed arrays included, and keeps
// the order of the calls.
class Recorder : public JsonObjectVisitor {
 public:
  explicit Recorder(std::vector<std::string> streamed = {}) : streamed_(std::move(streamed)) {}

  bool streams(std::string_view key) const override {
    return std::find(streamed_.begin(), streamed_.end(), key) != streamed_.end();
  }
  bool member(std::string key, Json value, JsonValueSize size) override {
    calls.push_back("member " + key);
    sizes.push_back(size);
    object[key] = std::move(value);
    return stopAfter < 0 || static_cast<int>(calls.size()) < stopAfter;
  }
  bool arrayBegins(std::string_view key) override {
    calls.push_back("array " + std::string(key));
    object[std::string(key)] = Json::array();
    return true;
  }
  bool element(std::string_view key, Json value, JsonValueSize size) override {
    calls.push_back("element " + std::string(key));
    sizes.push_back(size);
    object[std::string(key)].push_back(std::move(value));
    return stopAfter < 0 || static_cast<int>(calls.size()) < stopAfter;
  }
  bool damagedElement(std::string_view key) override {
    calls.push_back("damaged " + std::string(key));
    return true;
  }

  Json object = Json::object();
  std::vector<std::string> calls;
  std::vector<JsonValueSize> sizes;
  int stopAfter = -1;

 private:
  std::vector<std::string> streamed_;
};

// The text handed over at most `piece` bytes at a time, so that pieces end inside strings,
// escapes and UTF-8 sequences.
JsonTextSource inPieces(const std::string& text, std::size_t piece) {
  return [&text, piece, offset = std::size_t{0}](
             char* into, std::size_t room) mutable -> std::expected<std::size_t, std::error_code> {
    const std::size_t n = std::min({room, piece, text.size() - offset});
    std::memcpy(into, text.data() + offset, n);
    offset += n;
    return n;
  };
}

constexpr std::size_t pieceSizes[] = {1, 2, 3, 5, 4096};

TEST(JsonObjectStream, ReadsWhatTheReferenceParserReads) {
  std::string hugeElement = R"({"list":[0)";
  for (int i = 1; i < 40'000; ++i) hugeElement += "," + std::to_string(i);
  hugeElement += "]}";
  const std::string texts[] = {
      R"({})",
      R"( { "a" : 1 , "b" : [ ] } )",
      R"({"sequence":{"name":"x\/y \"q\" \\ \u00e9 \ud83d\ude00","n":-0.5e3},"clips":[{"a":1},{"b":[1,[2,{}]]}],"z":null})",
      // The last of repeated keys wins, at the top level and inside; a streamed key again
      // replaces its elements, also with a value that is no array.
      R"({"a":1,"a":{"x":1,"x":2},"clips":[1,2],"clips":[3],"grants":[1],"grants":5})",
      // Numbers beyond 64 bits read as fractions, as the reference parser reads them.
      R"({"big":123456789012345678901234567890,"u":18446744073709551615,"f":1E300})",
      R"({"deep":)" + std::string(5000, '[') + "1" + std::string(5000, ']') + "}",
      R"({"clips":[],"t":true,"f":false,"e":"","ctl":"\t\n\u0000"})",
      // A streamed key written with an escape, and elements of every kind, one of them far
      // longer than the others.
      R"({"cl\u0069ps":[1,{"x":[]}],"clips":[ "s" , 1.5 , [ 1 , 2 ] , null , true , { } ]})",
      R"({"clips":[{"a":1},)" + hugeElement + R"(,{"b":2}],"grants":[)" + hugeElement + "]}",
      "\xEF\xBB\xBF{\"clips\":[1]}",
  };
  for (const std::string& text : texts) {
    const Json expected = Json::parse(text);
    for (const std::size_t piece : pieceSizes) {
      SCOPED_TRACE(text + " in pieces of " + std::to_string(piece));
      Recorder recorder({"clips", "grants"});
      const auto report = readJsonObject(inPieces(text, piece), recorder);
      ASSERT_TRUE(report.has_value());
      EXPECT_EQ(*report, JsonStreamReport{});
      EXPECT_EQ(recorder.object, expected);
    }
  }
}

TEST(JsonObjectStream, HandsOverStreamedElementsOneByOneAndOtherMembersWhole) {
  Recorder recorder({"clips"});
  const std::string text = R"({"clips":[{"id":"ab"},7],"other":[1,2],"clips":{}})";
  ASSERT_TRUE(readJsonObject(jsonTextSource(text), recorder).has_value());
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"array clips", "element clips", "element clips",
                                      "member other", "member clips"}));
  // An object with one text of 2 bytes under a key of 2; a number; an array of two.
  EXPECT_EQ(recorder.sizes,
            (std::vector<JsonValueSize>{{2, 2, 2}, {1, 0, 0}, {3, 0, 0}, {1, 0, 0}}));
}

TEST(JsonObjectStream, TextsThatAreNoObjectFail) {
  using namespace std::string_literals;
  const std::string texts[] = {
      "", "   ", "[]", R"("text")", "1", "null", "{", R"({"a":1,})", "{\"a\":\"unended}",
      R"({'a':1})", R"({"a":1 2})", R"({"clips":[1 2]})", R"({"clips":[,1]})", R"({"clips":[1,]})",
      R"({"clips":[{"a":1}}]})", R"({"clips":[{"a":[1}]]})", R"({"clips":[{"a":1}}],"b":1})",
      R"({"clips":[tru]})", R"({"clips":[1] "b":2})", R"({"clips":[[1]})",
      // The parser takes a byte order mark only as the text's first
      // bytes, and reads a zero byte as the end of the text.
      "{\"clips\":[\xEF\xBB\xBF"
      "7]}",
      "{\"a\":\xEF\xBB\xBF"
      "1}",
      " \xEF\xBB\xBF{}", "{\"a\":1\0}"s, "{\"clips\":[1]\0}"s};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Recorder recorder({"clips"});
    const auto read = readJsonObject(jsonTextSource(text), recorder);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, JsonStreamError::Kind::notAnObject);
  }
}

TEST(JsonObjectStream, BytesThatArentUtf8ReadAsTheRepairedText) {
  const std::string texts[] = {
      std::string("{\"name\":\"caf\xE9\",\"k\xFF\":\"\xC0\xAF|\xED\xA0\x80|\xE2\x82\"}"),
      std::string("{\"a\":\"\xF0\x9F\x98\x80\xF0\x9F\x98\",\"b\":\"\xE2\x82\xAC\x80\"}"),
  };
  for (const std::string& text : texts) {
    const std::optional<RepairedUtf8> repaired = repairedUtf8(text);
    ASSERT_TRUE(repaired.has_value());
    for (const std::size_t piece : pieceSizes) {
      SCOPED_TRACE(piece);
      Recorder recorder;
      const auto report = readJsonObject(inPieces(text, piece), recorder);
      ASSERT_TRUE(report.has_value());
      EXPECT_EQ(report->replacedInvalidText, repaired->replaced);
      EXPECT_EQ(recorder.object, Json::parse(repaired->text));
    }
  }
}

TEST(JsonObjectStream, TextAndValuesBeyondTheLimitsReadAsNull) {
  const JsonStreamLimits limits{.longestText = 8, .longestNumber = 12, .largestValue = 400};
  const std::string wide(9, 'w');
  std::string manyOnes = "1";
  for (int i = 0; i < 99; ++i) manyOnes += ",1";
  struct Case {
    std::string text;
    Json expected;
    std::int64_t dropped;
  };
  const Case cases[] = {
      {R"({"a":"12345678","b":")" + wide + R"(","c":1})",
       {{"a", "12345678"}, {"b", nullptr}, {"c", 1}},
       1},
      // Escapes count as written; the text of a cut string is skipped to its real end.
      {R"({"a":"\"\"\"\"\\","b":2})", {{"a", nullptr}, {"b", 2}}, 1},
      {R"({"a":["1234567\\\"\"", 3],"b":2})", {{"a", {nullptr, 3}}, {"b", 2}}, 1},
      // A key too long reads as the empty key.
      {R"({")" + wide + R"(":1,"n":{")" + wide + R"(":2}})", {{"", 1}, {"n", {{"", 2}}}}, 2},
      // A value larger than the limit, here an array of many numbers, is dropped whole.
      {R"({"big":[)" + manyOnes + R"(],"after":[1,[2]]})",
       {{"big", nullptr}, {"after", {1, {2}}}},
       1},
      {R"({"n":123456789012})", {{"n", 123456789012}}, 0},
      // The same inside the elements of a streamed array.
      {R"({"clips":[{"t":")" + wide + R"(","u":"ok"},")" + wide + R"(",{")" + wide + R"(":[1]}]})",
       {{"clips", {{{"t", nullptr}, {"u", "ok"}}, nullptr, {{"", {1}}}}}},
       3},
      {R"({"clips":[[)" + manyOnes + R"(],2]})", {{"clips", {nullptr, 2}}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
      Recorder recorder({"clips"});
      const auto report = readJsonObject(inPieces(c.text, piece), recorder, limits);
      ASSERT_TRUE(report.has_value());
      EXPECT_EQ(report->droppedValues, c.dropped);
      EXPECT_EQ(recorder.object, c.expected);
    }
  }
  Recorder recorder;
  const auto overlong = readJsonObject(jsonTextSource(R"({"n":1234567890123})"), recorder, limits);
  ASSERT_FALSE(overlong.has_value());
  EXPECT_EQ(overlong.error().kind, JsonStreamError::Kind::notAnObject);
}

// A zero byte is what a damaged disk leaves (a zeroed block). In an element of a streamed list
// it costs that element, which is handed over as damaged, and not the file.
TEST(JsonObjectStream, AZeroByteInAStreamedElementCostsOnlyThatElement) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    std::vector<std::string> calls;
    Json expected;
  } cases[] = {
      {"{\"clips\":[7\0zz]}"s, {"array clips", "damaged clips"}, {{"clips", Json::array()}}},
      // In place of the comma between two elements: both are the one element lost.
      {"{\"clips\":[{\"a\":1}\0{\"b\":2},{\"c\":3}],\"n\":1}"s,
       {"array clips", "damaged clips", "element clips", "member n"},
       {{"clips", {{{"c", 3}}}}, {"n", 1}}},
      {"{\"clips\":[1,{\"t\":\"a\0b\"}]}"s,
       {"array clips", "element clips", "damaged clips"},
       {{"clips", {1}}}},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : pieceSizes) {
      SCOPED_TRACE(piece);
      Recorder recorder({"clips"});
      const auto report = readJsonObject(inPieces(c.text, piece), recorder);
      ASSERT_TRUE(report.has_value());
      EXPECT_EQ(report->damagedElements, 1);
      EXPECT_EQ(recorder.calls, c.calls);
      EXPECT_EQ(recorder.object, c.expected);
    }
  }
}

// A complete object followed by more than whitespace reads as the object, and says something
// followed it; what follows is read only up to its first byte, however much of it there is.
TEST(JsonObjectStream, WhatFollowsTheTopLevelObjectIsLeftUnreadAndSaid) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    bool followed;
  } cases[] = {
      {R"({"a":1,"clips":[2]})", false},          {"{\"a\":1,\"clips\":[2]} \n\t\r "s, false},
      {R"({"a":1,"clips":[2]}}}}garbage)", true}, {R"({"a":1,"clips":[2]} {})", true},
      {"{\"a\":1,\"clips\":[2]}\0\0\0"s, true},   {"{\"a\":1,\"clips\":[2]}\n\xFF"s, true},
  };
  const Json expected = {{"a", 1}, {"clips", {2}}};
  for (const auto& c : cases) {
    for (const std::size_t piece : pieceSizes) {
      SCOPED_TRACE(c.text + " in pieces of " + std::to_string(piece));
      Recorder recorder({"clips"});
      const auto report = readJsonObject(inPieces(c.text, piece), recorder);
      ASSERT_TRUE(report.has_value());
      EXPECT_EQ(report->ignoredTrailingText, c.followed);
      EXPECT_EQ(report->replacedInvalidText, 0);
      EXPECT_EQ(recorder.object, expected);
    }
  }

  // Zero bytes without end after the object.
  const JsonTextSource endless =
      [start = std::string_view(R"({"a":1,"clips":[2]})")](
          char* into, std::size_t room) mutable -> std::expected<std::size_t, std::error_code> {
    const std::size_t n = std::min(room, start.size());
    std::memcpy(into, start.data(), n);
    start.remove_prefix(n);
    std::memset(into + n, 0, room - n);
    return room;
  };
  Recorder recorder({"clips"});
  const auto report = readJsonObject(endless, recorder);
  ASSERT_TRUE(report.has_value());
  EXPECT_TRUE(report->ignoredTrailingText);
  EXPECT_EQ(recorder.object, expected);
}

// The size of an element is measured without a call per level of its nesting: here on a
// thread whose stack holds far fewer levels than the element has.
TEST(JsonObjectStream, AnElementNestedDeeperThanTheStackHoldsIsMeasured) {
  constexpr int depth = 30'000;
  const std::string text =
      R"({"clips":[)" + std::string(depth, '[') + std::string(depth, ']') + "]}";
  std::optional<JsonValueSize> measured;
  const auto read = [&] {
    Recorder recorder({"clips"});
    if (readJsonObject(jsonTextSource(text), recorder) && recorder.sizes.size() == 1)
      measured = recorder.sizes[0];
    // The tree goes without recursion too; only comparing it would recurse.
  };
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{512} << 10), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* job) -> void* {
                  (*static_cast<decltype(read)*>(job))();
                  return nullptr;
                },
                const_cast<void*>(static_cast<const void*>(&read))),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  ASSERT_TRUE(measured.has_value());
  EXPECT_EQ(*measured, (JsonValueSize{depth, 0, 0}));
}

TEST(JsonObjectStream, ATopLevelTextOfAnySizeIsNoObjectAndIsNeverHeld) {
  const JsonStreamLimits limits{.longestText = 16};
  const std::string text = "\"" + std::string(1 << 20, 'x') + "\"";
  Recorder recorder;
  const auto read = readJsonObject(jsonTextSource(text), recorder, limits);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind, JsonStreamError::Kind::notAnObject);
}

TEST(JsonObjectStream, AVisitorThatAnswersFalseAndASourceThatFailsEndTheReading) {
  Recorder recorder({"clips"});
  recorder.stopAfter = 2;
  const auto stopped = readJsonObject(jsonTextSource(R"({"clips":[1,2,3],"b":1})"), recorder);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().kind, JsonStreamError::Kind::stopped);
  EXPECT_EQ(recorder.calls.size(), 2u);

  const JsonTextSource failing =
      [calls = 0](char* into, std::size_t) mutable -> std::expected<std::size_t, std::error_code> {
    if (calls++ > 0) return std::unexpected(std::make_error_code(std::errc::io_error));
    std::memcpy(into, "{\"a\":", 5);
    return 5;
  };
  Recorder other;
  const auto failed = readJsonObject(failing, other);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), (JsonStreamError{JsonStreamError::Kind::readFailed,
                                             std::make_error_code(std::errc::io_error)}));
}

}  // namespace
}  // namespace quorvale

namespace quorvale {
namespace {

// Texts a byte or two away from a valid one read exactly as the reference parser reads them:
// refused when it refuses them, the same object when it takes them, streamed lists included.
// Zero bytes and byte order marks are among the damage; the only texts read otherwise are the
// repairs the reading says it made: bytes that aren't UTF-8 read as U+FFFD, an element with a
// zero byte in it (which the parser takes for the end of the text) is handed over as damaged,
// and what follows a complete object is left unread.
TEST(JsonObjectStream, DamagedTextsReadAsTheReferenceParserReadsThem) {
  const std::string valid = R"({
    "clips" : [ {"id":"a\"b","n":[1,2.5e3,{"x":null}]}, "s", -7, true, [ ], { } ],
    "name" : "caf\u00e9 \ud83d\ude00", "grants" : [[1,[2]],{"k":{"k":"v"}}],
    "z" : {"deep":[[[{"a":false}]]]}, "clips" : [ 1 , 2 ]
  })";
  const std::string significant("{}[],:\"\\ 0-.etrufnl\n\0", 21);
  const std::string byteOrderMark = "\xEF\xBB\xBF";
  // The reference parser's reading of the text's first value, whatever follows it.
  const auto leadingValue = [](const std::string& text) {
    Json value;
    nlohmann::detail::json_sax_dom_parser<Json> builder(value, /*allow_exceptions=*/false);
    const bool parsed =
        Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, /*strict=*/false);
    return parsed && value.is_object() ? std::optional<Json>(std::move(value)) : std::nullopt;
  };
  std::mt19937_64 rng(54);
  int taken = 0;
  int repaired = 0;
  for (int round = 0; round < 6000; ++round) {
    std::string text = valid;
    for (int edits = 1 + static_cast<int>(rng() % 2); edits > 0; --edits) {
      const std::size_t at = rng() % text.size();
      const std::size_t pick = rng() % (significant.size() + 1);
      const std::string c =
          pick == significant.size() ? byteOrderMark : std::string(1, significant[pick]);
      switch (rng() % 3) {
        case 0:
          text.erase(at, 1);
          break;
        case 1:
          text.insert(at, c);
          break;
        default:
          text.replace(at, 1, c);
          break;
      }
    }
    SCOPED_TRACE(text);
    // A byte order mark cut short is no UTF-8: the reference parser is given the repaired text.
    const std::optional<RepairedUtf8> repairedText = repairedUtf8(text);
    const std::string& given = repairedText ? repairedText->text : text;
    const Json reference = Json::parse(given, nullptr, /*allow_exceptions=*/false);
    const bool isObject = !reference.is_discarded() && reference.is_object();
    const std::optional<Json> leading = leadingValue(given);
    for (const std::size_t piece : {std::size_t{3}, std::size_t{4096}}) {
      Recorder recorder({"clips", "grants"});
      const auto read = readJsonObject(inPieces(text, piece), recorder);
      if (!read) {
        EXPECT_FALSE(leading.has_value());
      } else if (read->damagedElements > 0) {
        EXPECT_FALSE(isObject);
        EXPECT_NE(text.find('\0'), std::string::npos);
      } else if (read->ignoredTrailingText) {
        ASSERT_TRUE(leading.has_value());
        EXPECT_EQ(recorder.object, *leading);
      } else {
        ASSERT_TRUE(isObject);
        EXPECT_EQ(recorder.object, reference);
      }
      if (isObject) {
        EXPECT_TRUE(read.has_value());
      }
    }
    taken += isObject ? 1 : 0;
    repaired += !isObject && leading ? 1 : 0;
  }
  EXPECT_GT(taken, 100);    // the damage left enough texts that still read
  EXPECT_GT(repaired, 10);  // and enough that the reference parser takes only in part
}

}  // namespace
}  // namespace quorvale
