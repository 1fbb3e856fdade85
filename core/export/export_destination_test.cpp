/*
 * Tests the destination check twice: directly, against many spellings of the kept files' paths,
 * and through the exporters, which must refuse before rendering. Both tests build the same small
 * project in a scratch folder. Its files hold a few bytes of plain text rather than real media,
 * which is enough because the check looks only at which file a path leads to.
 */
#include "core/export/export_destination.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/export/export_test_support.hpp"
#include "core/export/still_exporter.hpp"
#include "core/export/video_exporter.hpp"
#include "core/platform/files/atomic_file.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using Use = ExportError::DestinationInUse::Use;

MediaAsset photoAt(const fs::path& path) {
  // The path is what matters here, since the check takes it from the asset.
  return MediaAsset(Uuid::random(), path.string(), std::nullopt, std::nullopt, 64, 36, 0,
                    std::nullopt, std::nullopt, Date::fromUnixSeconds(0), std::nullopt);
}

// A project of one clip over a photo, with a soundtrack and a watermark image, all in `folder`.
Project projectUsingFiles(const fixtures::ScratchFolder& folder) {
  Project project = fixtures::projectWithClips({6});
  const MediaAsset photo = photoAt(folder.write("Photos/beach.jpg", "photo"));
  project.assets.assign({photo});
  // The clips are copied out, changed and assigned back as a whole.
  std::vector<Clip> clips(project.clips.begin(), project.clips.end());
  // Ties the clip to the photo in the bin, so the project refers to an asset it really has.
  clips.front().assetID = photo.id;
  project.clips.assign(std::move(clips));
  project.soundtrack = Soundtrack{.path = folder.write("song.wav", "audio").string()};
  Watermark watermark;
  watermark.imagePath = folder.write("logo.png", "logo").string();
  project.overlay.watermark = watermark;
  return project;
}

TEST(ExportDestination, RefusesEveryNameOfAKeptFile) {
  const fixtures::ScratchFolder folder;
  const Project project = projectUsingFiles(folder);
  const fs::path projectFile = folder.write("Trip.quorvale", "{}");
  std::vector<KeptFile> kept = filesUsedBy(project);
  // filesUsedBy lists only what the project reads, so the project's own file is added by the
  // caller.
  kept.push_back({Use::openProject, projectFile});

  // A hard link shares the inode of song.wav, while the two symbolic links lead to their targets,
  // one as the file itself and one as a folder on the way to it.
  fs::create_hard_link(folder / "song.wav", folder / "hard-linked.wav");
  fs::create_symlink(folder / "logo.png", folder / "logo-link.png");
  fs::create_directory_symlink(folder / "Photos", folder / "Pictures");
  struct Case {
    fs::path destination;
    std::optional<ExportError> refusal;
  };
  // A refusal names the kept file rather than the destination: writing to hard-linked.wav is
  // refused as song.wav, and logo-link.png as logo.png.
  const std::vector<Case> cases{
      {projectFile, ExportError::destinationInUse(Use::openProject, "Trip.quorvale")},
      {folder / "Photos" / ".." / "Trip.quorvale",
       ExportError::destinationInUse(Use::openProject, "Trip.quorvale")},
      {folder / "Pictures" / "beach.jpg", ExportError::destinationInUse(Use::photo, "beach.jpg")},
      {folder / "hard-linked.wav", ExportError::destinationInUse(Use::soundtrack, "song.wav")},
      {folder / "logo-link.png", ExportError::destinationInUse(Use::watermark, "logo.png")},
      // Files the project doesn't use, and names with no file behind them, may be written.
      {folder.write("Old movie.mp4", "movie"), std::nullopt},
      {folder / "New movie.mp4", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    // Compares the whole optional, so a wrong use or name fails as well as a missing or needless
    // refusal.
    EXPECT_EQ(refusedDestination(c.destination, kept), c.refusal);
  }
  EXPECT_EQ(ExportError::destinationInUse(Use::openProject, "Trip.quorvale").errorDescription(),
            "\u201CTrip.quorvale\u201D is an open project, so the export can't replace it.");
}

// Movies, GIFs and stills all refuse the project's own files before rendering anything, and
// leave them as they were.
TEST(ExportDestination, ExportersRefuseTheProjectsFilesBeforeRendering) {
  const fixtures::ScratchFolder folder;
  const Project project = projectUsingFiles(folder);
  // One log is shared by the video exporter and the still exports, so a single count at the end
  // covers them all.
  const auto log = std::make_shared<fixtures::SourceLog>();
  VideoExporter::Setup setup;
  setup.frames = fixtures::syntheticFrames(log);
  setup.temporaryDirectory = folder.path();
  const VideoExporter exporter(std::move(setup));
  ExportSettings movie;
  // Leaving the audio out doesn't free the soundtrack: song.wav is still expected to be refused
  // below.
  movie.includeAudio = false;
  ExportSettings gif = movie;
  gif.container = ExportContainer::gif;

  const std::vector<fs::path> kept{folder / "Photos/beach.jpg", folder / "song.wav",
                                   folder / "logo.png"};
  for (const fs::path& destination : kept) {
    SCOPED_TRACE(destination);
    // Read before any attempt, to compare with the contents after all three exports have been
    // refused.
    const std::string before = readWholeFile(destination).value();
    for (const ExportSettings& settings : {movie, gif}) {
      const auto result = exporter.exportProject(project, settings, destination);
      ASSERT_FALSE(result.has_value());
      // The exporter's error can hold other types, so the test first makes sure it is an
      // ExportError and then looks at its kind. The still exporter returns an ExportError
      // directly.
      const auto* error = std::get_if<ExportError>(&result.error());
      ASSERT_NE(error, nullptr);
      EXPECT_TRUE(error->is<ExportError::DestinationInUse>()) << error->errorDescription();
    }
    const auto still = StillExporter::exportFrame(0, project, StillExporter::Format::png,
                                                  destination, fixtures::syntheticFrames(log));
    ASSERT_FALSE(still.has_value());
    EXPECT_TRUE(still.error().is<ExportError::DestinationInUse>());
    EXPECT_EQ(readWholeFile(destination).value(), before);
  }
  // Three destinations with a movie, a GIF and a still each make nine attempts, and none of them
  // may have got as far as making anything from the frame source.
  EXPECT_EQ(log->made, 0);
}

}  // namespace
}  // namespace quorvale
