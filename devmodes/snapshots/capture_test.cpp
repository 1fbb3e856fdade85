/*
 * Tests the snapshot path from settling a window to the files on disk. Each case renders a plain
 * label through render() or snapshot() and looks at the size, the title, the index entries or the
 * error that comes back. SnapshotOutput is shared by the process, so the fixture points it at a
 * temporary folder and clears it around each test.
 */
#include "devmodes/snapshots/capture.hpp"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <chrono>

#include "devmodes/shared/windowless_workspace.hpp"
#include "devmodes/snapshots/settle.hpp"
#include "devmodes/snapshots/snapshot_test_support.hpp"

namespace quorvale::devmodes::snapshots {
namespace {

using namespace std::chrono_literals;

TEST(Settle, AnIdleWindowIsLaidOutAndPaintedSevenTimesWithSixPauses) {
  testing::application();
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(40, 30);
  window.show();
  SettleCounts counts;
  // The steady clock can't be set back during the test. Six pauses of 60 ms give a lower bound of
  // 360 ms; there is no upper one, as a busy machine may take longer.
  const auto started = std::chrono::steady_clock::now();
  settle(window, {}, {}, &counts);
  EXPECT_EQ(counts.layoutRounds, 7);
  EXPECT_EQ(counts.pauses, 6);
  // Every pass pauses even when nothing is pending.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 6 * 60ms);
}

// Within this unnamed namespace the name means the fixture and hides the struct that render()
// returns, so the tests take results with auto.
class Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::memoryPreferences();
    // The reset comes before the directory is set, since assigning a fresh value puts the
    // directory back to its default.
    SnapshotOutput::shared() = {};
    SnapshotOutput::shared().directory = folder_.path().toStdString();
  }
  // Runs before folder_ is destroyed, so the shared output doesn't go on pointing at a deleted
  // folder.
  void TearDown() override { SnapshotOutput::shared() = {}; }

  static std::unique_ptr<QWidget> label() { return std::make_unique<QLabel>("Snapshot"); }

  QTemporaryDir folder_;
};

TEST_F(Capture, ABorderlessPictureIsTheRequestedSizeAndATitledOneTakesItsStripOnTop) {
  auto borderless = render(label(), {"plain", {380, 620}, {}, false, {}});
  ASSERT_TRUE(borderless.has_value()) << borderless.error();
  EXPECT_EQ(borderless->points, QSize(380, 620));
  EXPECT_EQ(borderless->image.format(), QImage::Format_RGBA8888);
  auto titled = render(label(), {"titled", {380, 620}, {}, true, {}});
  ASSERT_TRUE(titled.has_value());
  EXPECT_EQ(titled->points.width(), 380);
  // The strip's height is private to capture.cpp, so the test only asks that something was added
  // to the 620 points.
  EXPECT_GT(titled->points.height(), 620);
}

TEST_F(Capture, APrepareActionRunsOnceAndTheRootGetsItsSizeBack) {
  int prepared = 0;
  QWidget* shown = nullptr;
  auto root = label();
  // Taken before the move, as the action needs the root while render() owns it. The pointer
  // dangles once render() returns.
  shown = root.get();
  auto captured = render(std::move(root), {"prepared", {200, 100}, {}, false, [&] {
                                             ++prepared;
                                             // Without the size being applied again after the
                                             // action, the root would be grabbed at 50×50 inside
                                             // the 200×100 window.
                                             shown->setFixedSize(50, 50);
                                           }});
  ASSERT_TRUE(captured.has_value());
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(captured->points, QSize(200, 100));
}

TEST_F(Capture, ASnapshotWritesItsPictureAndIndexEntryAndASecondOfTheSameNameReplacesIt) {
  ASSERT_TRUE(snapshot(label(), "01-first", {120, 80}, false, {}, "First").has_value());
  ASSERT_TRUE(snapshot(label(), "01-first", {60, 40}, false, {}, "Again").has_value());
  const QString file = folder_.filePath("01-first.png");
  // The second picture's size: 2 pixels per point in the mode, 1 in this test process.
  EXPECT_EQ(QImageReader(file).size(), QSize(60, 40) * testing::application().devicePixelRatio());
  // The index gets one entry per call, so the name is listed twice although a single file is left.
  const std::vector<IndexEntry> expected{{"01-first", "First"}, {"01-first", "Again"}};
  EXPECT_EQ(SnapshotOutput::shared().indexEntries, expected);
  ASSERT_TRUE(writeIndex(SnapshotOutput::shared().directory).has_value());
  QFile index(folder_.filePath("INDEX.txt"));
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  EXPECT_EQ(index.readAll().toStdString(), indexText(expected));
}

TEST_F(Capture, AFailedWriteLeavesNoFileNoIndexEntry) {
  // The subfolder is never created and QSaveFile doesn't make folders, so opening the file fails
  // and nothing is recorded.
  SnapshotOutput::shared().directory = folder_.filePath("missing").toStdString();
  const auto written = snapshot(label(), "05-timeline-fit", {120, 80}, false, {}, "Fit");
  ASSERT_FALSE(written.has_value());
  EXPECT_FALSE(written.error().empty());
  EXPECT_TRUE(SnapshotOutput::shared().indexEntries.empty());
  EXPECT_FALSE(writeIndex(folder_.filePath("missing").toStdString()).has_value());
}

TEST_F(Capture, TheWindowIsTitledAfterTheProjectOnceItHoldsPhotos) {
  auto empty = makeWindowlessWorkspace(Project{});
  // The photo's file needn't exist: the title depends only on whether the project's asset list is
  // empty.
  Project withPhoto;
  withPhoto.assets.push_back(MediaAsset(Uuid::random(), "/nowhere/a.jpg", std::nullopt,
                                        std::nullopt, 10, 10, 1, std::nullopt, std::nullopt,
                                        Date::now(), std::nullopt));
  auto full = makeWindowlessWorkspace(withPhoto);
  // The title is gathered inside the prepare action, the one moment the test can reach the window;
  // it is gone when render() returns. The separators keep the two titles apart and in order.
  QString seen;
  for (auto* workspace : {&empty->workspace(), &full->workspace()}) {
    auto root = label();
    QWidget* shown = root.get();
    ASSERT_TRUE(render(std::move(root), {"t",
                                         {100, 60},
                                         {workspace},
                                         true,
                                         [&] { seen += shown->window()->windowTitle() + "|"; }})
                    .has_value());
  }
  EXPECT_EQ(seen, "Untitled|Sunrise Timelapse|");
}

}  // namespace
}  // namespace quorvale::devmodes::snapshots
