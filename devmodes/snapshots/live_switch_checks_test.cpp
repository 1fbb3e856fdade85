/*
 * Runs the live-switch checks on small labels and plain pictures, without any workspace. One kind
 * of label follows the text scale and must pass; the other sets its font once and must fail. Every
 * test starts at the medium size with a temporary output folder, so the files left there tell a
 * mismatch from a pass.
 */
#include "devmodes/snapshots/live_switch_checks.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdio>

#include "app/kit/text_scale.hpp"
#include "devmodes/snapshots/snapshot_test_support.hpp"

namespace quorvale::devmodes::snapshots {
namespace {

// A label whose font follows the text size, or one that takes it once and never again.
std::unique_ptr<QWidget> sizedLabel(bool follows) {
  auto label = std::make_unique<QLabel>("Aa Bb Cc Dd Ee Ff Gg");
  // The callback keeps a bare pointer, since ownership of the label leaves with the return.
  QLabel* shown = label.get();
  const auto refresh = [shown] {
    QFont font = shown->font();
    font.setPixelSize(static_cast<int>(14 * app::TextScale::shared().scale()));
    shown->setFont(font);
  };
  refresh();
  if (follows) app::followTextScale(shown, refresh);
  return label;
}

class LiveSwitch : public ::testing::Test {
 protected:
  // The output record is one shared object: it is reset first, then pointed at this test's own
  // folder.
  void SetUp() override {
    testing::memoryPreferences().setTextSize(app::TextSize::medium);
    SnapshotOutput::shared() = {};
    SnapshotOutput::shared().directory = folder_.path().toStdString();
  }
  // Runs before folder_ is deleted, so the shared record does not keep the path of a removed
  // folder.
  void TearDown() override { SnapshotOutput::shared() = {}; }

  static LiveSubject subject(std::string name, bool follows) {
    // No fixture, no workspaces and a fixed size, so the label's font is what can differ between
    // the two renders.
    return {std::move(name), {}, [follows] { return sizedLabel(follows); },
            false,           {}, [] { return QSize(300, 60); }};
  }
  QStringList files() const { return QDir(folder_.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir folder_;
};

TEST_F(LiveSwitch, TheOtherSizeIsLargeUnlessTheRunIsLarge) {
  EXPECT_EQ(otherTextSize(app::TextSize::small), app::TextSize::large);
  EXPECT_EQ(otherTextSize(app::TextSize::medium), app::TextSize::large);
  EXPECT_EQ(otherTextSize(app::TextSize::large), app::TextSize::small);
}

TEST_F(LiveSwitch, AViewThatFollowsTheTextSizeMatchesAndWritesNothing) {
  ASSERT_TRUE(runLiveSwitchChecks({subject("follows", true)}).has_value());
  EXPECT_TRUE(files().isEmpty());
  EXPECT_EQ(app::Preferences::shared().textSize(), app::TextSize::medium);
}

TEST_F(LiveSwitch, AViewThatSkipsItsFontRefreshFailsWithBothPicturesWritten) {
  // The mismatch is counted and the run goes on; the second subject passes and so adds neither to
  // the count nor to the files.
  const auto outcome = runLiveSwitchChecks({subject("stale", false), subject("follows", true)});
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), "liveSwitchDiffers(1)");
  EXPECT_EQ(files(), QStringList({"live-stale-fresh.png", "live-stale-switched.png"}));
  // The run's size is back once the checks end, matched or not.
  EXPECT_EQ(app::Preferences::shared().textSize(), app::TextSize::medium);
}

TEST_F(LiveSwitch, PicturesOfOtherSizesFailAndAFailedWriteEndsTheCompare) {
  // Both pictures are all black, so their widths, 10 and 12, are the only ground for a mismatch.
  QImage small(10, 10, QImage::Format_RGBA8888);
  small.fill(Qt::black);
  QImage wide(12, 10, QImage::Format_RGBA8888);
  wide.fill(Qt::black);
  const auto passed = compareLiveSwitch("sizes", small, wide, app::TextSize::medium);
  ASSERT_TRUE(passed.has_value());
  EXPECT_FALSE(*passed);
  EXPECT_EQ(files(), QStringList({"live-sizes-fresh.png", "live-sizes-switched.png"}));
  EXPECT_TRUE(*compareLiveSwitch("same", small, small, app::TextSize::medium));

  // This folder does not exist, so the write fails and the result is an error instead of false.
  SnapshotOutput::shared().directory = folder_.filePath("missing").toStdString();
  EXPECT_FALSE(compareLiveSwitch("sizes", small, wide, app::TextSize::medium).has_value());
}

TEST_F(LiveSwitch, TheLineTellsTheSizesAndTheShareAtTheToleranceBoundary) {
  // Takes the picture by value, so the caller's stays black. It whitens pixels along the top row,
  // so count must not exceed the width; here it is at most 2 of 50 and 21 of 100.
  const auto changed = [](QImage picture, int count) {
    for (int i = 0; i < count; ++i) picture.setPixelColor(i, 0, Qt::white);
    return picture;
  };
  // 50 by 20 is 1000 pixels, so 2 changed ones are 0.2 %, which passes; 100 by 100 is 10000, so 21
  // are 0.21 %, which fails.
  QImage thousand(50, 20, QImage::Format_RGBA8888);
  thousand.fill(Qt::black);
  QImage tenThousand(100, 100, QImage::Format_RGBA8888);
  tenThousand.fill(Qt::black);
  const struct {
    QImage fresh;
    int changedPixels;
    app::TextSize run;
    bool passes;
    const char* line;
  } cases[] = {
      {thousand, 2, app::TextSize::medium, true,
       "\u2713 live switch Large \u2192 Medium matches a fresh render: edge (0.200 % of pixels "
       "differ)\n"},
      {tenThousand, 21, app::TextSize::small, false,
       "\u2717 live switch Large \u2192 Small differs from a fresh render: edge (0.21 % of pixels "
       "differ)\n"},
      {thousand, 0, app::TextSize::large, true,
       "\u2713 live switch Small \u2192 Large matches a fresh render: edge (0.000 % of pixels "
       "differ)\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    const auto passed =
        compareLiveSwitch("edge", c.fresh, changed(c.fresh, c.changedPixels), c.run);
    // Pushes the printed line out of the C buffer before the captured text is read.
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
    ASSERT_TRUE(passed.has_value());
    EXPECT_EQ(*passed, c.passes) << c.line;
  }
}

}  // namespace
}  // namespace quorvale::devmodes::snapshots
