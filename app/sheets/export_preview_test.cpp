/*
 * Tests the preview's size and frame arithmetic directly, and its render policy through a whole
 * ExportSheet. Rendering is asynchronous, so the tests pump the event loop and then count renders.
 */
#include "app/sheets/export_preview.hpp"

#include <gtest/gtest.h>

#include "app/sheets/export_sheet.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace export_preview_test {

using testing::processEventsUntil;
using testing::WorkspaceFixture;

TEST(ExportPreview, SizeAndFrameOfThePicture) {
  const struct {
    PixelSize sequence;
    PixelSize preview;
  } sizes[] = {{{1920, 1080}, {520, 292}},
               {{1080, 1350}, {416, 520}},
               {{400, 300}, {400, 300}},
               {{0, 0}, {2, 2}}};
  // 520 / 1920 takes 1080 to 292.5, which becomes the even 292. A 400 × 300 sequence is not
  // enlarged, and an empty one still gives 2 × 2.
  for (const auto& c : sizes) {
    EXPECT_EQ(exportPreviewSize(c.sequence), c.preview) << c.sequence.width;
  }
  const struct {
    std::int64_t playhead, total, frame;
  } frames[] = {{300, 120, 119}, {5, 120, 5}, {0, 1, 0}, {-3, 10, 0}};
  for (const auto& c : frames) {
    EXPECT_EQ(exportPreviewFrame(c.playhead, c.total), c.frame) << c.playhead;
  }
}

TEST(ExportPreview, RendersOnlyForRevisionOrPlayheadAndDropsStalePictures) {
  WorkspaceFixture f(testing::timeline(4, 10));
  ExportSheet sheet(*f.workspace);
  const ExportPreview& preview = sheet.preview();
  ASSERT_TRUE(processEventsUntil([&] { return !preview.image().isNull(); }));
  EXPECT_EQ(preview.renders(), 1);
  auto* frame = sheet.findChild<PreviewFrame*>(QStringLiteral("exportPreview"));
  ASSERT_NE(frame, nullptr);
  // Equal cache keys show that the frame holds the very picture the preview rendered.
  EXPECT_EQ(frame->image().cacheKey(), preview.image().cacheKey());

  // The form's settings are not the project: no new picture.
  ExportSettings gif;
  gif.container = ExportContainer::gif;
  sheet.setSettings(gif);
  QCoreApplication::processEvents();
  EXPECT_EQ(preview.renders(), 1);

  // Moves while a render is out: the one in flight lands stale and one more render follows.
  for (std::int64_t playhead : {3, 7, 12, 20, 25}) f.workspace->editor().setPlayheadFrame(playhead);
  ASSERT_TRUE(processEventsUntil([&] { return !preview.isRendering(); }));
  // One render from opening, one for the move to 3, and one for 25 when that picture lands stale.
  // The moves to 7, 12 and 20 never get a render of their own.
  EXPECT_EQ(preview.renders(), 3);
}

TEST(ExportPreview, AnEmptyTimelineShowsTheFilmSymbolWithoutRendering) {
  WorkspaceFixture f(Project{});
  ExportSheet sheet(*f.workspace);
  QCoreApplication::processEvents();
  EXPECT_EQ(sheet.preview().renders(), 0);
  EXPECT_TRUE(sheet.preview().image().isNull());
}

}  // namespace export_preview_test
}  // namespace quorvale::app
