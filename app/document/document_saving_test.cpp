/*
 * Checks what saving and autosaving leave in the file and in the document: its binding, its undo
 * stack's clean state and its save count. The fixture starts with a generated project and one undo
 * step, so the document counts as modified. Writes run on a worker and their completions arrive
 * through the event loop, which the tests run with QTest::qWaitFor.
 */
#include "app/document/document_saving.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fstream>
#include <random>

#include "core/model/project_generator.hpp"
#include "core/platform/files/atomic_file.hpp"

namespace quorvale::app {
namespace document_saving_test {

namespace fs = std::filesystem;

class SavingTest : public ::testing::Test {
 protected:
  // The fixed seed gives the same project on each run. The stack is set before the edit; otherwise
  // no step would be pushed and the document would already count as clean.
  SavingTest() {
    std::mt19937_64 rng(17);
    document.setUndoStack(&stack);
    document.edit("Add Clips", [&](Project& p) { p = generateProject(rng, ProjectShape{}); });
  }
  fs::path root() const { return fs::path(folder.path().toStdString()); }
  // The completion can't run until qWaitFor processes events. After 5 seconds without one, the
  // result is an error that says "timed out".
  std::expected<void, SaveError> saveAndWait(const fs::path& file) {
    std::optional<std::expected<void, SaveError>> outcome;
    saveDocument(document, file, [&](auto result) { outcome = std::move(result); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    return outcome.value_or(std::unexpected(SaveError{"timed out"}));
  }

  QTemporaryDir folder;
  QUndoStack stack;
  QuorvaleDocument document{Project()};
};

TEST_F(SavingTest, SaveAsWritesTheSnapshotBindsTheFileAndMarksClean) {
  const fs::path file = root() / "Film.quorvale";
  ASSERT_TRUE(saveAndWait(file));
  EXPECT_TRUE(stack.isClean());
  EXPECT_EQ(document.fileURL(), file);
  auto read = ProjectCodec::read(file);
  ASSERT_TRUE(read);
  // The file differs from the document's project by its updated relative paths and pruned grants,
  // so the expected project goes through the same preparation, with the folder the file was saved
  // into.
  SaveState state{document.project(), root(), 0};
  EXPECT_EQ(read->project, QuorvaleDocument::preparedForSaving(state));
}

TEST_F(SavingTest, AnEditDuringTheWriteKeepsTheDocumentModified) {
  std::optional<std::expected<void, SaveError>> outcome;
  saveDocument(document, root() / "Film.quorvale",
               [&](auto result) { outcome = std::move(result); });
  // The completion needs the event loop, which hasn't run yet, so this edit raises the revision
  // before the outcome is handled, however fast the worker is. The revisions then differ and the
  // stack isn't marked clean.
  document.edit("Trim Clip",
                [](Project& p) { p.clips.modify(0, [](Clip& c) { c.durationFrames = 999; }); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
  EXPECT_TRUE(outcome->has_value());
  EXPECT_FALSE(stack.isClean());
}

TEST_F(SavingTest, AFailedSaveLeavesTheOldFileAndNoTemporaryAndStaysModified) {
  const fs::path file = root() / "Film.quorvale";
  std::ofstream(file) << "old bytes";
  // A file over the size limit: the write fails with EFBIG instead of a signal.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // Lowers just the soft limit, which can be raised back afterwards because the hard limit stays
  // as it was.
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  const auto full = saveAndWait(file);
  // Both are restored before the first ASSERT, which could leave the test early. The limit goes
  // first, so no write can meet it with the old signal handler back in place.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_FALSE(full);
  EXPECT_NE(full.error().reason, "");
  EXPECT_EQ(*readWholeFile(file), "old bytes");
  // The one entry is the old file itself; a leftover temporary would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);
  EXPECT_FALSE(stack.isClean());
  EXPECT_EQ(document.fileURL(), std::nullopt);

  // A folder that can't hold the file.
  std::ofstream(root() / "plain") << "x";
  // "plain" is an ordinary file, so nothing can be created beneath it.
  EXPECT_FALSE(saveAndWait(root() / "plain" / "Film.quorvale"));
}

TEST_F(SavingTest, AnAutosaveCopyLeavesTheDocumentAlone) {
  const fs::path copy = root() / "copy.quorvale";
  std::optional<std::expected<void, SaveError>> outcome;
  const auto count = document.saveCount();
  writeAutosaveCopy(document, copy, [&](auto result) { outcome = std::move(result); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
  EXPECT_TRUE(outcome->has_value());
  EXPECT_TRUE(fs::exists(copy));
  // The count goes up with each snapshot taken, so an autosave copy raises it as a save does.
  EXPECT_EQ(document.saveCount(), count + 1);
  EXPECT_FALSE(stack.isClean());
  EXPECT_EQ(document.fileURL(), std::nullopt);
}

}  // namespace document_saving_test
}  // namespace quorvale::app
