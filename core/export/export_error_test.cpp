/*
 * Pins down the export errors' wording, their equality and the description of file errors. The
 * messages are compared word for word, so a change to a text in the source file has to be made
 * here as well.
 */
#include "core/export/export_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvale {
namespace {

TEST(ExportError, MessagesAndSuggestionsOfEveryCase) {
  // One error with the exact message and suggestion expected of it.
  struct Case {
    ExportError error;
    std::string message;
    std::string suggestion;
  };
  // The two texts without a closing full stop in common, "no stop" and the folder's, show that
  // `cannotCreateOutput` passes its text through unchanged.
  const Case cases[] = {
      {ExportError::unsupportedCodecForContainer(VideoCodec::proRes422, ExportContainer::mp4),
       "Apple ProRes 422 can't be saved as MPEG-4 (.mp4). Choose QuickTime (.mov).",
       "Choose QuickTime (.mov) as the format, or pick H.264 or HEVC."},
      {ExportError::unsupportedCodecForContainer(VideoCodec::hevc, ExportContainer::gif),
       "HEVC (H.265) can't be saved as Animated GIF (.gif). Choose QuickTime (.mov).",
       "Choose QuickTime (.mov) as the format, or pick H.264 or HEVC."},
      {ExportError::writerFailed("Couldn't write audio."),
       "The export failed: Couldn't write audio.",
       "Try HEVC or a smaller resolution scale \u2014 very large frames can exceed what the video "
       "encoder supports. Also check that the disk has free space."},
      // The text brings its own full stop; nothing is added after it.
      {ExportError::cannotCreateOutput("The folder \u201CGone\u201D doesn't exist."),
       "Couldn't create the export file: The folder \u201CGone\u201D doesn't exist.",
       "Choose a folder you can write to, and check that the disk has free space."},
      {ExportError::cannotCreateOutput("no stop"), "Couldn't create the export file: no stop",
       "Choose a folder you can write to, and check that the disk has free space."},
      {ExportError::emptyTimeline(), "There's nothing on the timeline to export.",
       "Add images to the timeline, then export again."},
  };
  // `EXPECT_` lets the loop go on after a mismatch, and the message printed with a wrong
  // suggestion tells which row it came from.
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.errorDescription(), c.message);
    EXPECT_EQ(c.error.recoverySuggestion(), c.suggestion) << c.message;
  }
}

TEST(ExportError, ComparesByCaseAndValues) {
  using E = ExportError;
  EXPECT_NE(E::writerFailed("a"), E::writerFailed("b"));
  EXPECT_EQ(E::writerFailed("a"), E::writerFailed("a"));
  // The same text under another case is another error.
  EXPECT_NE(E::writerFailed("a"), E::cannotCreateOutput("a"));
  // The comparisons below change one field at a time, first the codec and then the container, so
  // each is shown to count by itself.
  const auto proResInMP4 =
      E::unsupportedCodecForContainer(VideoCodec::proRes422, ExportContainer::mp4);
  EXPECT_EQ(proResInMP4,
            E::unsupportedCodecForContainer(VideoCodec::proRes422, ExportContainer::mp4));
  EXPECT_NE(proResInMP4,
            E::unsupportedCodecForContainer(VideoCodec::proRes4444, ExportContainer::mp4));
  EXPECT_NE(proResInMP4,
            E::unsupportedCodecForContainer(VideoCodec::proRes422, ExportContainer::gif));
  // A default-constructed error holds `EmptyTimeline`, the variant's initial value.
  EXPECT_EQ(E::emptyTimeline(), E{});
  EXPECT_TRUE(E::writerFailed("x").is<E::WriterFailed>());
  // Both cases hold just a string, so `is` has to go by the type and not by the content.
  EXPECT_FALSE(E::writerFailed("x").is<E::CannotCreateOutput>());
}

TEST(ExportError, FileErrorDescriptionNamesTheItemInCurlyQuotes) {
  const std::error_code denied = std::make_error_code(std::errc::permission_denied);
  // The system's own words, whatever language they are in.
  EXPECT_EQ(fileErrorDescription(denied, "/home/a/Movies/Trip.mp4"),
            denied.message() + " (\u201CTrip.mp4\u201D).");
  // A trailing slash doesn't leave the name empty: the folder before it is named.
  EXPECT_EQ(fileErrorDescription(denied, "/home/a/Movies/"),
            denied.message() + " (\u201CMovies\u201D).");
}

}  // namespace
}  // namespace quorvale
