/*
 * Exports a small project of real photo files as movie, GIF and still, then reads the results back
 * and compares single pixels with the expected colours. The fixture writes the photos to a scratch
 * folder and draws movies and GIFs through one shared chain, whose cache counters show how often
 * photos were decoded and whether any stayed. Stills take a fresh chain instead, which must leave
 * those counters alone.
 */
#include "core/export/export_render_chain.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>
#include <vips/vips8>

#include "core/export/still_exporter.hpp"
#include "core/platform/av/movie_test_probe.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;

using RGB = std::array<int, 3>;

// The photos are flat grey 4:3 pictures fitted into a 16:9 frame: grey in the middle, black
// bars at the sides. The offline card fills the whole frame with its dark grey.
constexpr RGB photoGrey{128, 128, 128};
constexpr RGB black{0, 0, 0};
// Further from black than the tolerance in `expectNear` (42 against 10), so a corner pixel tells
// the card from a photo's side bar.
constexpr RGB offlineCard{42, 42, 46};

// A 400x300 photo scaled to 90 high is 120 wide, which leaves bars 20 wide: (4, 4) lies in a bar
// and (80, 45) in the photo.
constexpr int width = 160;
constexpr int height = 90;

void expectNear(const RGB& actual, const RGB& expected, const std::string& where) {
  // The tolerance absorbs the small colour shifts of JPEG, video and GIF palette encoding.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], 10) << where << ", channel " << c;
}

// A pixel of frame `index` of a movie, decoded by ffmpeg.
RGB moviePixel(const fs::path& movie, int index, int x, int y) {
  const std::vector<std::uint8_t> rgb = fixtures::decodedFrameRGB(movie, index);
  if (rgb.size() != static_cast<std::size_t>(width * height * 3)) return {-1, -1, -1};
  // Rows follow each other without padding, three bytes a pixel: (80, 45) starts at (45 * 160 +
  // 80) * 3 = 21840.
  const std::size_t at = static_cast<std::size_t>((y * width + x) * 3);
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

RGB imagePixel(const vips::VImage& image, int x, int y) {
  const std::vector<double> p = image.getpoint(x, y);
  return {static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])};
}

// Three clips of eight frames, each its own photo, the first dissolving into the second.
class ExportRenderChainTest : public testing::Test {
 protected:
  // The members are already built when this body runs, so the scratch folder exists before
  // anything is written into it.
  ExportRenderChainTest() {
    fs::create_directories(staging());
    std::vector<MediaAsset> assets;
    std::vector<Clip> clips;
    for (int i = 0; i < 3; ++i) {
      MediaAsset asset;
      asset.id = Uuid::random();
      asset.fileName = "photo" + std::to_string(i) + ".jpg";
      asset.path = (scratch / asset.fileName).string();
      asset.pixelWidth = 400;
      asset.pixelHeight = 300;
      fixtures::writeTestImage(asset.path, 400, 300, ".jpg");
      assets.push_back(asset);
      Clip clip;
      clip.assetID = asset.id;
      clip.durationFrames = 8;
      clips.push_back(clip);
    }
    // Four frames at the cut between frames 7 and 8, so frames 12 and 20, which the tests sample,
    // show one photo alone.
    clips[0].transitionOut = Transition{TransitionKind::crossDissolve, 4, Direction::left};
    project.sequence.setSize({width, height});
    project.sequence.frameRate = FrameRate(30, 1);
    project.assets.assign(assets);
    project.clips.assign(clips);
  }

  fs::path staging() const { return scratch / "staging"; }
  fs::path photo(int i) const { return scratch / ("photo" + std::to_string(i) + ".jpg"); }

  VideoExporter exporter() const {
    // Staging goes into the scratch folder, where a test can see whether an export left anything
    // behind.
    VideoExporter::Setup setup = chain.exporterSetup();
    setup.temporaryDirectory = staging();
    return VideoExporter(std::move(setup));
  }

  static ExportSettings settings(ExportContainer container) {
    ExportSettings s;
    s.container = container;
    s.includeAudio = false;
    return s;
  }

  // Comes first, so it is destroyed last and the folder outlasts the registry and the chain that
  // use it.
  ScratchFolder scratch;
  // Declared before the chain, which reads through it.
  FileAccess registry{std::make_shared<SimulatedSandbox>(), scratch / "key"};
  ExportRenderChain chain{registry};
  Project project;
};

TEST_F(ExportRenderChainTest, MovieAndGIFOfRealPhotosDecodeEachPhotoOnceAndLetItGoAfter) {
  // One exporter makes both files, so the movie and the GIF share a single cache and its counters
  // run on from one to the other.
  const VideoExporter movies = exporter();

  const fs::path movie = scratch / "out.mp4";
  const ExportOutcome movieOutcome =
      movies.exportProject(project, settings(ExportContainer::mp4), movie);
  ASSERT_TRUE(movieOutcome.has_value());
  // 3 clips of 8 frames: the dissolve does not shorten the timeline.
  EXPECT_EQ(movieOutcome->frameCount, 24);
  // The packet count comes as text; the defaults turn a missing field into a failed comparison.
  const Json video = fixtures::streamOfType(fixtures::probeMovie(movie), "video");
  EXPECT_EQ(video.value("nb_read_packets", ""), "24");
  EXPECT_EQ(video.value("width", 0), width);
  EXPECT_EQ(video.value("height", 0), height);
  // The photos themselves are in the frames, not the offline card.
  for (const int frame : {0, 12, 20}) {
    // Frames 0, 12 and 20 fall one in each clip, which cover 0 to 7, 8 to 15 and 16 to 23.
    expectNear(moviePixel(movie, frame, width / 2, height / 2), photoGrey,
               "middle of " + std::to_string(frame));
    expectNear(moviePixel(movie, frame, 4, 4), black, "corner of " + std::to_string(frame));
  }
  // Each photo once, whether by the prefetcher or the renderer, and none kept once its last
  // frame was made.
  EXPECT_EQ(chain.cache()->decodeCount(), 3);
  EXPECT_EQ(chain.cache()->count(), 0);

  const fs::path gif = scratch / "out.gif";
  const ExportOutcome gifOutcome =
      movies.exportProject(project, settings(ExportContainer::gif), gif);
  ASSERT_TRUE(gifOutcome.has_value());
  // The timeline lasts 0.8 s: 11 frames of 0.07 s reach only 0.77 s, so a twelfth is needed.
  EXPECT_EQ(gifOutcome->frameCount, 12);  // 24 frames at 30 fps shown for 7 hundredths each
  // Three more decodes, not none: the movie let its photos go, so the GIF has to read each again.
  EXPECT_EQ(chain.cache()->decodeCount(), 6);
  EXPECT_EQ(chain.cache()->count(), 0);
  ASSERT_TRUE(vipsIsReady());
  // With n = -1 libvips loads every page and stacks them in one tall image, so the full height is
  // 12 * 90 = 1080.
  const vips::VImage frames =
      vips::VImage::new_from_file(gif.c_str(), vips::VImage::option()->set("n", -1));
  EXPECT_EQ(frames.width(), width);
  EXPECT_EQ(vips_image_get_page_height(frames.get_image()), height);
  EXPECT_EQ(frames.height(), 12 * height);
  // Frame 5 starts at row 5 * 90 = 450 of the stack, and its middle is row 495.
  expectNear(imagePixel(frames, width / 2, 5 * height + height / 2), photoGrey, "GIF frame 5");

  EXPECT_TRUE(fs::is_empty(staging()));
}

// Renders frame 4 through a maker that builds its own chain, then checks both the picture and that
// the fixture's chain decoded nothing.
TEST_F(ExportRenderChainTest, StillIsRenderedByAChainOfItsOwn) {
  const fs::path still = scratch / "still.png";
  const auto written = StillExporter::exportFrame(4, project, StillExporter::Format::png, still,
                                                  ExportRenderChain::freshChainPerSource(registry));
  ASSERT_TRUE(written.has_value()) << written.error().errorDescription();
  EXPECT_EQ(chain.cache()->decodeCount(), 0);  // the window's export chain was not touched
  ASSERT_TRUE(vipsIsReady());
  const vips::VImage image = vips::VImage::new_from_file(still.c_str());
  EXPECT_EQ(image.width(), width);
  EXPECT_EQ(image.height(), height);
  expectNear(imagePixel(image, width / 2, height / 2), photoGrey, "middle");
  expectNear(imagePixel(image, 4, 4), black, "corner");
}

// A photo that can't be read must not fail the export: its clip shows the card, while the frame
// count and the other clips stay as they were.
TEST_F(ExportRenderChainTest, MissingPhotoExportsAsTheOfflineCard) {
  // Removed before the first export, while the chain has decoded nothing, so no cached copy can
  // take the file's place.
  fs::remove(photo(1));

  const fs::path movie = scratch / "offline.mp4";
  const ExportOutcome outcome =
      exporter().exportProject(project, settings(ExportContainer::mp4), movie);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(
      fixtures::streamOfType(fixtures::probeMovie(movie), "video").value("nb_read_packets", ""),
      "24");
  // The corner is the telling spot: a photo would leave it black, and only the card fills it with
  // dark grey.
  expectNear(moviePixel(movie, 12, 4, 4), offlineCard, "the missing photo's clip");
  expectNear(moviePixel(movie, 20, width / 2, height / 2), photoGrey, "the clip after it");

  const fs::path still = scratch / "offline.png";
  // The same frame as a still, through a fresh chain, must show the same card as the movie.
  const auto written = StillExporter::exportFrame(12, project, StillExporter::Format::png, still,
                                                  ExportRenderChain::freshChainPerSource(registry));
  ASSERT_TRUE(written.has_value()) << written.error().errorDescription();
  ASSERT_TRUE(vipsIsReady());
  expectNear(imagePixel(vips::VImage::new_from_file(still.c_str()), 4, 4), offlineCard, "still");
}

}  // namespace
}  // namespace quorvale
