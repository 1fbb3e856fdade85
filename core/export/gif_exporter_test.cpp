#include "core/export/gif_exporter.hpp"

#include <gtest/gtest.h>
#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count (its allocator replaces glibc's, whose count is then 0).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <new>
#include <numeric>
#include <string>

#include "core/export/export_estimator.hpp"
#include "core/export/export_test_support.hpp"
#include "core/export/gif_plan.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace gif_exporter_test {

namespace fs = std::filesystem;
using fixtures::colourOfFrame;
using fixtures::projectWithClips;
using fixtures::SourceLog;
using fixtures::syntheticFrames;

std::vector<std::int64_t> oneFrameClips(std::int64_t count) {
  return std::vector<std::int64_t>(static_cast<std::size_t>(count), 1);
}

ExportSettings gifSettings(double maxFrameRate = 15.0, std::int64_t plays = 0, double scale = 1.0) {
  ExportSettings settings;
  settings.container = ExportContainer::gif;
  settings.gif.maxFrameRate = maxFrameRate;
  settings.gif.loopCount = plays;
  settings.scale = scale;
  return settings;
}

// Bytes the program has allocated and not freed, as its allocator counts them.
std::int64_t bytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class GIFExporterTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixtures::haveGifsicle()) << "gifsicle is missing: run scripts/install-deps";
    fs::create_directories(staging);
  }

  fixtures::ScratchFolder folder;
  fs::path staging = folder / "staging";
  fs::path destination = folder / "out.gif";
  std::shared_ptr<SourceLog> log = std::make_shared<SourceLog>();
};

// The outside reader sees the frames the plan chose, each with the plan's delay, and every
// frame shows its own sequence frame.
TEST_F(GIFExporterTest, WritesThePlannedFramesWithThePlannedDelay) {
  struct Case {
    std::int64_t sequenceFrames;
    FrameRate rate;
    double maxFrameRate;
    std::vector<std::int64_t> shown;
    std::int64_t delay;
  };
  const Case cases[] = {
      {10, FrameRate(30, 1), 15, {0, 2, 4, 6, 8}, 7},
      {6, FrameRate(12, 1), 15, {0, 1, 2, 3, 4, 5}, 9},  // limited to the sequence rate
      {4, FrameRate(60, 1), 60, {0, 1, 2, 3}, 2},        // at most 50 per second
      {3, FrameRate(25, 1), std::numeric_limits<double>::quiet_NaN(), {0}, 100},
      {3, FrameRate(25, 1), 0, {0}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sequenceFrames << " frames, max " << c.maxFrameRate);
    log = std::make_shared<SourceLog>();
    const Project project = projectWithClips(oneFrameClips(c.sequenceFrames), {32, 16}, c.rate);

    const ExportOutcome outcome = GIFExporter::exportProject(
        project, gifSettings(c.maxFrameRate), destination, syntheticFrames(log), staging);
    ASSERT_TRUE(outcome.has_value());

    const auto count = static_cast<std::int64_t>(c.shown.size());
    EXPECT_EQ(log->rendered, c.shown);
    EXPECT_EQ(log->advanced, c.shown);
    EXPECT_EQ(log->prefetchStops, 1);
    const fixtures::GIFInfo info = fixtures::gifsicleInfo(destination);
    EXPECT_EQ(info.images, count);
    EXPECT_EQ(info.delays, std::vector<std::int64_t>(c.shown.size(), c.delay));

    const fixtures::DecodedFrames frames = fixtures::decodeFrames(destination);
    ASSERT_EQ(frames.count, count);
    EXPECT_EQ(frames.width, 32);
    EXPECT_EQ(frames.pageHeight, 16);
    for (std::int64_t i = 0; i < count; ++i) {
      const auto shown = c.shown[static_cast<std::size_t>(i)];
      EXPECT_TRUE(fixtures::near(frames.colourAt(i, 5, 9), colourOfFrame(shown), 3))
          << "frame " << i;
    }

    EXPECT_EQ(outcome->url, destination);
    EXPECT_EQ(outcome->size, (PixelSize{32, 16}));
    EXPECT_EQ(outcome->frameCount, count);
    EXPECT_DOUBLE_EQ(outcome->durationSeconds, static_cast<double>(count * c.delay) / 100.0);
    EXPECT_EQ(outcome->fileSize, static_cast<std::int64_t>(fs::file_size(destination)));
    EXPECT_FALSE(outcome->hasAudio);
    EXPECT_GE(outcome->elapsedSeconds, 0.0);
    EXPECT_EQ(entries(staging), 0u);
  }
}

// A pattern that moves across the frame: ramps in every channel and a bright square, shifted
// by a few pixels each frame, so neighbouring frames are alike but never the same.
PixelImage movingPattern(std::int64_t frame, PixelSize size) {
  PixelImage picture = PixelImage::allocate(static_cast<std::int32_t>(size.width),
                                            static_cast<std::int32_t>(size.height));
  const auto shift = static_cast<std::int32_t>(frame * 3);
  for (std::int32_t y = 0; y < picture.height(); ++y)
    for (std::int32_t x = 0; x < picture.width(); ++x) {
      std::uint8_t* p = picture.row(y) + x * PixelImage::bytesPerPixel;
      const bool square =
          (x - shift % picture.width() + picture.width()) % picture.width() < 12 &&
          (y - shift / 2 % picture.height() + picture.height()) % picture.height() < 12;
      p[0] = static_cast<std::uint8_t>(square ? 250 : (x + shift) * 4);
      p[1] = static_cast<std::uint8_t>(square ? 250 : (y * 5 + shift) % 200);
      p[2] = static_cast<std::uint8_t>(square ? 240 : (x + y + 2 * shift) * 2);
      p[3] = 255;
    }
  return picture;
}

// Mean absolute difference per channel between a decoded GIF frame and a picture.
double meanDifference(const fixtures::DecodedFrames& frames, std::int64_t page,
                      const PixelImage& picture) {
  const vips::VImage shown = frames.image.extract_area(
      0, static_cast<int>(page) * frames.pageHeight, frames.width, frames.pageHeight);
  std::vector<std::uint8_t> expected;
  for (std::int32_t y = 0; y < picture.height(); ++y)
    for (std::int32_t x = 0; x < picture.width(); ++x)
      for (int c = 0; c < 3; ++c) expected.push_back(picture.row(y)[x * 4 + c]);
  const vips::VImage reference = vips::VImage::new_from_memory(
      expected.data(), expected.size(), picture.width(), picture.height(), 3, VIPS_FORMAT_UCHAR);
  return (shown.extract_band(0, vips::VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT) -
          reference.cast(VIPS_FORMAT_FLOAT))
      .abs()
      .avg();
}

// Frames are quantised on several threads at once and the renders overlap; the file must
// still hold every frame in its place, each nearest to its own picture and close to it.
TEST_F(GIFExporterTest, EveryFrameOfAMovingPatternLandsInItsPlace) {
  const PixelSize size{80, 60};
  for (const std::size_t renders : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(testing::Message() << renders << " renders at once");
    log = std::make_shared<SourceLog>();
    log->concurrency = renders;
    const auto paint = [](const FrameRecipe& recipe, PixelSize s, std::stop_token) {
      return movingPattern(recipe.frame, s);
    };
    const ExportOutcome outcome =
        GIFExporter::exportProject(projectWithClips(oneFrameClips(90), size), gifSettings(50),
                                   destination, syntheticFrames(log, paint), staging);
    ASSERT_TRUE(outcome.has_value());
    const std::int64_t count = outcome->frameCount;
    ASSERT_EQ(count, 75);  // 25 frames a second of a 30-frame-a-second sequence

    const fixtures::DecodedFrames frames = fixtures::decodeFrames(destination);
    ASSERT_EQ(frames.count, count);
    const GIFPlan plan = GIFPlan::make(90, FrameRate(30, 1), 50);
    std::vector<PixelImage> pictures;
    for (std::int64_t i = 0; i < count; ++i)
      pictures.push_back(movingPattern(plan.sourceFrame(i), size));
    for (std::int64_t i = 0; i < count; ++i) {
      const double own = meanDifference(frames, i, pictures[static_cast<std::size_t>(i)]);
      // Dithered into 256 colours, a frame stays within a few levels of its picture, where
      // the next frame's picture is five times as far.
      EXPECT_LT(own, 8.0) << "frame " << i;
      for (std::int64_t j = std::max<std::int64_t>(0, i - 3); j < std::min(count, i + 4); ++j) {
        if (j == i) continue;
        EXPECT_GT(meanDifference(frames, i, pictures[static_cast<std::size_t>(j)]), own)
            << "frame " << i << " looks more like frame " << j;
      }
    }
  }
}

// Players repeat a GIF as often as its loop field says after the first showing, so the number
// of plays the user chose is written one lower, and a single play carries no loop field.
TEST_F(GIFExporterTest, LoopFieldGivesTheChosenNumberOfPlays) {
  struct Case {
    std::int64_t plays;
    std::optional<std::string> loop;
  };
  const Case cases[] = {
      {0, "forever"}, {1, std::nullopt},                          // "Play Once"
      {2, "count 1"}, {3, "count 2"},    {70000, "count 65535"},  // the most the field holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.plays << " plays");
    const ExportOutcome outcome =
        GIFExporter::exportProject(projectWithClips(oneFrameClips(4)), gifSettings(15, c.plays),
                                   destination, syntheticFrames(log), staging);
    ASSERT_TRUE(outcome.has_value());
    const fixtures::GIFInfo info = fixtures::gifsicleInfo(destination);
    EXPECT_EQ(info.images, 2);
    EXPECT_EQ(info.loop, c.loop);
  }
}

TEST_F(GIFExporterTest, ScalesTheSequenceSize) {
  const ExportOutcome outcome =
      GIFExporter::exportProject(projectWithClips({2}, {200, 100}), gifSettings(15, 0, 0.5),
                                 destination, syntheticFrames(log), staging);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->size, (PixelSize{100, 50}));
  ASSERT_FALSE(log->sizes.empty());
  EXPECT_EQ(log->sizes.front(), (PixelSize{100, 50}));
  EXPECT_EQ(fixtures::gifsicleInfo(destination).imageSizes.front(), "100x50");
}

// A frame whose recipe repeats the previous frame's static key is added again without being
// rendered; faded frames have no key and are rendered each.
TEST_F(GIFExporterTest, RepeatsStaticFramesWithoutRenderingThem) {
  Project project = projectWithClips({30});
  const ExportOutcome still = GIFExporter::exportProject(project, gifSettings(15), destination,
                                                         syntheticFrames(log), staging);
  ASSERT_TRUE(still.has_value());
  EXPECT_EQ(log->rendered, std::vector<std::int64_t>{0});
  EXPECT_EQ(fixtures::gifsicleInfo(destination).images, 15);
  EXPECT_EQ(log->advanced.size(), 15u);  // the prefetcher still hears of every GIF frame

  log = std::make_shared<SourceLog>();
  project.sequence.fadeInFrames = 6;
  const ExportOutcome faded = GIFExporter::exportProject(project, gifSettings(15), destination,
                                                         syntheticFrames(log), staging);
  ASSERT_TRUE(faded.has_value());
  EXPECT_EQ(log->rendered, (std::vector<std::int64_t>{0, 2, 4, 6}));

  // Two clips next to each other have different keys, so the second is rendered.
  log = std::make_shared<SourceLog>();
  const ExportOutcome twoClips = GIFExporter::exportProject(
      projectWithClips({4, 4}), gifSettings(15), destination, syntheticFrames(log), staging);
  ASSERT_TRUE(twoClips.has_value());
  EXPECT_EQ(log->rendered, (std::vector<std::int64_t>{0, 4}));
  const fixtures::DecodedFrames frames = fixtures::decodeFrames(destination);
  ASSERT_EQ(frames.count, 4);
  for (std::int64_t i = 0; i < 4; ++i)
    EXPECT_TRUE(fixtures::near(frames.colourAt(i, 1, 1), colourOfFrame(i < 2 ? 0 : 4), 3));
}

// A picture with the grain of a photo: soft shapes of colour under fine noise, its own for
// each seed, so that a GIF's frames compress about as a photo's do.
PixelImage photoLike(std::int64_t seed, PixelSize size) {
  PixelImage picture = PixelImage::allocate(static_cast<std::int32_t>(size.width),
                                            static_cast<std::int32_t>(size.height));
  const double phase = static_cast<double>(seed) * 1.7;
  for (std::int32_t y = 0; y < picture.height(); ++y)
    for (std::int32_t x = 0; x < picture.width(); ++x) {
      std::uint8_t* p = picture.row(y) + x * PixelImage::bytesPerPixel;
      // Unsigned, so the hash wraps as it is meant to.
      std::uint32_t grain = (static_cast<std::uint32_t>(x) * 73856093u) ^
                            (static_cast<std::uint32_t>(y) * 19349663u) ^
                            (static_cast<std::uint32_t>(seed) * 83492791u);
      grain = (grain ^ (grain >> 13)) * 0x5bd1e995u;
      const double noise = static_cast<double>((grain >> 16) % 25) - 12.0;
      for (int c = 0; c < 3; ++c) {
        const double shape = 128.0 + 90.0 * std::sin(x * 0.07 * (c + 1) + phase) *
                                         std::cos(y * 0.05 * (3 - c) - phase * 0.5);
        p[c] = static_cast<std::uint8_t>(std::clamp(shape + noise, 0.0, 255.0));
      }
      p[3] = 255;
    }
  return picture;
}

// Each clip shows its own photo-like picture, a cross-fade mixes the two it joins.
PixelImage photoLikeFrame(const FrameRecipe& recipe, PixelSize size, std::stop_token) {
  if (const auto* single = std::get_if<FrameRecipe::Single>(&recipe.content))
    return photoLike(single->sample.clipIndex, size);
  const auto& mix = std::get<FrameRecipe::TransitionContent>(recipe.content);
  PixelImage picture = photoLike(mix.from.clipIndex, size);
  const PixelImage to = photoLike(mix.to.clipIndex, size);
  for (std::int32_t y = 0; y < picture.height(); ++y)
    for (std::int32_t x = 0; x < picture.width() * PixelImage::bytesPerPixel; ++x)
      picture.row(y)[x] = static_cast<std::uint8_t>(
          std::lround(picture.row(y)[x] * (1 - mix.progress) + to.row(y)[x] * mix.progress));
  return picture;
}

// The export sheet's estimate of a GIF stays within a factor of 2 of the file written, for
// timelines of long clips (mostly repeated frames), of one-frame clips (every frame new) and
// with a cross-fade (new frames while it plays).
TEST_F(GIFExporterTest, TheEstimateIsWithinTwiceTheFileWritten) {
  const auto withCrossFade = [](std::vector<std::int64_t> lengths, std::int64_t frames) {
    Project project = projectWithClips(lengths, {160, 90});
    project.clips.modify(
        0, [&](Clip& clip) { clip.transitionOut = Transition{.durationFrames = frames}; });
    return project;
  };
  struct Case {
    const char* what;
    Project project;
    double maxFrameRate;
  };
  const Case cases[] = {
      {"three long clips", projectWithClips({90, 90, 90}, {160, 90}), 15},
      {"a long clip at 50 frames a second", projectWithClips({300}, {160, 90}), 50},
      {"one-frame clips", projectWithClips(oneFrameClips(60), {160, 90}), 50},
      {"one-frame clips, every other one shown", projectWithClips(oneFrameClips(60), {160, 90}),
       15},
      {"a cross-fade between long clips", withCrossFade({60, 60}, 30), 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ExportSettings settings = gifSettings(c.maxFrameRate);
    const ExportOutcome outcome = GIFExporter::exportProject(
        c.project, settings, destination, syntheticFrames(log, photoLikeFrame), staging);
    ASSERT_TRUE(outcome.has_value());
    const auto written = static_cast<double>(fs::file_size(destination));
    const auto estimated =
        static_cast<double>(ExportEstimator::estimate(c.project, settings, {}).estimatedBytes);
    EXPECT_LE(estimated, written * 2) << estimated << " estimated, " << written << " written";
    EXPECT_GE(estimated, written / 2) << estimated << " estimated, " << written << " written";
  }
}

TEST_F(GIFExporterTest, ReportsProgressAndFinishesWithTheWholeCount) {
  std::vector<ExportProgress> reports;
  const ExportOutcome outcome = GIFExporter::exportProject(
      projectWithClips(oneFrameClips(12)), gifSettings(15), destination, syntheticFrames(log),
      staging, [&](const ExportProgress& p) { reports.push_back(p); });
  ASSERT_TRUE(outcome.has_value());
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.front().framesCompleted, 1);
  EXPECT_EQ(reports.front().totalFrames, 6);
  EXPECT_EQ(reports.back().framesCompleted, 6);
  EXPECT_EQ(reports.back().totalFrames, 6);
  EXPECT_DOUBLE_EQ(reports.back().elapsedSeconds, outcome->elapsedSeconds);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(), [](const auto& a, const auto& b) {
    return a.framesCompleted < b.framesCompleted;
  }));
}

TEST_F(GIFExporterTest, EmptyTimelineFailsBeforeAnythingIsMade) {
  const ExportOutcome outcome = GIFExporter::exportProject(
      projectWithClips({}), gifSettings(), destination, syntheticFrames(log), staging);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), ExportFailure(ExportError::emptyTimeline()));
  EXPECT_EQ(log->made, 0);
  EXPECT_FALSE(fs::exists(destination));
  EXPECT_EQ(entries(staging), 0u);
}

TEST_F(GIFExporterTest, UnusableStagingPlaceFailsBeforeAnyFrameIsRendered) {
  const fs::path notAFolder = folder.write("file", "x");
  const ExportOutcome outcome = GIFExporter::exportProject(
      projectWithClips({3}), gifSettings(), destination, syntheticFrames(log), notAFolder);
  ASSERT_FALSE(outcome.has_value());
  const auto* error = std::get_if<ExportError>(&outcome.error());
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->is<ExportError::CannotCreateOutput>());
  EXPECT_EQ(log->made, 0);
  EXPECT_FALSE(fs::exists(destination));
}

// A frame the source can't make fails the export with the sequence frame's number; the file
// already at the destination survives and the staging folder goes.
TEST_F(GIFExporterTest, FrameThatCannotBeMadeFailsAndLeavesTheOldFile) {
  const std::string old = "an older export";
  ASSERT_TRUE(writeFileAtomically(destination, old).has_value());
  struct Case {
    const char* name;
    std::function<PixelImage(PixelSize)> picture;
    const char* failure;
  };
  const Case cases[] = {
      {"empty", [](PixelSize) { return PixelImage(); }, "Couldn't render frame 4."},
      {"wrong size",
       [](PixelSize size) {
         return fixtures::solidPicture({size.width / 2, size.height}, {1, 2, 3});
       },
       "Couldn't render frame 4."},
      {"no memory", [](PixelSize) -> PixelImage { throw std::bad_alloc(); }, "Out of memory."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log = std::make_shared<SourceLog>();
    const auto paint = [&](const FrameRecipe& recipe, PixelSize size, std::stop_token) {
      if (recipe.frame == 4) return c.picture(size);
      return fixtures::solidPicture(size, colourOfFrame(recipe.frame));
    };
    const ExportOutcome outcome =
        GIFExporter::exportProject(projectWithClips(oneFrameClips(10)), gifSettings(15),
                                   destination, syntheticFrames(log, paint), staging);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), ExportFailure(ExportError::writerFailed(c.failure)));
    EXPECT_EQ(log->prefetchStops, 1);
    EXPECT_EQ(readWholeFile(destination).value_or(""), old);
    EXPECT_EQ(entries(staging), 0u);
  }
}

TEST_F(GIFExporterTest, CancellingLeavesNothingBehind) {
  const std::string old = "an older export";
  ASSERT_TRUE(writeFileAtomically(destination, old).has_value());
  std::stop_source stopper;
  const auto paint = [&](const FrameRecipe& recipe, PixelSize size, std::stop_token) {
    if (recipe.frame == 6) stopper.request_stop();
    return fixtures::solidPicture(size, colourOfFrame(recipe.frame));
  };
  const ExportOutcome outcome =
      GIFExporter::exportProject(projectWithClips(oneFrameClips(20)), gifSettings(15), destination,
                                 syntheticFrames(log, paint), staging, {}, stopper.get_token());
  ASSERT_FALSE(outcome.has_value());
  EXPECT_TRUE(isCancellation(outcome.error()));
  EXPECT_EQ(log->rendered, (std::vector<std::int64_t>{0, 2, 4, 6}));
  EXPECT_EQ(log->prefetchStops, 1);
  EXPECT_EQ(readWholeFile(destination).value_or(""), old);
  EXPECT_EQ(entries(staging), 0u);
  EXPECT_EQ(entries(folder.path()), 2u);  // the old file and the empty staging parent

  // Stopped before it starts: nothing is rendered at all.
  log = std::make_shared<SourceLog>();
  const ExportOutcome early =
      GIFExporter::exportProject(projectWithClips({5}), gifSettings(15), folder / "new.gif",
                                 syntheticFrames(log), staging, {}, stopper.get_token());
  ASSERT_FALSE(early.has_value());
  EXPECT_TRUE(isCancellation(early.error()));
  EXPECT_TRUE(log->rendered.empty());
  EXPECT_FALSE(fs::exists(folder / "new.gif"));
  EXPECT_EQ(entries(staging), 0u);
}

// The GIF goes to the file frame by frame: memory in use stays flat however many frames are
// written. Frames are quantised on several threads at once, each with memory of its own for
// a while, so what is compared is the typical amount in use early on and late.
TEST_F(GIFExporterTest, MemoryDoesNotGrowWithTheNumberOfFrames) {
  const PixelSize size{96, 72};
  // Enough frames that a third of them kept would stand well above the quantisers' working sets.
  constexpr int frames = 600;
  std::vector<std::int64_t> inUse;
  inUse.reserve(frames);
  log->rendered.reserve(frames);
  log->recipes.reserve(frames);
  log->sizes.reserve(frames);
  log->advanced.reserve(frames);
  const auto paint = [&](const FrameRecipe& recipe, PixelSize s, std::stop_token) {
    inUse.push_back(bytesInUse());  // renders come one at a time
    // A different picture every frame (four bands in colours of their own), so every frame
    // is quantised and stored in full.
    PixelImage picture = PixelImage::allocate(static_cast<std::int32_t>(s.width),
                                              static_cast<std::int32_t>(s.height));
    for (std::int32_t y = 0; y < picture.height(); ++y) {
      const fixtures::Colour colour = colourOfFrame(recipe.frame + y * 4 / picture.height());
      for (std::int32_t x = 0; x < picture.width(); ++x) {
        std::uint8_t* p = picture.row(y) + x * PixelImage::bytesPerPixel;
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
        p[3] = 255;
      }
    }
    return picture;
  };
  const ExportOutcome outcome = GIFExporter::exportProject(
      projectWithClips(oneFrameClips(frames * 6 / 5), size), gifSettings(50), destination,
      syntheticFrames(log, paint), staging);
  ASSERT_TRUE(outcome.has_value());
  ASSERT_EQ(inUse.size(), static_cast<std::size_t>(frames));
  EXPECT_EQ(fixtures::gifsicleInfo(destination).images, frames);

  // Once the frames on their way fill the pipeline everything the export keeps exists; from
  // then on nothing accumulates, where keeping every frame (or only its indices) would add a
  // third of them between the second third and the last. The allowance is half of that for
  // indices alone. Each third is judged by its least: what is kept raises every moment of it,
  // while the frames on their way (up to two per processor, more than the allowance on a large
  // machine) come and go as a loaded machine wakes each worker at its own time.
  const auto floorOf = [&](std::size_t from, std::size_t to) {
    return *std::min_element(inUse.begin() + static_cast<std::ptrdiff_t>(from),
                             inUse.begin() + static_cast<std::ptrdiff_t>(to));
  };
  const std::size_t third = frames / 3;
  const std::int64_t settled = floorOf(third, 2 * third);
  const std::int64_t late = floorOf(2 * third, 3 * third);
  const auto indexBytes = static_cast<std::int64_t>(size.width * size.height);
  EXPECT_LT(late - settled, static_cast<std::int64_t>(third / 2) * indexBytes)
      << "bytes in use grew from " << settled << " to " << late;
}

}  // namespace gif_exporter_test
}  // namespace quorvale
