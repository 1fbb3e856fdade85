#include "core/model/access_grant.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(AccessGrant, RoundTripsKeepingTheBookmarkBytes) {
  const char* text = R"({"bookmark":"AAEC/f7/","isDirectory":true,"path":"/Users/me/Photos"})";
  const auto grant = fromJson<AccessGrant>(Json::parse(text));
  ASSERT_TRUE(grant.has_value());
  EXPECT_EQ(grant->path, "/Users/me/Photos");
  EXPECT_TRUE(grant->isDirectory);
  EXPECT_EQ(grant->bookmark, (std::vector<std::uint8_t>{0x00, 0x01, 0x02, 0xFD, 0xFE, 0xFF}));
  EXPECT_EQ(toJson(*grant).dump(), text);

  const AccessGrant empty{"/a.jpg", false, {}};
  EXPECT_EQ(toJson(empty)["bookmark"], "");
  EXPECT_EQ(fromJson<AccessGrant>(toJson(empty)), empty);
}

TEST(AccessGrant, EveryKeyIsRequired) {
  for (const char* broken : {
           R"({"isDirectory":false,"bookmark":"AA=="})",
           R"({"path":"/a","bookmark":"AA=="})",
           R"({"path":"/a","isDirectory":false})",
           R"({"path":"/a","isDirectory":0,"bookmark":"AA=="})",
           R"({"path":7,"isDirectory":false,"bookmark":"AA=="})",
           R"({"path":"/a","isDirectory":false,"bookmark":[0]})",
           R"({"path":"/a","isDirectory":false,"bookmark":null})",
           R"({"path":"/a","isDirectory":false,"bookmark":"not base64!"})",
           R"({"path":"/a","isDirectory":false,"bookmark":"AA="})",
           R"(["/a",false,"AA=="])",
       }) {
    EXPECT_FALSE(fromJson<AccessGrant>(Json::parse(broken)).has_value()) << broken;
  }
}

TEST(AccessGrant, EqualityAndHashCoverAllThreeFields) {
  const AccessGrant base{"/a", false, {1, 2, 3}};
  const std::hash<AccessGrant> hash;
  EXPECT_EQ(hash(base), hash(AccessGrant(base)));
  for (const AccessGrant& other :
       {AccessGrant{"/b", false, {1, 2, 3}}, AccessGrant{"/a", true, {1, 2, 3}},
        AccessGrant{"/a", false, {1, 2, 4}}, AccessGrant{"/a", false, {1, 2}}}) {
    EXPECT_NE(other, base);
    EXPECT_NE(hash(other), hash(base));
  }
}

}  // namespace
}  // namespace quorvale
