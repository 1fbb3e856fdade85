/*
 * Holds the picture measures to flat and half-painted images whose luma, saturation and
 * differences can be worked out by hand. The pictures are built in memory, reduced to samples or
 * grid cells and compared, exactly where the arithmetic allows it and with a small tolerance
 * elsewhere. A missing picture or an empty region must give no value instead of a number. The last
 * test goes the whole way: a photo on disk, a project that refers to it, a render and its sample.
 */
#include "devmodes/selfcheck/harness/picture_sampling.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QPainter>
#include <filesystem>

#include "devmodes/selfcheck/harness/test_support.hpp"

namespace quorvale::selfcheck {
namespace {

// QImage leaves a new image's pixels uninitialized, so the fill is needed before anything reads
// them. The format keeps alpha, which the clear case below depends on.
QImage filled(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_RGBA8888);
  image.fill(color);
  return image;
}

TEST(PictureSampling, UniformPicturesGiveTheirLumaAndSaturation) {
  struct Case {
    QColor color;
    double luma;
    double saturation;
  };
  // Luma is expected as the weighted sum of the sRGB bytes themselves, without linearising: gray
  // 128 gives 128 / 255, about 0.502, and pure red gives just its weight, 0.2126.
  const Case cases[] = {
      {QColor(255, 255, 255), 1.0, 0.0},
      {QColor(255, 0, 0), 0.2126, 1.0},
      {QColor(0, 255, 0), 0.7152, 1.0},
      {QColor(0, 0, 255), 0.0722, 1.0},
      {QColor(128, 128, 128), 128.0 / 255.0, 0.0},
      {QColor(0, 0, 0, 0), 0.0, 0.0},  // clear reads as black
  };
  for (const Case& c : cases) {
    // The portrait size must fill the same 64 × 36 grid as the others; bars at the sides would
    // pull the luma of white below 1.
    for (const QSize size : {QSize(1920, 1080), QSize(320, 180), QSize(1080, 1920)}) {
      const PictureSample s = sample(filled(size.width(), size.height(), c.color));
      ASSERT_EQ(s.bytes.size(), 6912u);
      EXPECT_EQ(s.bytes[0], c.color.alpha() == 0 ? 0 : c.color.red());
      EXPECT_NEAR(s.luma, c.luma, 1e-9) << c.color.name().toStdString();
      EXPECT_NEAR(s.saturation, c.saturation, 1e-9);
    }
  }
  EXPECT_TRUE(sample(QImage()).empty());
  EXPECT_EQ(sample(QImage()).luma, -1);
}

TEST(PictureSampling, BrightnessOfBlackWhiteAndHalves) {
  testing::application();
  EXPECT_EQ(averageBrightness(filled(64, 64, Qt::black)), 0.0);
  EXPECT_NEAR(*averageBrightness(filled(300, 100, Qt::white)), 1.0, 1e-9);
  QImage halves = filled(320, 180, Qt::black);
  // The temporary painter ends with this statement, so the image is finished before it is
  // measured.
  QPainter(&halves).fillRect(160, 0, 160, 180, Qt::white);
  EXPECT_NEAR(*averageBrightness(halves), 0.5, 0.05);
  EXPECT_EQ(averageBrightness(QImage()), std::nullopt);
}

TEST(PictureSampling, DifferencesHaveNoValueWithoutTwoPictures) {
  const auto white = sample(filled(64, 36, Qt::white)).bytes;
  const auto black = sample(filled(64, 36, Qt::black)).bytes;
  EXPECT_EQ(meanDifference(white, white), 0.0);
  // Each byte differs by 255, and 255 / 255 is exactly 1, so no tolerance is needed.
  EXPECT_EQ(meanDifference(white, black), 1.0);
  EXPECT_EQ(meanDifference(white, {}), std::nullopt);
  EXPECT_EQ(meanDifference({}, white), std::nullopt);
  EXPECT_EQ(meanDifference({}, {}), std::nullopt);
  EXPECT_EQ(meanDifference(white, {1, 2, 3}), std::nullopt);
  // Neither "different" nor "the same" without a value.
  EXPECT_FALSE(differs(std::nullopt, 0.01));
  EXPECT_FALSE(within(std::nullopt, 0.01));
  EXPECT_TRUE(differs(1.0, 0.01));
  EXPECT_TRUE(within(0.0, 0.01));
}

TEST(PictureSampling, RegionsCoverTruncatedCellsAndCompareOnlyThem) {
  // Columns run from 0.3 × 64 = 19.2 to 0.7 × 64 = 44.8, rows from 0.82 × 36 = 29.52 to 0.96 × 36
  // = 34.56. Truncated, that is 25 columns by 5 rows, and 25 × 5 × 3 = 375 bytes.
  const auto caption = gridCells({0.3, 0.82, 0.4, 0.14});
  ASSERT_TRUE(caption);
  EXPECT_EQ(*caption, (GridCells{19, 44, 29, 34}));
  EXPECT_EQ(caption->byteCount(), 375);
  EXPECT_EQ(gridCells({0.9, 0.9, 0.5, 0.5}), (GridCells{57, 64, 32, 36}));  // cut at the edge
  // In turn: no height, no width, a start at column 64, a start left of the grid (even though its
  // right part reaches into it), a negative width, and a NaN.
  for (const UnitRegion empty :
       {UnitRegion{0.1, 0.5, 0.2, 0.0}, UnitRegion{0.5, 0.1, 0.0, 0.2},
        UnitRegion{1.0, 0.0, 0.2, 0.2}, UnitRegion{-0.2, 0.0, 0.5, 0.5},
        UnitRegion{0.5, 0.5, -0.1, 0.2}, UnitRegion{std::nan(""), 0, 1, 1}})
    EXPECT_EQ(gridCells(empty), std::nullopt);

  testing::application();
  QImage plain = filled(320, 180, Qt::black);
  QImage marked = plain.copy();
  QPainter(&marked).fillRect(0, 0, 80, 45, Qt::white);  // top-left sixteenth
  // A grid cell is 5 × 5 pixels here, so the white 80 × 45 patch fills exactly the 16 × 9 cells of
  // this region.
  EXPECT_NEAR(*regionDifference(plain, marked, {0, 0, 0.25, 0.25}), 1.0, 1e-9);
  EXPECT_EQ(*regionDifference(plain, marked, {0.5, 0.5, 0.5, 0.5}), 0.0);
  EXPECT_EQ(regionDifference(plain, QImage(), {0, 0, 1, 1}), std::nullopt);
  EXPECT_EQ(regionDifference(plain, marked, {0, 0, 1, 0}), std::nullopt);
}

TEST(PictureSampling, AFreshRenderSamplesFrameZeroOfTheProject) {
  testing::application();
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's photo.
  const std::filesystem::path photo = std::filesystem::temp_directory_path() /
                                      ("quorvale-red-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(filled(640, 360, Qt::red).save(QString::fromStdString(photo.string())));
  MediaAsset asset;
  asset.id = Uuid::random();
  asset.path = photo.string();
  asset.fileName = photo.filename().string();
  asset.pixelWidth = 640;
  asset.pixelHeight = 360;
  Clip clip;
  // The clip finds its photo only through this id.
  clip.assetID = asset.id;
  clip.durationFrames = 3;
  Project project;
  project.assets = CowList<MediaAsset>({asset});
  project.clips = CowList<Clip>({clip});

  QObject context;
  std::stop_source stop;
  Waits waits(context, stop.get_token());
  const auto outcome =
      testing::runOnEventLoop(freshRenderSample(waits, project, Milliseconds{20000}));
  std::filesystem::remove(photo);
  ASSERT_EQ(outcome.index(), 0u);
  const PictureSample& s = std::get<0>(outcome);
  // A render that fails or runs out of time also arrives as a value, the empty sample, so the size
  // has to be checked before the colors.
  ASSERT_EQ(s.bytes.size(), 6912u);
  EXPECT_NEAR(s.luma, 0.2126, 0.01);
  EXPECT_NEAR(s.saturation, 1.0, 0.01);
}

}  // namespace
}  // namespace quorvale::selfcheck
