/*
 * Runs each text through parseJsonDocument and through the reference parser and expects the same
 * outcome from both. Accepted texts must give equal trees, and bad ones must be refused by both.
 */
#include "core/base/json_document.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvale {
namespace {

// The fast path and the reference parser must agree on every text, including the ones only
// the reference parser takes.
TEST(JsonDocument, AgreesWithTheReferenceParser) {
  // 3000 elements are well past the threshold of 512, so this array is converted in parallel.
  std::string bigArray = "[";
  for (int i = 0; i < 3000; ++i)
    bigArray += (i ? "," : "") + std::string(R"({"i":)") + std::to_string(i) +
                R"(,"s":"\u00e9/x","f":1.5e-3,"n":null,"b":[true,false]})";
  bigArray += "]";
  // 2000 levels exceed simdjson's default depth limit of 1024, which forces the second parse.
  std::string deep(2000, '[');
  deep += std::string(2000, ']');
  for (const std::string& text :
       {std::string(R"({"a":1,"b":-2,"c":18446744073709551615,"d":1.0,"e":"x\"y","f":{}})"),
        std::string(R"({"big":123456789012345678901234567890,"tiny":1e-400})"),
        std::string(R"({"k":1,"k":2})"), std::string("  [1, 2.5, \"three\"]  "), bigArray, deep,
        std::string("\"\\ud83d\\ude00\""), std::string("-0"), std::string("1e308")}) {
    SCOPED_TRACE(text.substr(0, 60));
    const auto ours = parseJsonDocument(text);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(*ours, Json::parse(text));
  }
  for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "nul", "\"\xff\"", "{} {}", "01"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseJsonDocument(bad).has_value());
    EXPECT_TRUE(Json::parse(bad, nullptr, false).is_discarded());
  }
}

}  // namespace
}  // namespace quorvale
