/*
 * Tests the three ways a value gets into a media asset: the constructor, assignment to a member
 * and JSON. Each must leave sizes at 0 or more, and only a missing or unreadable path may make
 * decoding fail. The later tests check the round trip, that equality and hash notice every field,
 * and that dates which are not finite can still be written.
 */
#include "core/model/media_asset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace media_asset_test {

// Shared by the assets below so that two built alike compare equal; a random id would make them
// differ.
const Uuid fixedId = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// Sets every optional field, so encoding has each key to write and the tests below can clear one
// field at a time. The half second in dateTaken shows whether fractions survive the round trip.
MediaAsset fullAsset() {
  return MediaAsset(fixedId, "/Photos/Trip/IMG_0001.JPG", "Trip/IMG_0001.JPG", "IMG_0001.JPG", 4032,
                    3024, 2'500'000, Date{700000000.5}, Date{700000100}, Date{710000000},
                    "public.jpeg");
}

// Json::parse throws on text that is not JSON, so a result without a value comes from the codec
// and not from the parser.
Decoded<MediaAsset> decode(const char* text) {
  return fromJson<MediaAsset>(Json::parse(text));
}

TEST(MediaAsset, ConstructorTakesTheFileNameFromThePathAndRaisesSizes) {
  // The trailing slash is passed over when the name is taken: "/Photos/Day 1/" gives "Day 1", not
  // an empty name.
  const MediaAsset a(fixedId, "/Photos/Day 1/", std::nullopt, std::nullopt, -5, 10, -1,
                     std::nullopt, std::nullopt, Date{0}, std::nullopt);
  EXPECT_EQ(a.fileName, "Day 1");
  EXPECT_EQ(a.pixelWidth, 0);
  EXPECT_EQ(a.pixelHeight, 10);
  EXPECT_EQ(a.fileSize, 0);
  EXPECT_EQ(a.pixelSize(), (PixelSize{0, 10}));
  EXPECT_EQ(a.url(), std::filesystem::path("/Photos/Day 1/"));

  // A name that is given is kept, also an empty one.
  const MediaAsset named(fixedId, "/Photos/a.jpg", std::nullopt, "", 1, 1, 1, std::nullopt,
                         std::nullopt, Date{0}, std::nullopt);
  EXPECT_EQ(named.fileName, "");

  // The limits belong to the member types, so they also hold for assignments made after
  // construction.
  MediaAsset changed = fullAsset();
  changed.pixelWidth = -40;
  changed.fileSize = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(changed.pixelWidth, 0);
  EXPECT_EQ(changed.fileSize, 0);
}

TEST(MediaAsset, ReadsAnObjectWithOnlyAPath) {
  const char* text = R"({"path":"/Photos/IMG_0001.JPG"})";
  const auto a = decode(text);
  ASSERT_TRUE(a.has_value());
  EXPECT_FALSE(a->id.isNil());
  EXPECT_EQ(a->path, "/Photos/IMG_0001.JPG");
  EXPECT_EQ(a->fileName, "IMG_0001.JPG");
  EXPECT_EQ(a->pixelSize(), (PixelSize{0, 0}));
  EXPECT_EQ(a->fileSize, 0);
  EXPECT_EQ(a->dateAdded.unixSeconds(), 0.0);
  EXPECT_FALSE(a->relativePath || a->dateTaken || a->dateModified || a->typeIdentifier);
  // Decoding again draws a new random id, as the text has none to keep.
  EXPECT_NE(decode(text)->id, a->id);
}

// Each bad value costs only its own field. A size of 12.5 is not cut to 12 but counts as
// unreadable and becomes 0, while -5 is readable and is raised to 0.
TEST(MediaAsset, MalformedKeysTakeTheirDefaults) {
  const auto a = decode(R"({"path":"/p/x.png","id":"not-a-uuid","pixelWidth":-5,
      "pixelHeight":12.5,"fileSize":"big","fileName":"","dateTaken":"yesterday",
      "dateModified":"2024-05-01T10:20:30Z","dateAdded":true,"relativePath":7,
      "typeIdentifier":null})");
  ASSERT_TRUE(a.has_value());
  EXPECT_FALSE(a->id.isNil());
  EXPECT_EQ(a->fileName, "");  // present, so used although empty
  EXPECT_EQ(a->pixelWidth, 0);
  EXPECT_EQ(a->pixelHeight, 0);
  EXPECT_EQ(a->fileSize, 0);
  EXPECT_FALSE(a->dateTaken.has_value());
  ASSERT_TRUE(a->dateModified.has_value());
  // The date in ISO text is accepted: 19844 days of 86400 seconds up to 1 May 2024, plus 37230
  // seconds for 10:20:30, make 1714558830.
  EXPECT_EQ(a->dateModified->unixSeconds(), 1714558830.0);
  EXPECT_EQ(a->dateAdded, Date::fromUnixSeconds(0));
  EXPECT_FALSE(a->relativePath.has_value());
  EXPECT_FALSE(a->typeIdentifier.has_value());

  // A file name of the wrong type counts as missing, so the name comes from the path, unlike the
  // empty string above.
  const auto numericId = decode(R"({"path":"/p/x.png","id":42,"fileName":3})");
  ASSERT_TRUE(numericId.has_value());
  EXPECT_FALSE(numericId->id.isNil());
  EXPECT_EQ(numericId->fileName, "x.png");
}

// The third case has a usable fileName, which does not make up for the path. The last two hold a
// path but are not objects.
TEST(MediaAsset, WithoutAReadablePathTheAssetFails) {
  for (const char* broken : {R"({})", R"({"path":null})", R"({"path":5,"fileName":"a.jpg"})",
                             R"(["/p/a.jpg"])", R"("/p/a.jpg")"}) {
    EXPECT_FALSE(decode(broken).has_value()) << broken;
  }
}

TEST(MediaAsset, WritesOptionalKeysOnlyWhenPresentAndRoundTrips) {
  const MediaAsset full = fullAsset();
  const Json json = toJson(full);
  EXPECT_EQ(json["id"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(json["dateTaken"], 700000000.5);
  EXPECT_EQ(fromJson<MediaAsset>(json), full);

  // No file name is given here, yet the key is expected below, because the constructor has already
  // filled in "a.jpg".
  MediaAsset bare(fixedId, "/p/a.jpg", std::nullopt, std::nullopt, 1, 2, 3, std::nullopt,
                  std::nullopt, Date{5}, std::nullopt);
  const Json bareJson = toJson(bare);
  for (const char* key : {"relativePath", "dateTaken", "dateModified", "typeIdentifier"})
    EXPECT_FALSE(bareJson.contains(key)) << key;
  for (const char* key :
       {"id", "path", "fileName", "pixelWidth", "pixelHeight", "fileSize", "dateAdded"})
    EXPECT_TRUE(bareJson.contains(key)) << key;
  // Goes through text rather than the Json value, so the printing and parsing of numbers is
  // covered too.
  EXPECT_EQ(fromJson<MediaAsset>(Json::parse(bareJson.dump())), bare);
}

TEST(MediaAsset, EqualityAndHashCoverEveryField) {
  const MediaAsset base = fullAsset();
  const std::hash<MediaAsset> hash;
  EXPECT_EQ(base, fullAsset());
  EXPECT_EQ(hash(base), hash(fullAsset()));

  // Each copy differs from the base in one field, so the index printed on failure points to the
  // field that equality or the hash left out. A new field needs one more entry here.
  std::vector<MediaAsset> variants(11, base);
  variants[0].id = Uuid::random();
  variants[1].path = "/other";
  variants[2].relativePath.reset();
  variants[3].fileName = "other";
  variants[4].pixelWidth = 1;
  variants[5].pixelHeight = 1;
  variants[6].fileSize = 1;
  variants[7].dateTaken.reset();
  variants[8].dateModified.reset();
  variants[9].dateAdded = Date{1};
  variants[10].typeIdentifier = "public.png";
  for (std::size_t i = 0; i < variants.size(); ++i) {
    EXPECT_NE(variants[i], base) << i;
    EXPECT_NE(hash(variants[i]), hash(base)) << i;
  }
}

TEST(MediaAsset, DatesFromCodeAlwaysStayWritable) {
  MediaAsset a = fullAsset();
  a.dateAdded = Date{std::nan("")};
  a.dateTaken = Date::fromUnixSeconds(std::numeric_limits<double>::infinity());
  a.dateModified = Date{0};
  // Writes the member directly, so a check made only when a Date is constructed would not catch
  // this infinity.
  a.dateModified->secondsSinceReference = -std::numeric_limits<double>::infinity();
  const std::string text = toJson(a).dump();
  // The JSON library prints a number that is not finite as null, so finding that word means one
  // got through.
  EXPECT_EQ(text.find("null"), std::string::npos) << text;
  EXPECT_EQ(fromJson<MediaAsset>(Json::parse(text)), a);
  // NaN is unequal to itself, so this fails if the date kept one.
  EXPECT_EQ(a, a);
}

}  // namespace media_asset_test
}  // namespace quorvale
