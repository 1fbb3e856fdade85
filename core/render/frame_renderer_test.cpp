/*
 * Renders small projects and checks the pixels, the photo keys asked for and the number of
 * decodes. The tests write one-colour PNG files into a scratch folder, record them as assets, and
 * let one renderer draw them through a cache that the fixture can also inspect. Expected results
 * come from known colours, from an offline card drawn separately, or from other renders of the
 * same project. Because the cache lives for a whole test, its decode count accumulates, so the
 * order of renders, prefetches and cache clearing within a test matters.
 */
#include "core/render/frame_renderer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>
#include <vips/vips8>

#include "core/media/file_access.hpp"
#include "core/platform/files/simulated_sandbox.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/images/vips_runtime.hpp"
#include "core/render/compositor.hpp"
#include "core/render/decode_bucket.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/placement_geometry.hpp"
#include "core/render/test_pictures.hpp"

namespace quorvale {
namespace frame_renderer_test {

using fixtures::ScratchFolder;
using testing_pictures::at;
using testing_pictures::Pixel;

// Alpha is part of the comparison, so a black pixel that is not fully opaque counts as lit in
// litBox.
constexpr Pixel opaqueBlack{0, 0, 0, 255};

// The smallest rectangle holding every pixel that is not opaque black: x, y, width, height.
struct Box {
  // A width of 0 means that nothing was lit; tests check it instead of comparing whole boxes.
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};
// Starts with an inside-out box, so the first lit pixel sets all four edges. A single lit pixel at
// (3, 2) gives left = right = 3 and top = bottom = 2, hence the box 3, 2, 1, 1.
Box litBox(const PixelImage& image) {
  std::int32_t left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (std::int32_t y = 0; y < image.height(); ++y)
    for (std::int32_t x = 0; x < image.width(); ++x)
      if (at(image, x, y) != opaqueBlack) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // No lit pixel moved the right edge off -1. Without this return an all-black image would give a
  // box with negative sizes.
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

bool allOpaque(const PixelImage& image) {
  for (std::int32_t y = 0; y < image.height(); ++y)
    for (std::int32_t x = 0; x < image.width(); ++x)
      if (image.pixel(x, y)[3] != 255) return false;
  return true;
}

// The fixture's members are built in the order they are declared and destroyed in reverse. The
// folder has to come first, as the registry's key path lies in it, and the renderer last, as its
// loader takes both the cache and the registry.
class FrameRendererTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  FileAccess registry{std::make_shared<SimulatedSandbox>(), folder / "key"};
  // Kept here as well as in the loader, so that tests can count decodes and empty the cache behind
  // the renderer's back.
  std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(ImageCache::exportBudget);
  FrameRenderer renderer{std::make_shared<ImageLoader>(cache, registry)};

  // A photo of one colour written as PNG (exact colours), recorded as an asset.
  MediaAsset photo(const std::string& name, int width, int height, std::vector<double> rgb) {
    // Throws because GoogleTest's fatal assertions only work in functions that return void, and
    // this one returns the asset.
    if (!vipsIsReady()) throw std::runtime_error("libvips did not start");
    const auto path = folder / name;
    (vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + rgb)
        .cast(VIPS_FORMAT_UCHAR)
        .pngsave(path.c_str());
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = path.string();
    asset.fileName = name;
    // The recorded size matches the file here. A test that needs a large photo can overwrite these
    // two fields without writing a large file.
    asset.pixelWidth = width;
    asset.pixelHeight = height;
    return asset;
  }

  static Project canvas(std::int64_t width, std::int64_t height) {
    Project project;
    project.sequence.width = width;
    project.sequence.height = height;
    return project;
  }

  static Clip clipOf(const MediaAsset& asset, std::int64_t frames) {
    Clip clip;
    clip.assetID = asset.id;
    clip.durationFrames = frames;
    return clip;
  }

  // Builds a new plan on each call, so changes made to the project between two calls show up in
  // the next frame. The renderer and its cache carry over.
  PixelImage frame(const Project& project, std::int64_t f, std::int32_t width,
                   std::int32_t height) {
    return renderer.image(f, RenderPlan(project), width, height);
  }

  // The offline card as the compositor draws it with a rasterizer of its own.
  static PixelImage card(std::string_view fileName, std::int32_t width, std::int32_t height,
                         Compositor::Unshown why = Compositor::Unshown::offline) {
    // A separate rasterizer keeps the expected card independent of text pictures held by the
    // renderer under test.
    TextRasterizer text;
    return Compositor::offlineCard(
        fileName,
        [&](const Compositor::TextRequest& r) {
          return text.image({r.text, r.fontPixels, r.color, r.backing, r.alignment, r.maxWidth});
        },
        width, height, why);
  }
};

TEST_F(FrameRendererTest, AnEmptyFrameIsOpaqueBlackOfTheExactSize) {
  // Besides an ordinary size, these cover odd sides, a single pixel and a frame far taller than it
  // is wide.
  for (const auto& [width, height] : {std::pair{64, 36}, {33, 17}, {1, 1}, {7, 400}}) {
    const PixelImage image = frame(canvas(width, height), 0, width, height);
    ASSERT_EQ(image.width(), width);
    ASSERT_EQ(image.height(), height);
    EXPECT_EQ(litBox(image).width, 0) << width << " x " << height;
    EXPECT_TRUE(allOpaque(image));
  }
}

TEST_F(FrameRendererTest, APhotoIsPlacedWithItsCaptionAndEveryPixelIsOpaque) {
  Project project = canvas(160, 90);
  // At 80 × 90 the photo fills the height of the 160 × 90 frame unscaled, so it covers columns 40
  // to 119 and leaves bars 40 pixels wide.
  const MediaAsset red = photo("red.png", 80, 90, {230, 20, 10});
  project.assets.push_back(red);
  Clip clip = clipOf(red, 30);
  clip.caption = Caption{.text = "Harbour",
                         .position = OverlayPosition::top,
                         .size = 0.2,
                         .color = RGBA::white(),
                         .backing = false};
  project.clips.push_back(clip);

  const PixelImage image = frame(project, 3, 160, 90);
  ASSERT_EQ(image.width(), 160);
  EXPECT_TRUE(allOpaque(image));
  // Fitted: a portrait photo in the middle with black bars left and right.
  EXPECT_EQ(at(image, 80, 80), (Pixel{230, 20, 10, 255}));
  EXPECT_EQ(at(image, 5, 45), opaqueBlack);
  EXPECT_EQ(at(image, 154, 45), opaqueBlack);
  // The caption is white text near the top: some pixels there turned light.
  int light = 0;
  // The columns stop at the photo's edges. Its green is only 20, so a green above 200 can only
  // come from the white caption.
  for (std::int32_t y = 0; y < 30; ++y)
    for (std::int32_t x = 40; x < 120; ++x) light += at(image, x, y)[1] > 200 ? 1 : 0;
  EXPECT_GT(light, 20);
}

TEST_F(FrameRendererTest, PhotosThatCannotBeShownBecomeTheOfflineCard) {
  Project project = canvas(160, 90);
  const MediaAsset gone = photo("gone.png", 64, 64, {200, 200, 200});
  std::filesystem::remove(gone.path);
  const MediaAsset damaged = photo("damaged.png", 64, 64, {200, 200, 200});
  {
    // Cutting the file in half leaves it in place but undecodable, which is a different failure
    // from the removed file above.
    const auto size = std::filesystem::file_size(damaged.path);
    std::filesystem::resize_file(damaged.path, size / 2);
  }
  project.assets.push_back(gone);
  project.assets.push_back(damaged);
  project.clips.push_back(clipOf(gone, 10));
  project.clips.push_back(clipOf(damaged, 10));
  project.clips.push_back(clipOf(gone, 10));
  // The last clip's asset is not in the project.
  project.clips.modify(project.clips.size() - 1,
                       [](Clip& orphan) { orphan.assetID = Uuid::random(); });

  // With three clips of ten frames, frames 2, 12 and 22 fall in the first, second and third.
  EXPECT_EQ(frame(project, 2, 160, 90), card("gone.png", 160, 90));
  EXPECT_EQ(frame(project, 12, 160, 90), card("damaged.png", 160, 90));
  // Without an asset there is no file name to print, so the card is expected with an empty one.
  EXPECT_EQ(frame(project, 22, 160, 90), card("", 160, 90));
  // Shows that the name changes the card's pixels; otherwise the comparisons above could not tell
  // one card from another.
  EXPECT_NE(card("gone.png", 160, 90), card("", 160, 90));

  // The rest of the frame is drawn as usual: the burn-in over the card.
  project.overlay.burnIn = BurnIn{.templateText = "{frame}", .size = 0.2};
  EXPECT_NE(frame(project, 2, 160, 90), card("gone.png", 160, 90));
}

TEST_F(FrameRendererTest, OverlayTextScalesWithTheFrameHeight) {
  Project project = canvas(400, 200);
  project.overlay.burnIn = BurnIn{.templateText = "{frame}",
                                  .position = OverlayPosition::bottomLeft,
                                  .size = 0.2,
                                  .color = RGBA::white(),
                                  .backing = false};
  // Both renders use the same frame number and so the same text; only the output size differs.
  // There is no clip, so the lit box holds the burn-in alone.
  const Box full = litBox(frame(project, 1234, 400, 200));
  const Box half = litBox(frame(project, 1234, 200, 100));
  ASSERT_GT(full.width, 0);
  ASSERT_GT(half.width, 0);
  EXPECT_NEAR(half.width, full.width / 2.0, 3);
  EXPECT_NEAR(half.height, full.height / 2.0, 3);
  // At the same relative place in the bottom-left corner.
  EXPECT_LT(full.x, 40);
  EXPECT_GT(full.y, 100);
  EXPECT_NEAR(half.x, full.x / 2.0, 2);
  // Compares bottom edges, since the text is anchored to the bottom of the frame.
  EXPECT_NEAR(half.y + half.height, (full.y + full.height) / 2.0, 2);
}

TEST_F(FrameRendererTest, AWatermarkImageIsDrawnAtItsShareOfTheWidthOrFallsBackToItsText) {
  Project project = canvas(320, 180);
  const MediaAsset mark = photo("mark.png", 200, 100, {255, 255, 255});
  project.overlay.watermark = Watermark{.text = "",
                                        .imagePath = mark.path,
                                        .opacity = 1.0,
                                        .position = OverlayPosition::bottomRight,
                                        .size = 0.2};
  // The canvas is black and has no clips, so this box is exactly the drawn mark.
  const Box box = litBox(frame(project, 0, 320, 180));
  // 0.2 of 320 pixels wide, its sides in proportion, 3.5 % of the height from the corner.
  EXPECT_EQ(box.width, 64);
  EXPECT_EQ(box.height, 32);
  // 3.5 % of 180 is 6.3 pixels, which cannot be met exactly on whole pixels; hence the tolerance
  // of 1.
  const double margin = 0.035 * 180;
  EXPECT_NEAR(320 - (box.x + box.width), margin, 1);
  EXPECT_NEAR(180 - (box.y + box.height), margin, 1);
  // Decoded at the first bucket at least twice the drawn width.
  const std::int64_t decodes = cache->decodeCount();
  // Twice the drawn 64 pixels is 128, and the bucket expected for it is 256. If the renderer had
  // decoded under another key, this request would cause a new decode and raise the count.
  ASSERT_TRUE(renderer.loader()->imageForKey(ImageKey{mark.path, 256}).has_value());
  EXPECT_EQ(cache->decodeCount(), decodes);

  // Half opacity: the mark is about half as bright.
  project.overlay.watermark->opacity = 0.5;
  const PixelImage dimmer = frame(project, 0, 320, 180);
  // White at half opacity over black is 127.5. The sample lies near the middle of the 64 × 32
  // mark, away from its edges.
  EXPECT_NEAR(at(dimmer, box.x + 30, box.y + 15)[0], 128, 2);

  // Its image gone: the text instead, or nothing at all without a text.
  std::filesystem::remove(mark.path);
  // Emptying the cache ensures that no decoded copy of the mark can stand in for the removed file.
  cache->removeAll();
  project.overlay.watermark->text = "Studio";
  project.overlay.watermark->opacity = 1.0;
  EXPECT_GT(litBox(frame(project, 0, 320, 180)).width, 0);
  project.overlay.watermark->text = "";
  EXPECT_EQ(litBox(frame(project, 0, 320, 180)).width, 0);
}

TEST_F(FrameRendererTest, TheFadeDarkensEverythingOverlaysIncluded) {
  Project project = canvas(160, 90);
  const MediaAsset grey = photo("grey.png", 160, 90, {200, 180, 160});
  project.assets.push_back(grey);
  project.clips.push_back(clipOf(grey, 10));
  project.overlay.watermark = Watermark{.text = "Studio",
                                        .imagePath = std::nullopt,
                                        .opacity = 1.0,
                                        .position = OverlayPosition::center,
                                        .size = 0.3};
  // The plan is reused and only the recipe's fade is changed, so the three renders differ in
  // nothing else.
  const RenderPlan plan(project);
  FrameRecipe recipe = plan.recipe(5);
  const PixelImage full = renderer.render(recipe, plan, 160, 90);
  recipe.fade = 0.5;
  const PixelImage half = renderer.render(recipe, plan, 160, 90);
  // Doubling the half-faded value should give back the full one: 200 fades to 100, and 2 × 100 -
  // 200 is 0. Being off by one level after rounding doubles to 2, which is the limit allowed
  // below.
  int most = 0;
  for (std::int32_t y = 0; y < 90; ++y)
    for (std::int32_t x = 0; x < 160; ++x)
      for (int c = 0; c < 3; ++c)
        most = std::max(most, std::abs(2 * half.pixel(x, y)[c] - full.pixel(x, y)[c]));
  EXPECT_LE(most, 2);
  EXPECT_TRUE(allOpaque(half));
  // The fade is a brightness factor, so 0 must leave pure black, watermark included.
  recipe.fade = 0.0;
  EXPECT_EQ(litBox(renderer.render(recipe, plan, 160, 90)).width, 0);
}

TEST_F(FrameRendererTest, FailedPhotosAreReportedAndThoseKnownNotToShowAreNotTried) {
  // The handler runs on whichever thread tried the load, which need not be the test's own, so the
  // list is guarded while it is appended to.
  std::mutex mutex;
  std::vector<std::string> failed;
  renderer.setLoadFailureHandler([&](const std::string& path) {
    const std::lock_guard lock(mutex);
    failed.push_back(path);
  });
  Project project = canvas(160, 90);
  const MediaAsset shown = photo("shown.png", 64, 64, {200, 200, 200});
  const MediaAsset known = photo("known.png", 64, 64, {90, 90, 90});
  const MediaAsset damaged = photo("damaged.png", 64, 64, {200, 200, 200});
  std::filesystem::resize_file(damaged.path, std::filesystem::file_size(damaged.path) / 2);
  project.assets.assign({shown, known, damaged});
  project.clips.assign({clipOf(shown, 10), clipOf(known, 10), clipOf(damaged, 10)});
  const RenderPlan plan(project, {known.id});

  // A readable photo too: the plan's word stands, as for one whose file no longer decodes.
  EXPECT_EQ(renderer.image(12, plan, 160, 90), card("known.png", 160, 90));
  EXPECT_EQ(renderer.image(15, plan, 160, 90), card("known.png", 160, 90));
  // Has to be checked before frame 3 is rendered, since that decodes the first photo. A count of 0
  // here proves that the known photo's file was never decoded.
  EXPECT_EQ(cache->decodeCount(), 0);
  EXPECT_TRUE(renderer.decodeRequests(10, 20, plan, 160, 90).empty());
  EXPECT_NE(renderer.image(3, plan, 160, 90), card("shown.png", 160, 90));
  EXPECT_TRUE(failed.empty());

  EXPECT_EQ(renderer.image(22, plan, 160, 90), card("damaged.png", 160, 90));
  renderer.prefetch(20, 30, plan, 160, 90);
  // One entry comes from the render and one from the prefetch. The prefetch covers ten frames of
  // the clip but reports once, as it asks for each key once; the second entry also shows that an
  // earlier failure does not stop a new try.
  EXPECT_EQ(failed, (std::vector{damaged.path, damaged.path}));

  // Once known to be unreadable, its card says so.
  const RenderPlan told(project, {known.id, damaged.id}, {damaged.id});
  const PixelImage unreadable = card("damaged.png", 160, 90, Compositor::Unshown::unreadable);
  EXPECT_EQ(renderer.image(22, told, 160, 90), unreadable);
  EXPECT_NE(unreadable, card("damaged.png", 160, 90));
  EXPECT_EQ(renderer.image(12, told, 160, 90), card("known.png", 160, 90));
}

TEST_F(FrameRendererTest, DecodeRequestsNameEachPhotoOnceInTheOrderFirstNeeded) {
  Project project = canvas(192, 108);
  const MediaAsset a = photo("a.png", 40, 30, {10, 10, 10});
  const MediaAsset b = photo("b.png", 40, 30, {20, 20, 20});
  project.assets.push_back(a);
  project.assets.push_back(b);
  project.clips.push_back(clipOf(a, 90));
  // The expected bucket is worked out with the geometry and bucket functions, so this test checks
  // which keys are asked for and in what order, not the bucket sizes themselves.
  const ImageKey keyA{
      a.path, decodeBucket(40, PlacementGeometry::decodeTarget(40, 30, 192, 108, FitMode::fit,
                                                               project.clips[0]))};
  EXPECT_EQ(renderer.decodeRequests(0, 90, RenderPlan(project), 192, 108), std::vector{keyA});

  Clip first = project.clips[0];
  first.transitionOut = Transition{.kind = TransitionKind::crossDissolve, .durationFrames = 10};
  project.clips.set(0, first);
  project.clips.push_back(clipOf(b, 90));
  project.clips.push_back(clipOf(a, 90));
  // Both photos have the same pixel size and fit, so they share a bucket and their keys differ
  // only in the path.
  const ImageKey keyB{b.path, keyA.bucket};
  const RenderPlan plan(project);
  // The range spans the dissolve, so both photos are needed, the outgoing one first.
  EXPECT_EQ(renderer.decodeRequests(80, 100, plan, 192, 108), (std::vector{keyA, keyB}));
  // The first photo returns in the third clip, so it is now listed second. The upper bound lies
  // far beyond the end, which is allowed: frames outside the timeline add nothing.
  EXPECT_EQ(renderer.decodeRequests(100, 1000, plan, 192, 108), (std::vector{keyB, keyA}));
  EXPECT_TRUE(renderer.decodeRequests(270, 400, plan, 192, 108).empty());
  EXPECT_TRUE(renderer.decodeRequests(-50, 0, plan, 192, 108).empty());

  // A missing asset asks for nothing and does not hide the next clip's photo.
  Clip orphan;
  orphan.assetID = Uuid::random();
  orphan.durationFrames = 5;
  project.clips.assign({orphan, clipOf(b, 5)});
  EXPECT_EQ(renderer.decodeRequests(0, 10, RenderPlan(project), 192, 108), std::vector{keyB});

  // Prefetching decodes exactly those photos; outside the timeline it does nothing.
  renderer.prefetch(500, 600, RenderPlan(project), 192, 108);
  // Also shows that listing the requests above decoded nothing.
  EXPECT_EQ(cache->decodeCount(), 0);
  renderer.prefetch(0, 10, RenderPlan(project), 192, 108);
  // Five frames show the photo, yet it is decoded once.
  EXPECT_EQ(cache->decodeCount(), 1);
  // Frame 7 lies in the second clip, frames 5 to 9, and is served by the prefetched picture, so
  // the count stays at 1.
  renderer.image(7, RenderPlan(project), 192, 108);
  EXPECT_EQ(cache->decodeCount(), 1);
}

// A monitor's renderer decodes at the buckets, an export's at the sizes it draws: a 4000 × 3000
// photo fitted into 1600 × 900 is drawn 1200 pixels wide, its bucket 2000; at half the scale
// it is drawn 600 wide, its bucket 1000. The last frame of each key's use comes with it.
TEST_F(FrameRendererTest, AnExportsRendererDecodesAtTheSizesItDraws) {
  Project project = canvas(1600, 900);
  MediaAsset a = photo("a.png", 40, 30, {10, 10, 10});
  // The file itself stays 40 × 30. The keys follow the size recorded in the asset, so no large
  // picture is needed.
  a.pixelWidth = 4000;
  a.pixelHeight = 3000;
  project.assets.push_back(a);
  project.clips.push_back(clipOf(a, 30));
  Clip smaller = clipOf(a, 20);
  smaller.transform.scale = 0.5;
  project.clips.push_back(smaller);
  const RenderPlan plan(project);

  // Uses the same loader as the fixture's renderer, so the decode-size setting is what makes the
  // keys differ.
  FrameRenderer exporting(renderer.loader(), Compositor::defaultCacheBudget,
                          FrameRenderer::DecodeSizes::drawn);
  using KeyUse = FrameRenderer::KeyUse;
  EXPECT_EQ(renderer.keyUses(0, 50, plan, 1600, 900),
            (std::vector<KeyUse>{{0, {a.path, 2000}, 29}, {30, {a.path, 1000}, 49}}));
  EXPECT_EQ(exporting.keyUses(0, 50, plan, 1600, 900),
            (std::vector<KeyUse>{{0, {a.path, 1200}, 29}, {30, {a.path, 600}, 49}}));
  // Uses are cut to the range asked about: the first key starts at 10 although its clip starts at
  // 0, and the second ends at 34, the last frame before the exclusive bound of 35.
  EXPECT_EQ(exporting.keyUses(10, 35, plan, 1600, 900),
            (std::vector<KeyUse>{{10, {a.path, 1200}, 29}, {30, {a.path, 600}, 34}}));
}

TEST_F(FrameRendererTest, ConcurrentRendersOfTransitionsAgreeWithOneAtATime) {
  Project project = canvas(96, 54);
  const MediaAsset a = photo("a.png", 120, 80, {250, 40, 40});
  const MediaAsset b = photo("b.png", 80, 120, {40, 40, 250});
  project.assets.push_back(a);
  project.assets.push_back(b);
  // The motion, the push, the caption and the burn-in bring photo placement, both sides of a
  // transition and text drawing into the concurrent renders.
  Clip first = clipOf(a, 20);
  first.motion.preset = MotionPreset::zoomIn;
  first.transitionOut = Transition{.kind = TransitionKind::push, .durationFrames = 12};
  Clip second = clipOf(b, 20);
  second.caption = Caption{.text = "Two"};
  project.clips.assign({first, second});
  project.overlay.burnIn = BurnIn{.templateText = "{frame} {filename}"};
  const RenderPlan plan(project);

  std::vector<PixelImage> serial;
  for (std::int64_t f = 0; f < plan.frameCount(); ++f)
    serial.push_back(renderer.image(f, plan, 96, 54));
  // Makes the threads decode the photos again at the same time, instead of finding them ready from
  // the serial pass.
  cache->removeAll();

  // Sized before the threads start, so each can append to its own vector without a lock and the
  // references they hold stay valid.
  std::vector<std::vector<PixelImage>> parallel(6);
  {
    // The threads join when this vector goes out of scope at the closing brace, so the results are
    // complete before they are compared.
    std::vector<std::jthread> threads;
    for (auto& results : parallel)
      threads.emplace_back([&] {
        // Runs backwards, so pictures are first needed in a different order than in the serial
        // pass. Result 0 is therefore the last frame, and result i is compared with serial frame
        // size - 1 - i.
        for (std::int64_t f = plan.frameCount() - 1; f >= 0; --f)
          results.push_back(renderer.image(f, plan, 96, 54));
      });
  }
  for (const auto& results : parallel)
    for (std::size_t i = 0; i < results.size(); ++i)
      EXPECT_EQ(results[i], serial[serial.size() - 1 - i]) << "frame " << serial.size() - 1 - i;
}

}  // namespace frame_renderer_test
}  // namespace quorvale
