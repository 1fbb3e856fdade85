/*
 * Runs the rendered frame source over real image files in a scratch folder. Both tests build the
 * same two-clip project, wrap a fresh renderer in a source and then drive it by hand, rendering
 * frames and looking at its plan, prefetcher and list of vanished photos. Which files exist when
 * the source is made matters, because unreadable photos are sorted out in its constructor.
 */
#include "core/export/rendered_frame_source.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/media/file_access.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace rendered_frame_source_test {

// Two clips of ten frames over photos a.jpg and b.jpg in `folder`.
Project twoClips(const std::filesystem::path& folder) {
  // Writes no files: each test decides which of the two photos exist. The clips find their photos
  // by the random asset ids, and a.jpg covers frames 0 to 9, b.jpg 10 to 19.
  Project project;
  project.sequence.setSize({64, 36});
  std::vector<MediaAsset> assets;
  std::vector<Clip> clips;
  for (const char* name : {"a.jpg", "b.jpg"}) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = (folder / name).string();
    asset.fileName = name;
    assets.push_back(asset);
    Clip clip;
    clip.assetID = asset.id;
    clip.durationFrames = 10;
    clips.push_back(clip);
  }
  project.assets.assign(assets);
  project.clips.assign(clips);
  return project;
}

TEST(RenderedFrameSourceTest, RendersAtTheAskedSizeUnlessStopped) {
  const fixtures::ScratchFolder folder;
  FileAccess registry{std::make_shared<SimulatedSandbox>(), folder / "key"};
  const auto renderer = std::make_shared<FrameRenderer>(std::make_shared<ImageLoader>(
      std::make_shared<ImageCache>(ImageCache::exportBudget), registry));
  // Written before the source is made, so both photos count as readable and both get a prefetch
  // request.
  for (const char* name : {"a.jpg", "b.jpg"}) fixtures::writeTestImage(folder / name, 8, 8, ".jpg");
  const Project project = twoClips(folder.path());
  RenderedFrameSource source(renderer, project, {64, 36}, 2);
  EXPECT_EQ(source.plan().frameCount(), 20);
  ASSERT_EQ(source.prefetcher().requests().size(), 2u);

  source.advance(0);
  // Both requests have been handed out by now, which leaves the index one past the last.
  EXPECT_EQ(source.prefetcher().nextRequest(), 2u);
  const FrameRecipe recipe = source.plan().recipe(0);
  // Half the size the source was made for, to show that render follows its own argument.
  const PixelImage frame = source.render(recipe, {32, 18}, {});
  EXPECT_EQ(frame.width(), 32);
  EXPECT_EQ(frame.height(), 18);
  EXPECT_EQ(frame.pixel(0, 0)[3], 255);

  std::stop_source stop;
  stop.request_stop();
  // The recipe that just rendered gives an empty picture now, as the stop is tested before any
  // drawing.
  EXPECT_TRUE(source.render(recipe, {32, 18}, stop.get_token()).empty());

  source.cancelPrefetch();
  EXPECT_EQ(source.prefetcher().taskCount(), 0u);
}

// Photos missing when the export starts are placeholders from the first frame, never tried
// and never reported as vanished; one that goes away later is.
TEST(RenderedFrameSourceTest, OnlyPhotosThatGoAwayDuringTheExportVanish) {
  const fixtures::ScratchFolder folder;
  FileAccess registry{std::make_shared<SimulatedSandbox>(), folder / "key"};
  // A budget of 1 in place of the export's leaves next to no room for a decoded b.jpg, so that
  // renders after its removal need the file again.
  const auto renderer = std::make_shared<FrameRenderer>(
      std::make_shared<ImageLoader>(std::make_shared<ImageCache>(1), registry));
  fixtures::writeTestImage(folder / "b.jpg", 8, 8, ".jpg");
  const Project project = twoClips(folder.path());  // a.jpg is missing
  RenderedFrameSource source(renderer, project, {64, 36}, 2);
  // The missing a.jpg went into the plan's unshown set, and the single request left is for b.jpg.
  EXPECT_EQ(source.plan().unshown.size(), 1u);
  EXPECT_EQ(source.prefetcher().requests().size(), 1u);

  // Frame 0 draws the placeholder for a.jpg and frame 10 draws b.jpg; neither counts as vanished.
  for (const std::int64_t frame : {0, 10})
    (void)source.render(source.plan().recipe(frame), {32, 18}, {});
  EXPECT_TRUE(source.vanishedPhotos().empty());

  std::filesystem::remove(folder / "b.jpg");
  // Frames 10 and 11 both need the removed photo, yet it is listed once because its path is
  // remembered. Frame 0 shows that a.jpg still goes unreported.
  for (const std::int64_t frame : {0, 10, 11})
    (void)source.render(source.plan().recipe(frame), {32, 18}, {});
  EXPECT_EQ(source.vanishedPhotos(), std::vector<std::string>{"b.jpg"});
}

}  // namespace rendered_frame_source_test
}  // namespace quorvale
