#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>
#include <vips/vips8>

#include "core/media/file_access.hpp"
#include "core/model/project.hpp"
#include "core/platform/files/simulated_sandbox.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/images/vips_runtime.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/test_pictures.hpp"

namespace quorvale {
namespace frame_renderer_motion_test {

using namespace testing_pictures;

constexpr std::int32_t W = 256;
constexpr std::int32_t H = 144;
constexpr int photoWidth = 480;
constexpr int photoHeight = 320;
constexpr std::int64_t clipFrames = 240;  // eight seconds at 30 frames a second

// Waves a few pixels long in three directions: every sub-pixel move of the photo changes
// the rendered frame. Lossless, so the decoded photo is exactly this.
void writeDetailedPhoto(const std::filesystem::path& path) {
  ASSERT_TRUE(vipsIsReady());
  const vips::VImage xy = vips::VImage::xyz(photoWidth, photoHeight);
  const vips::VImage x = xy[0];
  const vips::VImage y = xy[1];
  const auto wave = [](const vips::VImage& degrees) { return degrees.sin() * 127 + 128; };
  wave(x * 17)
      .bandjoin(wave(y * 23))
      .bandjoin(wave((x + y) * 11))
      .cast(VIPS_FORMAT_UCHAR)
      .pngsave(path.c_str());
}

// A slow motion over a whole clip, rendered frame after frame as the monitor and the exporters
// do, must change the picture evenly: each frame by as much as the eased motion moves between
// the two frames. Placing the photo on whole pixels, a motion progress that moves in steps, or
// an averaged-down photo swapped for another of a different size part-way through would show as
// frames that do not change followed by frames that jump.
TEST(FrameRendererMotion, SlowMotionChangesTheFrameEvenlyThroughTheClip) {
  fixtures::ScratchFolder folder;
  FileAccess registry{std::make_shared<SimulatedSandbox>(), folder / "key"};
  const auto photoPath = folder / "detail.png";
  writeDetailedPhoto(photoPath);
  const MediaAsset asset(Uuid::random(), photoPath.string(), std::nullopt, std::nullopt, photoWidth,
                         photoHeight, 0, std::nullopt, std::nullopt, Date::fromUnixSeconds(0),
                         std::nullopt);

  const struct {
    MotionPreset preset;
    Easing easing;
    FitMode fit;
    Background background;
  } cases[] = {
      {MotionPreset::zoomIn, Easing::linear, FitMode::fill, Background::black()},
      {MotionPreset::zoomOut, Easing::easeInOut, FitMode::fit, Background::defaultBlur()},
      {MotionPreset::panRight, Easing::linear, FitMode::fill, Background::black()},
      {MotionPreset::panUp, Easing::easeOut, FitMode::fill, Background::black()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.preset)) + ", " + std::string(rawValue(c.easing)));
    Project project;
    project.sequence.width = W;
    project.sequence.height = H;
    project.sequence.background = c.background;
    Clip clip;
    clip.assetID = asset.id;
    clip.durationFrames = clipFrames;
    clip.fit = c.fit;
    clip.motion = Motion{.preset = c.preset, .amount = 1.0, .easing = c.easing};
    project.assets.assign({asset});
    project.clips.assign({clip});
    const RenderPlan plan(project);
    FrameRenderer renderer(std::make_shared<ImageLoader>(
        std::make_shared<ImageCache>(ImageCache::exportBudget), registry));

    // Per pair of neighbouring frames: how much the picture changed, and how far the eased
    // motion moved between them (its progress runs from 0 on the first frame to 1 on the last).
    std::vector<double> changes, steps;
    PixelImage previous = renderer.image(0, plan, W, H);
    double previousEased = 0.0;
    for (std::int64_t frame = 1; frame < clipFrames; ++frame) {
      const double eased =
          apply(c.easing, static_cast<double>(frame) / static_cast<double>(clipFrames - 1));
      PixelImage current = renderer.image(frame, plan, W, H);
      changes.push_back(static_cast<double>(totalDifference(previous, current)));
      steps.push_back(eased - previousEased);
      previous = std::move(current);
      previousEased = eased;
    }
    ASSERT_EQ(renderer.loader()->cache()->decodeCount(), 1);

    // The change per unit of motion, where the motion runs at least at a quarter of its top
    // speed (an eased motion barely moves at its slow end, where 8-bit pixels may not change),
    // against the mean of that rate over the frames around it: the rate drifts slowly through
    // a zoom, as the detail it moves grows with it, and wobbles a little as the sampler places
    // pixels to a thirty-second of a pixel, but never steps. The photo's edges move a sixth to
    // a third of a pixel a frame, so whole-pixel placement would leave most frames unchanged
    // and make the rest jump.
    const double topSpeed = *std::max_element(steps.begin(), steps.end());
    std::vector<double> rates;
    for (std::size_t i = 0; i < steps.size(); ++i)
      if (steps[i] >= 0.25 * topSpeed) rates.push_back(changes[i] / steps[i]);
    ASSERT_GT(rates.size(), steps.size() / 2);
    constexpr std::ptrdiff_t around = 10;
    const auto count = static_cast<std::ptrdiff_t>(rates.size());
    for (std::ptrdiff_t i = 0; i < count; ++i) {
      const auto from = rates.begin() + std::max<std::ptrdiff_t>(0, i - around);
      const auto to = rates.begin() + std::min(count, i + around + 1);
      const double local = std::accumulate(from, to, 0.0) / static_cast<double>(to - from);
      const double rate = rates[static_cast<std::size_t>(i)];
      ASSERT_GT(rate, 0.75 * local) << "at the " << i << "th measured pair of frames";
      ASSERT_LT(rate, 1.25 * local) << "at the " << i << "th measured pair of frames";
    }
  }
}

}  // namespace frame_renderer_motion_test
}  // namespace quorvale
