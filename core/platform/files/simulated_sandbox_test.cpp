/*
 * Drives the sandbox with real files in a scratch folder and asks after each step what may be
 * read. The fixture puts one readable file inside the container and one beside it, so a refusal
 * for the second comes from the sandbox and not from a missing file. Later tests open that outside
 * file up by handing over its folder or by starting scopes, and check that access ends with the
 * last stop. The final test needs no fixture, as it looks only at the environment variable.
 */
#include "core/platform/files/simulated_sandbox.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <stdexcept>

#include "core/platform/files/scratch_folder.hpp"

namespace quorvale {
namespace {

using fixtures::ScratchFolder;

class SandboxTest : public ::testing::Test {
 protected:
  // The order of the members matters: each is built from those above it, and the files exist
  // before the sandbox makes its container path canonical.
  ScratchFolder folder;
  std::filesystem::path container = folder / "Container";
  std::filesystem::path inside = folder.write("Container/data.json", "{}");
  std::filesystem::path outside = folder.write("Photos/a.jpg", "photo");
  SimulatedSandbox sandbox{{container}};
};

TEST_F(SandboxTest, OutsideASandboxEveryReadableFileIsReadable) {
  const SimulatedSandbox open;
  EXPECT_FALSE(open.isActive());
  EXPECT_TRUE(open.permitsRead(outside));
  EXPECT_TRUE(open.canRead(outside));
  EXPECT_FALSE(open.canRead(folder / "missing.jpg"));
}

TEST_F(SandboxTest, InsideOnlyTheContainerIsReadable) {
  EXPECT_TRUE(sandbox.isActive());
  EXPECT_TRUE(sandbox.canRead(inside));
  EXPECT_TRUE(sandbox.canRead(container));
  EXPECT_FALSE(sandbox.permitsRead(outside));
  EXPECT_FALSE(sandbox.canRead(outside));
  // A sibling whose name merely starts like the container is outside it.
  EXPECT_FALSE(sandbox.canRead(folder.write("Container2/x.json", "{}")));
}

TEST_F(SandboxTest, PathsAreJudgedCanonically) {
  // As text this path begins with the container, but resolved it is Photos/a.jpg, which lies
  // outside.
  EXPECT_FALSE(sandbox.permitsRead(container / "../Photos/a.jpg"));
  std::filesystem::create_symlink(outside, container / "link.jpg");
  EXPECT_FALSE(sandbox.permitsRead(container / "link.jpg"));
  std::filesystem::create_directory_symlink(container, folder / "ContainerLink");
  EXPECT_TRUE(sandbox.permitsRead(folder / "ContainerLink/data.json"));
}

TEST_F(SandboxTest, HandedOverPathsStayReadable) {
  sandbox.handOver(folder / "Photos");
  EXPECT_TRUE(sandbox.canRead(outside));
  // This file is written after the hand-over and is still covered, because the look-up climbs from
  // Photos/Sub/b.jpg to Photos.
  EXPECT_TRUE(sandbox.canRead(folder.write("Photos/Sub/b.jpg", "photo")));
  EXPECT_FALSE(sandbox.canRead(folder.write("Other/c.jpg", "photo")));
}

TEST_F(SandboxTest, StartedScopesNestAndEndWithTheirLastStop) {
  EXPECT_TRUE(sandbox.startAccess(outside));
  EXPECT_TRUE(sandbox.startAccess(outside));
  EXPECT_EQ(sandbox.startedCount(outside), 2);
  EXPECT_TRUE(sandbox.canRead(outside));
  sandbox.stopAccess(outside);
  // The count has gone from 2 to 1, so the scope still stands.
  EXPECT_TRUE(sandbox.canRead(outside));
  sandbox.stopAccess(outside);
  EXPECT_FALSE(sandbox.canRead(outside));
  sandbox.stopAccess(outside);  // unbalanced: ignored
  EXPECT_EQ(sandbox.startedCount(outside), 0);

  // A folder's scope covers what is inside it; a missing file can't be started.
  EXPECT_TRUE(sandbox.startAccess(folder / "Photos"));
  // The file's own scope ended above, so only the one on its folder can make it readable now.
  EXPECT_TRUE(sandbox.canRead(outside));
  EXPECT_FALSE(sandbox.startAccess(folder / "missing.jpg"));
}

TEST_F(SandboxTest, AnAccessScopeStopsAlsoWhenTheReadThrows) {
  EXPECT_THROW(
      {
        const AccessScope scope(sandbox, outside);
        EXPECT_TRUE(scope.started());
        EXPECT_TRUE(sandbox.canRead(outside));
        throw std::runtime_error("read failed");
      },
      std::runtime_error);
  // Unwinding ran the destructor of the scope, which took the count from 1 back to 0.
  EXPECT_EQ(sandbox.startedCount(outside), 0);
  EXPECT_FALSE(sandbox.canRead(outside));

  const AccessScope missing(sandbox, folder / "missing.jpg");
  EXPECT_FALSE(missing.started());
}

TEST(SandboxDetection, AnyValueOfTheVariableCountsEvenEmpty) {
  const char* old = std::getenv(SimulatedSandbox::containerVariable);
  // Copied before the variable is changed, since setenv and unsetenv may make the pointer from
  // getenv invalid.
  const std::string saved = old ? old : "";
  ::setenv(SimulatedSandbox::containerVariable, "", 1);
  EXPECT_TRUE(SimulatedSandbox::environmentNamesContainer());
  ::unsetenv(SimulatedSandbox::containerVariable);
  EXPECT_FALSE(SimulatedSandbox::environmentNamesContainer());
  if (old) ::setenv(SimulatedSandbox::containerVariable, saved.c_str(), 1);
}

}  // namespace
}  // namespace quorvale
