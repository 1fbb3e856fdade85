/*
 * Tests the sort keys from the bottom up: their stored names and titles, the date and asset
 * comparisons, then whole sorts of assets and clips. Tables of small hand-made photos pin down
 * each tie-break, and a seeded random collection checks that the order is total. Two kinds of
 * missing data behave differently: undated photos move to the front when descending, while clips
 * without an asset stay at the end.
 */
#include "core/timeline/sort_key.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quorvale {
namespace {

// Builds an asset with just the fields the comparisons read. The id is random, so two photos built
// from one path compare equal yet can be told apart.
MediaAsset photo(const std::string& path, std::int64_t size = 0,
                 std::optional<double> taken = std::nullopt,
                 std::optional<double> modified = std::nullopt) {
  MediaAsset asset;
  asset.id = Uuid::random();
  asset.path = path;
  // The name is what follows the last slash: "/p/IMG_2.jpg" gives "IMG_2.jpg". Without a slash,
  // rfind returns npos, adding 1 wraps to 0, and the whole path is the name.
  asset.fileName = path.substr(path.rfind('/') + 1);
  asset.fileSize = size;
  if (taken) asset.dateTaken = Date{*taken};
  if (modified) asset.dateModified = Date{*modified};
  return asset;
}

// Reduces a sorted list to its paths, so results can be compared without the random ids.
std::vector<std::string> paths(const std::vector<MediaAsset>& assets) {
  std::vector<std::string> out;
  for (const MediaAsset& asset : assets) out.push_back(asset.path);
  return out;
}

TEST(SortKey, CasesTitlesAndStoredTexts) {
  constexpr auto cases = allCases<SortKey>();
  // The loop below indexes expected by the position of the case, so the counts must agree before
  // it runs, and a new key needs its row at the same position.
  ASSERT_EQ(cases.size(), 4u);
  const std::vector<std::pair<std::string_view, std::string_view>> expected = {
      {"name", "Name"},
      {"dateTaken", "Date Taken"},
      {"dateModified", "Date Modified"},
      {"fileSize", "File Size"}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(rawValue(cases[i]), expected[i].first);
    EXPECT_EQ(title(cases[i]), expected[i].second);
    EXPECT_EQ(caseNamed<SortKey>(expected[i].first), cases[i]);
  }
  // Exact names only; the lenient reading falls back to sorting by name.
  EXPECT_EQ(caseNamed<SortKey>("Name"), std::nullopt);
  EXPECT_EQ(caseNamed<SortKey>(""), std::nullopt);
  // "Date Taken" is the title and not the stored name, so it reads as the fallback. A number gives
  // no value at all, since the fallback covers only unknown text.
  EXPECT_EQ(fromJson<SortKey>(Json("Date Taken")).value(), SortKey::name);
  EXPECT_EQ(fromJson<SortKey>(Json("fileSize")).value(), SortKey::fileSize);
  EXPECT_FALSE(fromJson<SortKey>(Json(3)).has_value());
  EXPECT_EQ(toJson(SortKey::dateModified), Json("dateModified"));
}

// Each mixed pair is checked in both argument orders, so a missing date must rank after a present
// one from either side.
TEST(SortKey, MissingDatesComeLast) {
  const std::optional<Date> early = Date{10.0};
  const std::optional<Date> late = Date{20.0};
  const std::optional<Date> none;
  EXPECT_EQ(compareDates(early, late), std::strong_ordering::less);
  EXPECT_EQ(compareDates(late, early), std::strong_ordering::greater);
  EXPECT_EQ(compareDates(late, late), std::strong_ordering::equal);
  EXPECT_EQ(compareDates(early, none), std::strong_ordering::less);
  EXPECT_EQ(compareDates(none, early), std::strong_ordering::greater);
  EXPECT_EQ(compareDates(none, none), std::strong_ordering::equal);
}

TEST(SortKey, ComparisonFallsBackToNameThenPath) {
  struct Row {
    const char* what;
    SortKey key;
    MediaAsset a, b;
    std::strong_ordering expected;
  };
  // Several rows set the later tie-breaks against the expected answer, so a wrong precedence
  // shows. In "smaller file first" size 10 beats 20 although z.jpg follows a.jpg by name. In
  // "modified ignores taken" 90 against 80 gives greater although the taken dates, 1 and 99, say
  // less.
  const std::vector<Row> rows = {
      {"digits by value", SortKey::name, photo("/p/IMG_2.jpg"), photo("/p/IMG_10.jpg"),
       std::strong_ordering::less},
      {"case does not lead", SortKey::name, photo("/p/b.jpg"), photo("/p/A.jpg"),
       std::strong_ordering::greater},
      {"same name, by path", SortKey::name, photo("/b/x.jpg"), photo("/a/x.jpg"),
       std::strong_ordering::greater},
      {"identical", SortKey::name, photo("/a/x.jpg"), photo("/a/x.jpg"),
       std::strong_ordering::equal},
      {"name before path", SortKey::name, photo("/z/a.jpg"), photo("/a/b.jpg"),
       std::strong_ordering::less},
      {"smaller file first", SortKey::fileSize, photo("/p/z.jpg", 10), photo("/p/a.jpg", 20),
       std::strong_ordering::less},
      {"equal size, by name", SortKey::fileSize, photo("/p/z.jpg", 10), photo("/p/a.jpg", 10),
       std::strong_ordering::greater},
      {"taken dates", SortKey::dateTaken, photo("/p/z.jpg", 0, 5.0, 100.0),
       photo("/p/a.jpg", 0, 50.0, 1.0), std::strong_ordering::less},
      {"taken falls back to modified", SortKey::dateTaken, photo("/p/z.jpg", 0, std::nullopt, 30.0),
       photo("/p/a.jpg", 0, 50.0), std::strong_ordering::less},
      {"no date at all goes last", SortKey::dateTaken, photo("/p/a.jpg"),
       photo("/p/z.jpg", 0, std::nullopt, 1e9), std::strong_ordering::greater},
      {"modified ignores taken", SortKey::dateModified, photo("/p/a.jpg", 0, 1.0, 90.0),
       photo("/p/z.jpg", 0, 99.0, 80.0), std::strong_ordering::greater},
      {"equal dates, by name", SortKey::dateModified, photo("/p/b.jpg", 0, std::nullopt, 7.0),
       photo("/p/a.jpg", 0, std::nullopt, 7.0), std::strong_ordering::greater},
  };
  // Swapping the arguments must mirror the result: the nested 0 <=> expression turns less into
  // greater, and leaves equal as it is.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(compare(row.key, row.a, row.b), row.expected);
    // The comparison is antisymmetric.
    EXPECT_EQ(compare(row.key, row.b, row.a), 0 <=> (row.expected <=> 0));
  }
}

TEST(SortKey, SortsAssetsInBothDirections) {
  struct Row {
    const char* what;
    SortKey key;
    bool ascending;
    std::vector<MediaAsset> input;
    std::vector<std::string> expected;
  };
  // Inputs are listed out of their expected order, so returning them untouched fails. In the
  // undated rows mod.jpg has only a modification date of 20 and must land between the taken dates
  // 10 and 30. Descending reverses the whole comparison, which brings none.jpg to the front and
  // lists the three files of size 5 as c, b, a.
  const std::vector<Row> rows = {
      {"natural names",
       SortKey::name,
       true,
       {photo("/p/IMG_10.jpg"), photo("/p/IMG_2.jpg")},
       {"/p/IMG_2.jpg", "/p/IMG_10.jpg"}},
      {"natural names descending",
       SortKey::name,
       false,
       {photo("/p/IMG_2.jpg"), photo("/p/IMG_10.jpg")},
       {"/p/IMG_10.jpg", "/p/IMG_2.jpg"}},
      {"same name in two folders",
       SortKey::name,
       true,
       {photo("/b/x.jpg"), photo("/a/x.jpg")},
       {"/a/x.jpg", "/b/x.jpg"}},
      {"undated last ascending",
       SortKey::dateTaken,
       true,
       {photo("/p/none.jpg"), photo("/p/late.jpg", 0, 30.0),
        photo("/p/mod.jpg", 0, std::nullopt, 20.0), photo("/p/early.jpg", 0, 10.0)},
       {"/p/early.jpg", "/p/mod.jpg", "/p/late.jpg", "/p/none.jpg"}},
      {"undated first descending",
       SortKey::dateTaken,
       false,
       {photo("/p/late.jpg", 0, 30.0), photo("/p/none.jpg"), photo("/p/early.jpg", 0, 10.0),
        photo("/p/mod.jpg", 0, std::nullopt, 20.0)},
       {"/p/none.jpg", "/p/late.jpg", "/p/mod.jpg", "/p/early.jpg"}},
      {"largest first, ties by name backwards",
       SortKey::fileSize,
       false,
       {photo("/p/a.jpg", 5), photo("/p/big.jpg", 900), photo("/p/c.jpg", 5), photo("/p/b.jpg", 5)},
       {"/p/big.jpg", "/p/c.jpg", "/p/b.jpg", "/p/a.jpg"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(paths(sortAssets(row.input, row.key, row.ascending)), row.expected);
  }
}

// The three copies share every compared field and differ only in id, so position alone can order
// them. Reversing a finished ascending list would put third before first and second, which the
// descending pass rules out.
TEST(SortKey, EqualItemsKeepTheirInputOrderInBothDirections) {
  MediaAsset first = photo("/p/same.jpg", 4);
  MediaAsset second = first;
  second.id = Uuid::random();
  MediaAsset third = first;
  third.id = Uuid::random();
  // The extra photo has the same size but another name, so the equal copies are sorted among other
  // items and picked out by path afterwards.
  const std::vector<MediaAsset> input = {second, photo("/p/a.jpg", 4), first, third};
  for (bool ascending : {true, false}) {
    const auto sorted = sortAssets(input, SortKey::fileSize, ascending);
    std::vector<Uuid> sameOnes;
    for (const MediaAsset& asset : sorted)
      if (asset.path == "/p/same.jpg") sameOnes.push_back(asset.id);
    EXPECT_EQ(sameOnes, (std::vector<Uuid>{second.id, first.id, third.id})) << ascending;
  }
}

TEST(SortKey, ClipsWithoutTheirPhotoGoLastInInputOrder) {
  const MediaAsset a = photo("/p/a.jpg");
  const MediaAsset b = photo("/p/b.jpg");
  const std::unordered_map<Uuid, MediaAsset> assets = {{a.id, a}, {b.id, b}};
  const Uuid goneOne = Uuid::random();
  const Uuid goneTwo = Uuid::random();
  // The clips with no entry in the map stand before and between the others, so they have to move
  // to reach the end.
  const std::vector<Clip> clips = {Clip{.assetID = goneOne}, Clip{.assetID = b.id},
                                   Clip{.assetID = goneTwo}, Clip{.assetID = a.id}};
  for (bool ascending : {true, false}) {
    const auto sorted = sortClips(clips, SortKey::name, ascending, assets);
    std::vector<Uuid> order;
    for (const Clip& clip : sorted) order.push_back(clip.assetID);
    // Only the two clips with photos swap places with the direction; the absent ones keep both
    // their place and their order.
    const Uuid firstPhoto = ascending ? a.id : b.id;
    const Uuid secondPhoto = ascending ? b.id : a.id;
    EXPECT_EQ(order, (std::vector<Uuid>{firstPhoto, secondPhoto, goneOne, goneTwo})) << ascending;
  }
}

// With distinct paths the order is total: any arrangement of the input sorts to one result,
// and descending is exactly ascending reversed.
TEST(SortKey, SortIsTotalAndDescendingIsTheMirror) {
  // The fixed seed keeps the generated collection the same on each run.
  std::mt19937_64 rng(11);
  std::vector<MediaAsset> assets;
  // Names that differ only in case or a leading zero exercise the path tie-break.
  const std::vector<std::string> names = {"IMG_1.jpg",  "img_1.jpg", "IMG_01.jpg",
                                          "IMG_10.jpg", "b.jpg",     "B.jpg"};
  for (int i = 0; i < 60; ++i) {
    const std::string folder = "/f" + std::to_string(i % 3) + "/";
    std::optional<double> taken;
    std::optional<double> modified;
    // About a third of the photos lack a taken date and half a modification date, and the dates
    // present take just four values, so missing and equal keys are common among 60 photos.
    if (rng() % 3 != 0) taken = static_cast<double>(rng() % 4);
    if (rng() % 2 != 0) modified = static_cast<double>(rng() % 4);
    // The loop index is a folder in the path, as in "/f1/4/b.jpg" for 4, so no two paths compare
    // equal even in natural order. Without that, input order would settle some ties, and neither
    // the mirror nor the shuffle check would have to hold.
    assets.push_back(photo(folder + std::to_string(i) + "/" + names[rng() % names.size()],
                           static_cast<std::int64_t>(rng() % 3), taken, modified));
  }
  for (SortKey key : allCases<SortKey>()) {
    SCOPED_TRACE(rawValue(key));
    const auto ascending = paths(sortAssets(assets, key, true));
    auto descending = paths(sortAssets(assets, key, false));
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(ascending, descending);
    // A copy is shuffled so that each key starts from the same collection. The arrangement may
    // vary between standard libraries, but the expected result does not depend on it.
    std::vector<MediaAsset> mixed = assets;
    std::shuffle(mixed.begin(), mixed.end(), rng);
    EXPECT_EQ(paths(sortAssets(mixed, key, true)), ascending);
  }
}

}  // namespace
}  // namespace quorvale
