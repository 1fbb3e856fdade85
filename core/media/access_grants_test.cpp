/*
 * Checks the grant rules in two ways. Tables of hand-written cases pin down the edges of merging
 * and pruning, and a randomised test then compares both with plain restatements that scan the
 * whole list for each grant. The restatements ask covers directly where the tested code looks up
 * path prefixes in hash tables, so the two forms have to be changed together when a rule changes.
 * A last test builds a project step by step and checks which paths it needs.
 */
#include "core/media/access_grants.hpp"

#include <gtest/gtest.h>

#include <random>

namespace quorvale {
namespace {

AccessGrant file(std::string path, std::uint8_t tag = 0) {
  return {std::move(path), false, {tag}};
}
AccessGrant folder(std::string path, std::uint8_t tag = 0) {
  return {std::move(path), true, {tag}};
}

// Drops the folder flag and the tag, so expectations built on it speak only of which paths stay
// and in what order.
std::vector<std::string> pathsOf(const std::vector<AccessGrant>& grants) {
  std::vector<std::string> paths;
  for (const auto& grant : grants) paths.push_back(grant.path);
  return paths;
}

// Each row starts from its own lists. In "earlier new grants count", /a/b.jpg is appended, folder
// /a then removes it and takes the last place, and /a/c.jpg is skipped because that folder now
// covers it, which leaves folder /a alone.
TEST(AccessGrantsMerge, FoldersAbsorbWhatTheyCoverAndNewGrantsGoLast) {
  const struct {
    const char* name;
    std::vector<AccessGrant> existing;
    std::vector<AccessGrant> added;
    std::vector<AccessGrant> want;
  } cases[] = {
      {"file inside a granted folder", {folder("/a")}, {file("/a/b.jpg")}, {folder("/a")}},
      {"folder absorbs the files below",
       {file("/a/b.jpg"), file("/c.jpg"), file("/a/d/e.jpg")},
       {folder("/a")},
       {file("/c.jpg"), folder("/a")}},
      {"same path replaces and moves last",
       {file("/a.jpg", 1), file("/b.jpg")},
       {file("/a.jpg", 2)},
       {file("/b.jpg"), file("/a.jpg", 2)}},
      {"same folder replaces",
       {folder("/a", 1), file("/b.jpg")},
       {folder("/a", 2)},
       {file("/b.jpg"), folder("/a", 2)}},
      {"a file grant replaces a folder grant of its path",
       {folder("/a")},
       {file("/a")},
       {file("/a")}},
      {"sibling prefix is not inside",
       {folder("/a")},
       {file("/ab/c.jpg")},
       {folder("/a"), file("/ab/c.jpg")}},
      {"root covers everything", {folder("/")}, {file("/x.jpg"), folder("/y")}, {folder("/")}},
      {"new root absorbs everything", {file("/x.jpg"), folder("/y")}, {folder("/")}, {folder("/")}},
      {"earlier new grants count",
       {},
       {file("/a/b.jpg"), folder("/a"), file("/a/c.jpg")},
       {folder("/a")}},
      {"nothing new", {file("/a.jpg")}, {}, {file("/a.jpg")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AccessGrants::merge(c.existing, c.added), c.want) << c.name;
  }
}

TEST(AccessGrantsPrune, KeepsWhatANeededPathUses) {
  // /x.jpg appears twice so that a case can show equal paths both staying. The order matters too:
  // needing /y.jpg, /m/n.jpg and /a/b.jpg gives /a, /y.jpg, /m, the order of this list and not of
  // the needed paths.
  const std::vector<AccessGrant> grants{folder("/a"), file("/x.jpg"), file("/y.jpg"),
                                        file("/x.jpg", 1), folder("/m")};
  const struct {
    const char* name;
    std::vector<std::string> needed;
    std::vector<std::string> want;
  } cases[] = {
      {"deep file keeps its folder", {"/a/b/c.jpg"}, {"/a"}},
      {"sibling prefix does not", {"/ab/c.jpg"}, {}},
      {"the folder itself", {"/m"}, {"/m"}},
      {"exact file paths, equal grants all kept", {"/x.jpg"}, {"/x.jpg", "/x.jpg"}},
      {"order of the grants", {"/y.jpg", "/m/n.jpg", "/a/b.jpg"}, {"/a", "/y.jpg", "/m"}},
      {"nothing needed", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathsOf(AccessGrants::prune(grants, c.needed)), c.want) << c.name;
  }
  // The prefix of /z that ends before its slash is empty, so the root folder is found only through
  // the separate visit to "/" in the prefix walk.
  EXPECT_EQ(pathsOf(AccessGrants::prune(std::vector{folder("/")}, std::vector<std::string>{"/z"})),
            std::vector<std::string>{"/"});
  EXPECT_TRUE(AccessGrants::prune({}, std::vector<std::string>{"/x.jpg"}).empty());
}

// The list rules exactly as stated, one grant against the whole list, to check the indexed
// versions against on random lists.
std::vector<AccessGrant> mergedByTheRule(std::vector<AccessGrant> result,
                                         const std::vector<AccessGrant>& added) {
  for (const auto& grant : added) {
    const bool covered = std::any_of(result.begin(), result.end(), [&](const AccessGrant& g) {
      // A folder covers its own path as well, so without the path comparison folder /a would block
      // a newer grant for /a instead of being replaced by it.
      return g.isDirectory && g.path != grant.path && g.covers(grant.path);
    });
    if (covered) continue;
    // Erasing has to come before the append, or a new grant would match its own path and remove
    // itself.
    std::erase_if(result, [&](const AccessGrant& g) {
      return grant.isDirectory ? grant.covers(g.path) : g.path == grant.path;
    });
    result.push_back(grant);
  }
  return result;
}

std::vector<AccessGrant> prunedByTheRule(const std::vector<AccessGrant>& grants,
                                         const std::vector<std::string>& needed) {
  std::vector<AccessGrant> kept;
  for (const auto& grant : grants) {
    // Yields one yes or no per grant, so a folder that covers several needed paths is kept once,
    // and an empty needed list keeps nothing.
    const bool keep = std::any_of(needed.begin(), needed.end(), [&](const std::string& path) {
      return grant.isDirectory ? grant.covers(path) : grant.path == path;
    });
    if (keep) kept.push_back(grant);
  }
  return kept;
}

TEST(AccessGrants, IndexedRulesAgreeWithTheRulesOnRandomLists) {
  // The fixed seed and the plain remainders taken from the generator give the same lists on every
  // run, so a failing round can be repeated.
  std::mt19937 random(7);
  // A small pool makes repeated and nested paths frequent. /ab and /a/bc share leading text with
  // /a and /a/b without lying inside them, while "/" and the empty path exercise the ends of the
  // prefix walk.
  const std::vector<std::string> paths{"/",     "/a",    "/a/b",   "/a/b/c",   "/ab",
                                       "/ab/c", "/a/bc", "/x.jpg", "/a/x.jpg", ""};
  const auto pick = [&] { return paths[random() % paths.size()]; };
  const auto grant = [&] {
    return AccessGrant{pick(), random() % 2 == 0, {static_cast<std::uint8_t>(random() % 3)}};
  };
  for (int round = 0; round < 2000; ++round) {
    // Sizes run from 0 to 5 here and from 0 to 3 for the needed paths, so empty lists are among
    // the inputs.
    std::vector<AccessGrant> existing(random() % 6);
    std::vector<AccessGrant> added(random() % 6);
    std::vector<std::string> needed(random() % 4);
    for (auto& g : existing) g = grant();
    for (auto& g : added) g = grant();
    for (auto& p : needed) p = pick();
    ASSERT_EQ(AccessGrants::merge(existing, added), mergedByTheRule(existing, added));
    // The list goes in unmerged, so pruning also meets duplicates and folders nested in other
    // folders.
    ASSERT_EQ(AccessGrants::prune(existing, needed), prunedByTheRule(existing, needed));
  }
}

TEST(AccessGrants, NeededAndOpenNowPathsOfAProject) {
  Project project;
  std::vector<MediaAsset> assets(3);
  assets[0].path = "/p/1.jpg";
  assets[1].path = "/p/2.jpg";
  assets[2].path = "/p/1.jpg";
  project.assets.assign(assets);
  EXPECT_EQ(AccessGrants::neededPaths(project),
            (std::vector<std::string>{"/p/1.jpg", "/p/2.jpg", "/p/1.jpg"}));
  // Assets alone add nothing here; only a soundtrack or a watermark image does.
  EXPECT_TRUE(AccessGrants::openNowPaths(project).empty());

  project.soundtrack = Soundtrack{};  // an empty path still counts
  project.overlay.watermark = Watermark{};
  project.overlay.watermark->imagePath = "";  // an empty image path does not
  EXPECT_EQ(AccessGrants::neededPaths(project),
            (std::vector<std::string>{"/p/1.jpg", "/p/2.jpg", "/p/1.jpg", ""}));
  // The set holds one empty string, from the soundtrack. It would look the same with the empty
  // image path inserted too, so it is the single "" ending the list above that shows the image
  // path being skipped.
  EXPECT_EQ(AccessGrants::openNowPaths(project), std::set<std::string>{""});

  project.soundtrack->path = "/m/song.m4a";
  project.overlay.watermark->imagePath = "/w/logo.png";
  EXPECT_EQ(
      AccessGrants::neededPaths(project),
      (std::vector<std::string>{"/p/1.jpg", "/p/2.jpg", "/p/1.jpg", "/m/song.m4a", "/w/logo.png"}));
  EXPECT_EQ(AccessGrants::openNowPaths(project),
            (std::set<std::string>{"/m/song.m4a", "/w/logo.png"}));
}

}  // namespace
}  // namespace quorvale
