/*
 * Checks the sort orders' names, titles, keys and stored texts, then the search and ordering of
 * the media bin. Assets are built in memory from a path, a size and an added date, so no files are
 * read. Each test runs a table of cases, and a failing row in the search and ordering tables
 * prints its own query. Results are compared as lists of file names, which makes a wrong order
 * fail as surely as a wrong selection.
 */
#include "core/media/bin_query.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/json.hpp"

namespace quorvale {
namespace {

// The file name is what follows the last slash. Without a slash, `rfind` gives `npos`, and adding
// 1 wraps to 0, so the whole path becomes the name.
MediaAsset photo(const std::string& path, std::int64_t size = 0, double added = 0) {
  MediaAsset asset;
  asset.id = Uuid::random();
  asset.path = path;
  asset.fileName = path.substr(path.rfind('/') + 1);
  asset.fileSize = size;
  asset.dateAdded = Date{added};
  return asset;
}

std::vector<std::string> names(const std::vector<MediaAsset>& assets) {
  std::vector<std::string> out;
  for (const MediaAsset& asset : assets) out.push_back(asset.fileName);
  return out;
}

TEST(BinOrder, CasesTitlesKeysAndStoredTexts) {
  const struct {
    BinOrder order;
    std::string_view raw;
    std::string_view title;
    std::optional<SortKey> key;
  } cases[] = {
      {BinOrder::importOrder, "importOrder", "Import Order", std::nullopt},
      {BinOrder::name, "name", "Name", SortKey::name},
      {BinOrder::dateTaken, "dateTaken", "Date Taken", SortKey::dateTaken},
      {BinOrder::dateModified, "dateModified", "Date Modified", SortKey::dateModified},
      {BinOrder::fileSize, "fileSize", "File Size", SortKey::fileSize},
  };
  // The sizes are asserted first because the loop uses one index for both lists. A new order
  // without a row here stops the test before it can read past the table.
  constexpr auto all = allCases<BinOrder>();
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i], cases[i].order);
    EXPECT_EQ(rawValue(cases[i].order), cases[i].raw);
    EXPECT_EQ(title(cases[i].order), cases[i].title);
    EXPECT_EQ(sortKey(cases[i].order), cases[i].key);
    EXPECT_EQ(caseNamed<BinOrder>(cases[i].raw), cases[i].order);
  }
  // Exact texts only; the lenient reading falls back to import order.
  EXPECT_EQ(caseNamed<BinOrder>("Name"), std::nullopt);
  // "Name" differs from the stored text "name" only in its capital, yet it reads as import order
  // and not as an error.
  EXPECT_EQ(fromJson<BinOrder>(Json("Name")).value(), BinOrder::importOrder);
  EXPECT_EQ(fromJson<BinOrder>(Json("fileSize")).value(), BinOrder::fileSize);
  EXPECT_EQ(toJson(BinOrder::dateTaken), Json("dateTaken"));
}

TEST(BinQuery, EveryWordMustOccurInTheFileNameIgnoringCaseAndAccents) {
  const struct {
    const char* fileName;
    const char* query;
    bool match;
  } cases[] = {
      {"Beach_2019_07.jpg", "beach 2019", true},
      {"2019 beach.heic", "beach 2019", true},
      {"Beach.jpg", "beach 2019", false},
      {"Café.jpg", "cafe", true},
      {"cafe.png", "CAFÉ", true},
      {"Cafe\u0301 noir.jpg", "café", true},  // decomposed accent in the name
      {"ÉTÉ.jpg", "ete", true},
      {"Straße.jpg", "STRASSE", true},
      {"Beach.jpg", "  beach\t\n", true},
      {"Beach.jpg", "beach\u3000jpg", true},  // ideographic space separates too
      {"Beach.jpg", "beach sand", false},
      {"coast.jpg", "cost", false},
      {"IMG_1.jpg", "trip", false},  // folders are not searched
      {"IMG_1.jpg", "", true},
      {"IMG_1.jpg", "  ", true},
      {"\xFF\xFE.jpg", "jpg", true},  // names that are not UTF-8 still search
  };
  // Every name is placed under "/Trips/", so the query "trip" would match "IMG_1.jpg" if the path
  // were searched. `apply` on that single asset must agree with `matches`.
  for (const auto& c : cases) {
    const MediaAsset asset = photo(std::string("/Trips/") + c.fileName);
    EXPECT_EQ(BinQuery::matches(asset, c.query), c.match) << c.fileName << " / " << c.query;
    EXPECT_EQ(BinQuery::apply(std::vector{asset}, c.query, BinOrder::importOrder, true).size(),
              c.match ? 1u : 0u)
        << c.fileName << " / " << c.query;
  }
}

TEST(BinQuery, OrdersTheMatches) {
  // The two files of size 10 arrive as IMG_2 then IMG_1. A stable sort by size alone would keep
  // that order, so IMG_1 coming first shows that the name breaks the tie. IMG_2 before IMG_10
  // shows that numbers in names are compared by value, as byte order would put "IMG_10" first.
  const std::vector<MediaAsset> assets{photo("/p/IMG_10.jpg", 30, 1), photo("/p/IMG_2.jpg", 10, 2),
                                       photo("/p/notes.jpg", 20, 3), photo("/p/IMG_1.jpg", 10, 4)};
  using Names = std::vector<std::string>;
  const struct {
    BinOrder order;
    bool ascending;
    const char* query;
    Names want;
  } cases[] = {
      {BinOrder::importOrder, true, "", {"IMG_10.jpg", "IMG_2.jpg", "notes.jpg", "IMG_1.jpg"}},
      {BinOrder::importOrder, false, "  ", {"IMG_1.jpg", "notes.jpg", "IMG_2.jpg", "IMG_10.jpg"}},
      {BinOrder::importOrder, false, "img", {"IMG_1.jpg", "IMG_2.jpg", "IMG_10.jpg"}},
      {BinOrder::name, true, "img", {"IMG_1.jpg", "IMG_2.jpg", "IMG_10.jpg"}},
      {BinOrder::name, false, "", {"notes.jpg", "IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg"}},
      // Equal sizes fall back to the name.
      {BinOrder::fileSize, true, "", {"IMG_1.jpg", "IMG_2.jpg", "notes.jpg", "IMG_10.jpg"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(BinQuery::apply(assets, c.query, c.order, c.ascending)), c.want)
        << rawValue(c.order) << (c.ascending ? " ascending" : " descending") << " '" << c.query
        << "'";
  }
  for (const BinOrder order : allCases<BinOrder>()) {
    EXPECT_TRUE(BinQuery::apply({}, "", order, true).empty());
    EXPECT_TRUE(BinQuery::apply({}, "img", order, false).empty());
  }
}

}  // namespace
}  // namespace quorvale
