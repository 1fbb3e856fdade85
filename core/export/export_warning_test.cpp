/*
 * Pins down the exact wording of export warnings, their equality and hash, and the check that
 * finds an unreadable soundtrack before an export. The first two tests work on values alone. The
 * last one builds real files in a scratch folder, among them a named pipe, and runs a table of
 * soundtrack and settings pairs through the check, so it depends on POSIX calls and on the
 * system's error texts.
 */
#include "core/export/export_warning.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;

TEST(ExportWarning, Messages) {
  struct Case {
    ExportWarning warning;
    std::string message;
  };
  // Counts 1 and 2 sit on either side of the singular; 12000 and 1234567 show that numbers are
  // printed without digit grouping.
  const Case cases[] = {
      {ExportWarning::offlineMedia(1), "1 image is offline and will export as a placeholder."},
      {ExportWarning::offlineMedia(2), "2 images are offline and will export as placeholders."},
      {ExportWarning::offlineMedia(12000),
       "12000 images are offline and will export as placeholders."},
      {ExportWarning::h264SizeTooLarge({4098, 2304}),
       "H.264 may not encode 4098\u00D72304. HEVC handles larger frames."},
      {ExportWarning::codecNeedsQuickTime(VideoCodec::proRes422),
       "Apple ProRes 422 needs the QuickTime (.mov) format."},
      {ExportWarning::codecNeedsQuickTime(VideoCodec::proRes4444),
       "Apple ProRes 4444 needs the QuickTime (.mov) format."},
      {ExportWarning::largeGIF(601),
       "This GIF has 601 frames and may be very large. Try a smaller size or frame rate."},
      {ExportWarning::largeGIF(1234567),
       "This GIF has 1234567 frames and may be very large. Try a smaller size or frame rate."},
      {ExportWarning::emptyTimeline(), "The timeline is empty."},
      {ExportWarning::unreadableSoundtrack("song.wav", "Not a regular file"),
       "The soundtrack \u201Csong.wav\u201D can't be read: Not a regular file."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.warning.message(), c.message);
}

TEST(ExportWarning, ComparedAndHashedByCaseAndPayload) {
  // Six entries, five distinct: the second offlineMedia(2) is dropped as a duplicate. largeGIF(2)
  // stays because its case differs despite the same number, and the two sizes stay because width
  // and height are swapped.
  const std::unordered_set<ExportWarning> set{ExportWarning::offlineMedia(2),
                                              ExportWarning::offlineMedia(2),
                                              ExportWarning::largeGIF(2),
                                              ExportWarning::h264SizeTooLarge({4098, 2304}),
                                              ExportWarning::h264SizeTooLarge({2304, 4098}),
                                              ExportWarning::emptyTimeline()};
  EXPECT_EQ(set.size(), 5u);
  EXPECT_TRUE(set.contains(ExportWarning::largeGIF(2)));
  EXPECT_FALSE(set.contains(ExportWarning::largeGIF(3)));
  EXPECT_NE(ExportWarning::offlineMedia(2), ExportWarning::largeGIF(2));
}

// A soundtrack the movie would play but can't read is named before the export, found without
// opening it (a pipe would keep the sheet waiting); only where the movie would include it.
TEST(ExportWarning, ASoundtrackThatCantBeReadIsNamedBeforeTheExport) {
  const fixtures::ScratchFolder folder;
  const fs::path pipe = folder / "pipe.wav";
  // Mode 0600 lets the owner read the pipe, so it is refused for its type and not for its
  // permissions. Without the pipe the table below proves nothing, hence the assertion.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Four bytes are no playable sound, yet no warning is expected: the check judges the file, not
  // its content.
  const fs::path song = folder.write("song.wav", "RIFF");
  // The rows that expect a warning rely on default settings being a movie with audio.
  ExportSettings movie;
  ExportSettings silent = movie;
  silent.includeAudio = false;
  ExportSettings gif = movie;
  gif.container = ExportContainer::gif;
  struct Case {
    fs::path soundtrack;
    bool muted;
    ExportSettings settings;
    std::optional<ExportWarning> warning;
  };
  // The last three rows reuse the unreadable pipe, so their missing warning can come only from the
  // mute, the silent movie or the GIF, not from a good file.
  const std::vector<Case> cases{
      {pipe, false, movie, ExportWarning::unreadableSoundtrack("pipe.wav", "Not a regular file")},
      {"/dev/zero", false, movie,
       ExportWarning::unreadableSoundtrack("zero", "Not a regular file")},
      {folder / "gone.wav", false, movie,
       ExportWarning::unreadableSoundtrack("gone.wav", "No such file or directory")},
      {song, false, movie, std::nullopt},
      {pipe, true, movie, std::nullopt},
      {pipe, false, silent, std::nullopt},
      {pipe, false, gif, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soundtrack);
    Project project;
    project.soundtrack = Soundtrack{.path = c.soundtrack.string()};
    project.soundtrack->muted = c.muted;
    EXPECT_EQ(soundtrackWarning(project, c.settings), c.warning);
  }
}

}  // namespace
}  // namespace quorvale
