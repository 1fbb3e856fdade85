/*
 * Runs the registry against real files in a scratch folder, with a simulated sandbox that starts
 * out allowing only its own container. Grants are made outside that sandbox and then registered,
 * and the tests watch how many accesses are started for a path before, during and after a read.
 * They cover folders and open-now files, loose files, remembered failures, failing bodies, running
 * without a sandbox, and use from several threads.
 */
#include "core/media/file_access.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <expected>
#include <stdexcept>
#include <thread>

#include "core/platform/files/bookmark.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace {

using fixtures::ScratchFolder;

// A registry inside a simulated sandbox whose container is a folder of its own, so nothing
// else in the scratch folder is readable without a grant.
class FileAccessTest : public ::testing::Test {
 protected:
  // The order of these members matters, as each is initialized from those above it. `key` and
  // `registry` use the same key file, so bookmarks made with `key` can be resolved by the
  // registry.
  ScratchFolder folder;
  std::filesystem::path keyFile = folder / "key";
  BookmarkKey key = *BookmarkKey::loadOrCreate(keyFile);
  std::shared_ptr<SimulatedSandbox> sandbox =
      std::make_shared<SimulatedSandbox>(std::vector{folder / "Container"});
  FileAccess registry{sandbox, keyFile};
  // Made without a container, it confines nothing, so it can make grants for files that `sandbox`
  // does not let through.
  SimulatedSandbox unconfined;

  AccessGrant grant(const std::filesystem::path& path) {
    return *AccessGrant::make(path, key, unconfined);
  }
};

TEST_F(FileAccessTest, FolderAndOpenNowGrantsStartOnceAndStayStarted) {
  const auto photo = folder.write("Trip/a.jpg", "photo");
  const auto song = folder.write("Music/song.m4a", "audio");
  const auto loose = folder.write("Loose/b.jpg", "photo");
  EXPECT_FALSE(registry.canRead(photo.string()));
  EXPECT_TRUE(registry.needsPermission(photo.string()));

  const std::vector grants{grant(folder / "Trip"), grant(song), grant(loose)};
  registry.registerGrants(grants, {song.string()});
  // The second, identical registration must change nothing: the started counts below stay at 1 and
  // do not become 2.
  registry.registerGrants(grants, {song.string()});
  EXPECT_EQ(registry.registeredCounts(), (FileAccess::Counts{2, 1}));
  EXPECT_EQ(sandbox->startedCount(folder / "Trip"), 1);
  EXPECT_EQ(sandbox->startedCount(song), 1);
  EXPECT_EQ(sandbox->startedCount(loose), 0);  // loose files start only around a read

  EXPECT_TRUE(registry.canRead(photo.string()));
  // This file is written after the folder's access was started, so the grant covers later files
  // and subfolders too.
  EXPECT_TRUE(registry.canRead(folder.write("Trip/Sub/new.jpg", "photo").string()));
  EXPECT_TRUE(registry.canRead(song.string()));
  EXPECT_FALSE(registry.url(photo.string()).has_value());  // no loose entry inside a folder
  EXPECT_FALSE(registry.url(song.string()).has_value());
}

TEST_F(FileAccessTest, AnUnresolvableFolderGrantIsTriedAgainNextTime) {
  const auto trip = folder / "Trip";
  std::filesystem::create_directory(trip);
  AccessGrant stored = grant(trip);
  // Removing the folder before registration makes the resolution fail, and a failed folder grant
  // leaves no entry behind. That is why both counts are 0 and why the next registration tries
  // again.
  std::filesystem::remove(trip);
  registry.registerGrants(std::vector{stored}, {});
  EXPECT_EQ(registry.registeredCounts(), (FileAccess::Counts{0, 0}));

  std::filesystem::create_directory(trip);  // back, so the same bookmark resolves (stale)
  registry.registerGrants(std::vector{stored}, {});
  EXPECT_EQ(registry.registeredCounts(), (FileAccess::Counts{1, 0}));
  EXPECT_TRUE(registry.canRead(folder.write("Trip/a.jpg", "photo").string()));
}

TEST_F(FileAccessTest, LooseFilesResolveOnceAndStartAroundEachRead) {
  const auto photo = folder.write("Loose/a.jpg", "photo");
  const AccessGrant stored = grant(photo);
  registry.registerGrants(std::vector{stored}, {});
  EXPECT_TRUE(registry.canRead(photo.string()));  // unresolved entries count as readable
  // The registry answers yes from its table alone, while the sandbox still refuses because no
  // access has been started.
  EXPECT_FALSE(sandbox->canRead(photo));

  int runs = 0;
  const auto result = registry.withAccess(photo.string(), [&] {
    ++runs;
    EXPECT_EQ(sandbox->startedCount(photo), 1);
    return sandbox->canRead(photo) ? 7 : 0;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(sandbox->startedCount(photo), 0);

  // The resolved place is kept: identical bytes change nothing, even once the file is gone.
  std::filesystem::remove(photo);
  // Resolving again would fail now that the file is gone, so getting the old place back proves
  // that the entry was kept.
  registry.registerGrants(std::vector{stored}, {});
  EXPECT_EQ(registry.url(photo.string()), photo);

  // Other bytes make a fresh entry, resolved again on the next request.
  AccessGrant other = stored;
  // Flipping one bit is enough to make the bytes differ. The entry is replaced under the same
  // path, so the count stays at 1 while the resolved place is dropped.
  other.bookmark.back() ^= 1;
  registry.registerGrants(std::vector{other}, {});
  EXPECT_EQ(registry.registeredCounts(), (FileAccess::Counts{0, 1}));
  EXPECT_FALSE(registry.url(photo.string()).has_value());
}

TEST_F(FileAccessTest, AFailedResolutionIsRememberedUntilOtherBytesArrive) {
  const auto photo = folder.write("Loose/a.jpg", "photo");
  AccessGrant edited = grant(photo);
  edited.bookmark[10] ^= 1;  // edited by hand: grants nothing
  registry.registerGrants(std::vector{edited}, {});

  EXPECT_FALSE(registry.url(photo.string()).has_value());
  EXPECT_FALSE(registry.url(photo.string()).has_value());
  EXPECT_FALSE(registry.canRead(photo.string()));
  // The file is still on disk and only the grant is bad, which is the case that asks for
  // permission. Once the file is removed below, the answer turns to false.
  EXPECT_TRUE(registry.needsPermission(photo.string()));
  registry.registerGrants(std::vector{edited}, {});  // same bytes keep the failure mark
  EXPECT_FALSE(registry.canRead(photo.string()));

  int runs = 0;
  // With no resolved place the body still runs once, just without an access around it.
  registry.withAccess(photo.string(), [&] { ++runs; });
  EXPECT_EQ(runs, 1);

  std::filesystem::remove(photo);
  EXPECT_FALSE(registry.needsPermission(photo.string()));

  folder.write("Loose/a.jpg", "photo again");
  // The new grant's bytes differ from the edited ones, so a fresh entry without the failure mark
  // replaces the old one.
  registry.registerGrants(std::vector{grant(photo)}, {});
  EXPECT_EQ(registry.url(photo.string()), photo);
  EXPECT_TRUE(registry.canRead(photo.string()));
}

TEST_F(FileAccessTest, AFailedResolutionIsNotRetriedWhenTheFileComesBack) {
  const auto photo = folder.write("Loose/a.jpg", "photo");
  const AccessGrant stored = grant(photo);
  const auto parked = folder / "parked.jpg";
  // Renaming keeps the file itself intact, so after the move back only the remembered failure can
  // explain why the path stays unreadable.
  std::filesystem::rename(photo, parked);
  registry.registerGrants(std::vector{stored}, {});
  EXPECT_FALSE(registry.url(photo.string()).has_value());

  std::filesystem::rename(parked, photo);  // the very file, back in place
  EXPECT_FALSE(registry.url(photo.string()).has_value());
  EXPECT_FALSE(registry.canRead(photo.string()));
  EXPECT_TRUE(registry.needsPermission(photo.string()));
}

TEST_F(FileAccessTest, AnUnresolvedEntryWhoseFileIsGoneIsNeitherReadableNorNeedsPermission) {
  const auto photo = folder.write("Loose/a.jpg", "photo");
  registry.registerGrants(std::vector{grant(photo)}, {});
  // Nothing has asked for `url` yet, so the entry carries no failure mark. `canRead` therefore
  // gets as far as looking for the file and finds none.
  std::filesystem::remove(photo);
  EXPECT_FALSE(registry.canRead(photo.string()));
  EXPECT_FALSE(registry.needsPermission(photo.string()));
}

TEST_F(FileAccessTest, WithAccessPassesOnFailuresAndStopsAccessFirst) {
  const auto photo = folder.write("Loose/a.jpg", "photo");
  registry.registerGrants(std::vector{grant(photo)}, {});

  const auto failure = registry.withAccess(
      photo.string(),
      [&]() -> std::expected<int, std::string> { return std::unexpected("unreadable"); });
  EXPECT_EQ(failure, (std::unexpected<std::string>("unreadable")));
  EXPECT_EQ(sandbox->startedCount(photo), 0);

  // The access must end while the exception passes through `withAccess`, which the count of 0
  // afterwards confirms.
  EXPECT_THROW(registry.withAccess(photo.string(), [&] { throw std::runtime_error("boom"); }),
               std::runtime_error);
  EXPECT_EQ(sandbox->startedCount(photo), 0);

  // A path without a loose entry runs the body without starting anything.
  const auto other = folder.write("Other/b.jpg", "photo");
  registry.withAccess(other.string(), [&] { EXPECT_EQ(sandbox->startedCount(other), 0); });
}

TEST_F(FileAccessTest, OutsideASandboxReadableFilesNeedNoGrant) {
  // A sandbox without containers lets every existing file through, so the answers come without any
  // registration. A missing file is neither readable nor lacking permission.
  FileAccess open(std::make_shared<SimulatedSandbox>(), keyFile);
  const auto photo = folder.write("Photos/a.jpg", "photo");
  EXPECT_TRUE(open.canRead(photo.string()));
  EXPECT_FALSE(open.needsPermission(photo.string()));
  EXPECT_FALSE(open.canRead((folder / "missing.jpg").string()));
  EXPECT_FALSE(open.needsPermission((folder / "missing.jpg").string()));
  EXPECT_EQ(FileAccess::isSandboxed(), SimulatedSandbox::environmentNamesContainer());
}

// Six threads read the same 20 files while the first of them registers the same grants again in
// every round. Identical bytes keep their entries, so the tables must end with exactly 20 loose
// files and no access still started.
TEST_F(FileAccessTest, ConcurrentUseKeepsTheTablesWhole) {
  std::vector<AccessGrant> grants;
  for (int i = 0; i < 20; ++i) {
    grants.push_back(grant(folder.write("Loose/" + std::to_string(i) + ".jpg", "photo")));
  }
  std::atomic<int> readable = 0;
  {
    // The threads are joined when this block ends, so the checks after it see the final counts.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 6; ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 20; ++round) {
          if (t == 0) registry.registerGrants(grants, {});
          for (const auto& g : grants) {
            registry.withAccess(g.path, [&] {
              if (sandbox->canRead(g.path)) ++readable;
            });
            (void)registry.canRead(g.path);
          }
        }
      });
    }
  }
  EXPECT_EQ(registry.registeredCounts(), (FileAccess::Counts{0, 20}));
  for (const auto& g : grants) EXPECT_EQ(sandbox->startedCount(g.path), 0);
  // Only a lower bound is certain: the other threads may run before the first registration, when a
  // body has no access yet. At most 6 × 20 × 20 = 2400 reads could count.
  EXPECT_GT(readable.load(), 0);
}

}  // namespace
}  // namespace quorvale
