/*
 * Checks the encoder and decoder against known pairs, against each other on pseudo-random bytes,
 * and on malformed text that must give no value.
 */
#include "core/base/base64.hpp"

#include <gtest/gtest.h>

#include <random>

namespace quorvale {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(Base64, EncodesTheStandardVectors) {
  const struct {
    const char* plain;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encoded(bytesOf(c.plain)), c.encoded);
    EXPECT_EQ(base64Decoded(c.encoded), bytesOf(c.plain)) << c.encoded;
  }
  // The first three bytes split into 62, 63, 62, 63, so both symbols of the alphabet appear; the
  // lone zero byte ends in padding.
  const std::vector<std::uint8_t> high{0xFB, 0xFF, 0xBF, 0x00};
  EXPECT_EQ(base64Encoded(high), "+/+/AA==");
}

TEST(Base64, RoundTripsEveryByteAndLength) {
  std::mt19937 generator(7);
  // Lengths 0 to 69 reach all three remainders modulo 3, and the fixed seed makes a failure
  // repeatable.
  for (std::size_t length = 0; length < 70; ++length) {
    std::vector<std::uint8_t> bytes(length);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(generator());
    EXPECT_EQ(base64Decoded(base64Encoded(bytes)), bytes) << length;
  }
}

TEST(Base64, RejectsMalformedText) {
  // The first three fail on length alone; "Z===" has a valid length but just one significant
  // character.
  for (const char* bad : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm=v",
                          "Zm9v Yg==", "Zm9v\nYmFy", "Zm9-", "Zm9_", "Zm9\x80", "=Zm9"}) {
    EXPECT_FALSE(base64Decoded(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace quorvale
