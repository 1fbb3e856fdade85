// Before any Qt header: GLib (under libvips) names a member "signals", which Qt defines away.
#include "core/export/export_test_support.hpp"
// clang-format off
#include "devmodes/selfcheck/exporting/gif_header.hpp"
// clang-format on

#include <gtest/gtest.h>

#include <fstream>

#include "core/export/gif_plan.hpp"
#include "core/export/video_exporter.hpp"

namespace quorvale::devmodes {
namespace {

namespace fs = std::filesystem;

class GIFHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's folder. Ids are
    // reused, so leftovers under the same name are removed first.
    folder = fs::temp_directory_path() / ("quorvale-gif-header-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(GIFHeaderTest, AWrittenGIFReadsBackWithOneFramePerPlanEntry) {
  VideoExporter::Setup setup;
  // One colour a clip: neighbouring frames are identical, and still each is a frame of its own.
  setup.frames = fixtures::syntheticFrames(
      std::make_shared<fixtures::SourceLog>(),
      [](const FrameRecipe& recipe, PixelSize size, std::stop_token) {
        // Integer division gives frames 0 to 11 one colour and frames 12 to 23 the next, matching
        // the two clips of 12 frames. A writer that merged equal neighbours would end up with
        // fewer frames than the plan.
        return fixtures::solidPicture(size, fixtures::colourOfFrame(recipe.frame / 12));
      });
  const VideoExporter exporter(std::move(setup));
  const Project project = fixtures::projectWithClips({12, 12}, {96, 54});
  ExportSettings settings;
  settings.container = ExportContainer::gif;
  settings.gif.maxFrameRate = 10.0;
  const fs::path file = folder / "loop.gif";
  ASSERT_TRUE(exporter.exportProject(project, settings, file).has_value());

  // Must be given the exporter's own inputs, 12 + 12 = 24 frames and the cap of 10 fps, or the two
  // counts couldn't be compared.
  const GIFPlan plan = GIFPlan::make(24, project.sequence.frameRate, 10.0);
  const auto header = readGIFHeader(file);
  ASSERT_TRUE(header.has_value()) << header.error();
  EXPECT_EQ(*header, (GIFHeader{plan.frameCount(), 96, 54}));
  // Counted once more by gifsicle, which shares no code with the header reader.
  EXPECT_EQ(fixtures::gifsicleInfo(file).images, plan.frameCount());
}

TEST_F(GIFHeaderTest, FilesThatAreNoImageFailWithAReason) {
  std::ofstream(folder / "notes.gif") << "not a picture";
  // One file exists but holds plain text, the other doesn't exist. Both make the library return no
  // image, and the reason is its own error text or, when that is empty, a fixed sentence.
  for (const fs::path& file : {folder / "notes.gif", folder / "missing.gif"}) {
    const auto header = readGIFHeader(file);
    ASSERT_FALSE(header.has_value()) << file;
    EXPECT_FALSE(header.error().empty());
  }
}

}  // namespace
}  // namespace quorvale::devmodes
