// The stages' fixtures on a small generated project: each edit is one undoable "Setup" step,
// the trim benchmark leaves nothing behind, and the export stage leaves only its 4:3 photos in
// the run folder.

#include <gtest/gtest.h>

#include <QImageReader>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <string>

#include "app/document/quorvale_document.hpp"
#include "core/export/export_error.hpp"
#include "core/media/media_importer.hpp"
#include "devmodes/shared/test_tone.hpp"
#include "devmodes/shared/windowless_workspace.hpp"
#include "devmodes/snapshots/inspector_fixtures.hpp"
#include "devmodes/snapshots/snapshot_run.hpp"
#include "devmodes/snapshots/snapshot_test_support.hpp"

namespace quorvale::devmodes::snapshots {
namespace {

// Generates the photos and the tone once for the whole suite. The tests share one project and copy
// it into a workspace of their own, so none sees another's edits, but they all read the same files
// on disk.
class SnapshotStages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::memoryPreferences();
    folder_ = new QTemporaryDir;
    const std::filesystem::path root = folder_->path().toStdString();
    auto made = makeManyPhotoProject(24, root / "Photos");
    ASSERT_TRUE(made.has_value()) << made.error();
    ASSERT_TRUE(writeTestTone(root / "tone.caf", 5).has_value());
    auto soundtrack = MediaImporter::importSoundtrack(root / "tone.caf");
    ASSERT_TRUE(soundtrack.has_value());
    made->soundtrack = *soundtrack;
    // Set last: if an assertion above fails, the pointer stays null, which the delete in the
    // tear-down accepts.
    project_ = new Project(std::move(*made));
  }
  static void TearDownTestSuite() {
    delete project_;
    delete folder_;
  }

  // Must live as long as the tests run, because deleting it removes the photos that the project's
  // assets point to.
  static QTemporaryDir* folder_;
  static Project* project_;
};

QTemporaryDir* SnapshotStages::folder_ = nullptr;
Project* SnapshotStages::project_ = nullptr;

TEST_F(SnapshotStages, EachSetupIsOneStepWhoseUndoGivesTheProjectBack) {
  const struct {
    const char* scene;
    std::function<void(app::Workspace&)> setUp;
  } scenes[] = {{"clip", setUpClipScene},
                {"mixed", setUpMixedScene},
                {"transition", setUpTransitionScene},
                {"sequence", setUpSequenceScene},
                {"audio", setUpAudioScene},
                {"overlays", setUpOverlaysScene}};
  for (const auto& scene : scenes) {
    // A fresh workspace for each scene, so its undo stack starts empty and the count below belongs
    // to this set-up alone.
    auto made = makeWindowlessWorkspace(*project_);
    scene.setUp(made->workspace());
    // Without a visible change, the comparison after the undo would prove nothing.
    EXPECT_NE(made->workspace().project(), *project_) << scene.scene;
    // Fatal on purpose: a single undo gives the project back only if there is exactly one step.
    ASSERT_EQ(made->undoStack().count(), 1) << scene.scene;
    EXPECT_EQ(made->undoStack().undoText(), "Setup") << scene.scene;
    made->undoStack().undo();
    EXPECT_EQ(made->workspace().project(), *project_) << scene.scene;
  }
  // Without a soundtrack the audio edit has nothing to change.
  Project silent = *project_;
  silent.soundtrack.reset();
  auto made = makeWindowlessWorkspace(silent);
  setUpAudioScene(made->workspace());
  EXPECT_EQ(made->undoStack().count(), 0);
}

TEST_F(SnapshotStages, TheTrimBenchmarkLeavesTheProjectAsItWasWithNothingToUndo) {
  auto made = makeWindowlessWorkspace(*project_);
  const TrimFigures figures = benchmarkLiveTrim(made->workspace(), 10);
  // The times depend on the machine, so only their order is checked.
  EXPECT_GE(figures.max, figures.median);
  EXPECT_EQ(made->workspace().project(), *project_);
  // The cancelled trim must also have closed its transaction, not just put the lengths back.
  EXPECT_FALSE(made->document().transaction().has_value());
  EXPECT_EQ(made->undoStack().count(), 0);
}

TEST_F(SnapshotStages, TheExportStageLeavesOnlyItsFourByThreePhotosInTheRunFolder) {
  QTemporaryDir run;
  QTemporaryDir output;
  // The output record is shared by the whole process. Entries left by an earlier capture would
  // turn up in the list compared below, and the reset at the end drops the path of a folder about
  // to be removed.
  SnapshotOutput::shared() = {};
  SnapshotOutput::shared().directory = output.path().toStdString();
  const std::filesystem::path runFolder = run.path().toStdString();
  const Outcome done = exportScenes(*project_, runFolder);
  ASSERT_TRUE(done.has_value()) << done.error();

  std::vector<std::string> written;
  for (const auto& entry : SnapshotOutput::shared().indexEntries) written.push_back(entry.name);
  // Compares the order as well as the names; the loop over the sheets below relies on the export
  // scenes coming first.
  EXPECT_EQ(written, (std::vector<std::string>{
                         "20-export-settings", "21-export-warnings", "22-export-progress",
                         "23-export-done", "24-export-failed", "25-relink", "26-match-banner"}));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(runFolder))
    left.push_back(entry.path().filename().string());
  // The listing is not recursive and has no set order, which does not matter with a single
  // expected entry.
  EXPECT_EQ(left, std::vector<std::string>{"Photos 4x3"});
  for (int i = 1; i <= 6; ++i) {
    const auto photo = runFolder / "Photos 4x3" / ("Sunrise 00" + std::to_string(i) + ".jpg");
    // Asks the reader for the size instead of loading the picture; 1600 × 1200 is 4:3.
    EXPECT_EQ(QImageReader(QString::fromStdString(photo.string())).size(), QSize(1600, 1200))
        << photo;
  }
  // The photo that was away while the relink sheet opened is back where it was.
  EXPECT_TRUE(std::filesystem::exists(project_->assets[6].path));

  // Each sheet tells the story of the project it shows: named as its saved file, with its own
  // frame count and size, and a failure naming the size the sheet's subtitle gives.
  const auto shows = [](const std::string& scene, const std::string& wanted) {
    // A search through no texts is false, so the "Untitled" check alone would pass on a sheet that
    // recorded nothing. The name check before it rules that out.
    return std::ranges::any_of(
        SnapshotOutput::shared().shownTexts[scene],
        [&](const std::string& text) { return text.find(wanted) != std::string::npos; });
  };
  const PixelSize size = project_->sequence.size();
  // Uses the default locale, so a count of a thousand or more carries that locale's group
  // separator: 1200 reads "1,200" in US English.
  const std::string frames = QLocale().toString(qint64{project_->totalFrames()}).toStdString();
  const std::string frameSize =
      std::to_string(size.width) + " \u00d7 " + std::to_string(size.height);
  // The first five are the export sheets; the relink sheet and the match banner are not held to
  // the sample's name.
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(written[i]);
    EXPECT_TRUE(shows(written[i], "Sunrise Timelapse \u00b7 ")) << "no sample's name";
    EXPECT_FALSE(shows(written[i], "Untitled"));
  }
  EXPECT_TRUE(shows("22-export-progress", " of " + frames)) << "progress counts other frames";
  EXPECT_TRUE(shows("23-export-done", frameSize)) << "the finished movie has another size";
  EXPECT_TRUE(shows("23-export-done", frames + " frames"));
  EXPECT_TRUE(shows("24-export-failed", "5120 \u00d7 2880"));
  // The sheet must contain both spellings, with and without spaces around the sign, so one cannot
  // stand in for the other.
  EXPECT_TRUE(shows("24-export-failed", "5120\u00d72880"));
  EXPECT_TRUE(
      shows("24-export-failed", std::string(ExportError::writerFailed("").recoverySuggestion())))
      << "the failure's own suggestion";
  SnapshotOutput::shared() = {};
}

}  // namespace
}  // namespace quorvale::devmodes::snapshots
