/*
 * Pins the exact wording of the failure details, so a change to a separator, quote or number form
 * shows up here. One table covers the formatting functions: its rows call them while the array is
 * being built, and a loop then compares each finished string with the expected one. Small projects
 * with chosen clip lengths feed the clip rows through the real clipLength lookup. Separate tests
 * cover the two time-out reports and a window deleted while a QPointer still refers to it.
 */
#include "devmodes/selfcheck/harness/failure_details.hpp"

#include <gtest/gtest.h>

#include <QWidget>

#include "devmodes/selfcheck/harness/test_support.hpp"

namespace quorvale::selfcheck::details {
namespace {

// The numbers are deliberately out of order, so a function that sorted them would fail. The
// default cut of six ends at 006, and a cut of five ends at 001.
const std::vector<std::string> eightClips = {"002", "003", "004", "005",
                                             "001", "006", "007", "008"};

// Makes one clip for each length, in order, so the first length belongs to ordinal 1; the other
// clip fields keep their defaults.
Project projectWithLengths(std::vector<std::int64_t> lengths) {
  Project project;
  std::vector<Clip> clips;
  for (const std::int64_t length : lengths) {
    Clip clip;
    clip.durationFrames = length;
    clips.push_back(clip);
  }
  // The vector is filled first and then moved into the list, which avoids copying the clips.
  project.clips = CowList<Clip>(std::move(clips));
  return project;
}

TEST(FailureDetails, EachFamilyWritesItsValuesInTheirForms) {
  struct Case {
    // Owns its text because the functions return temporaries; a view would dangle once the row was
    // built.
    std::string written;
    std::string expected;
  };
  // Three clips are too few for ordinals 4, 6 and 8, so the rows that use them reach the "no clip"
  // wording.
  const Project three = projectWithLengths({3, 4, 5});
  // The clips looked up, at ordinals 4, 6 and 8, have lengths 6, 12 and 9, while their neighbours
  // are all 3. A lookup that is off by one therefore prints 3 and fails.
  const Project eight = projectWithLengths({3, 3, 3, 6, 3, 12, 3, 9});
  // Functions with optional values get a row for the missing value too, since that wording takes a
  // separate branch. Whole numbers passed as reals must keep a decimal, as 1400 does in "end at
  // 1400.0 of 1400.5".
  const Case cases[] = {
      {clipNumbers(eightClips), R"(["002", "003", "004", "005", "001", "006"])"},
      {clipNumbers(eightClips, 5), R"(["002", "003", "004", "005", "001"])"},
      {clipNumbers({"001", "002"}), R"(["001", "002"])"},
      {clipNumbers({}), "[]"},
      {clipNumbersAndUndo({"001"}, "Move Clip"), "[\"001\"], next undo “Move Clip”"},
      {clipNumbersAndUndo({"001"}, ""), "[\"001\"], next undo “”"},
      {clipNumbersAndIndicator({"001"}, 5), "[\"001\"], indicator during drag 5"},
      {clipNumbersAndIndicator({"001"}, std::nullopt), "[\"001\"], indicator during drag none"},
      {labelled("viewport ", 1785.6), "viewport 1785.6"},
      {labelled("level ", 1), "level 1"},
      {labelled("indicator ", std::optional<std::int64_t>(), "none"), "indicator none"},
      {labelled("indicator ", std::optional<std::int64_t>(3), "none"), "indicator 3"},
      {labelled("defaultType ", std::optional<std::string>(), "nil"), "defaultType nil"},
      {quotedLabel("search ", "01"), "search “01”"},
      {counted(2, " documents"), "2 documents"},
      {twoCounts(48, " clips", 144, " frames"), "48 clips, 144 frames"},
      {countOf(3, 48, " offline"), "3 of 48 offline"},
      {change(3, 6), "3 → 6"},
      {clipLengthUndoExpected(clipLength(eight, 4), 4, "Move Clip", "Trim Clip"),
       "6, next undo “Move Clip” (expected “Trim Clip”)"},
      {clipLengthUndoExpected(clipLength(three, 4), 4, "Move Clip", "Trim Clip"), "no clip 4"},
      {clipLengthAndUndo(clipLength(eight, 8), 8, "Trim Clip"), "9, Trim Clip"},
      {clipLengthAndUndo(clipLength(three, 8), 8, "Trim Clip"), "no clip 8"},
      {clipDuration(clipLength(eight, 6), 6, "Set Duration"), "duration 12, “Set Duration”"},
      {clipDuration(clipLength(eight, 6), 6), "duration 12"},
      {clipDuration(clipLength(three, 6), 6), "no clip 6"},
      {clipScale(20.0, 6), "scale 20.0"},
      {clipScale(std::nullopt, 6), "no clip 6"},
      {framesAndSeconds(180, 6.0), "180 frames, 6.0 s"},
      {framesForSeconds(144, 6.0), "144 frames for 6.0 s"},
      {realOf("end at ", 1400, 1400.5), "end at 1400.0 of 1400.5"},
      {luminance(0.0, std::nullopt), "luminance 0.0 / -1.0"},
      {audioVersusPlayhead(std::nullopt, 1.25), "audio -1.000 s vs playhead 1.250 s"},
      {difference("difference {:.3f}", 0.0), "difference 0.000"},
      {difference("difference {:.4f}", std::nullopt), "no picture"},
      {twoMeasures("luma {:.3f} → {:.3f}", 0.25, 0.5), "luma 0.250 → 0.500"},
      {twoMeasures("saturation {:.3f} (was {:.3f})", 0.1, std::nullopt), "no picture"},
      {openedClosed(true, false), "opened true, closed false"},
      {pictureSize(1080, 1920), "1080×1920"},
      {sizeNowAndBefore(PixelSize{1080, 1920}, std::nullopt), "Optional(1080×1920) (was nil)"},
      {twoRects("target ", QRectF(10, 20, 30.5, 40), " in ", QRectF(0, 0, 1440, 900)),
       "target (10.0, 20.0, 30.5, 40.0) in (0.0, 0.0, 1440.0, 900.0)"},
      {labelledList("missing: ", {"Stop"}), "missing: [\"Stop\"]"},
      {labelledList("ticked: ", {}), "ticked: []"},
      {probe(std::expected<Probe, RunError>(std::unexpected(RunError::failed("x: Invalid data")))),
       "x: Invalid data"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the two strings in the failure
  // message are enough to identify the row.
  for (const Case& c : cases) EXPECT_EQ(c.written, c.expected);
}

TEST(FailureDetails, ReportsWithNothingOpen) {
  EXPECT_EQ(
      workspaceTimeoutReport({}, 0, 0, false),
      "no workspace appeared within 20 s; windows: []; documents: 0; registry: 0, undo: false");
  // The list form puts straight quotes around each window line and leaves the curly quotes inside
  // it unchanged.
  EXPECT_EQ(
      workspaceTimeoutReport({"MainWindow “Untitled” visible=false"}, 1, 1, true),
      "no workspace appeared within 20 s; windows: [\"MainWindow “Untitled” visible=false\"]; "
      "documents: 1; registry: 1, undo: true");
  // The word nil is passed in by the caller, while the missing key is turned into none by the
  // function itself.
  const std::string save = completionTimeoutReport("nil", {}, false, false, std::nullopt, "idle");
  EXPECT_EQ(save,
            "no completion in 20 s; modal nil; windows []; edited false, transaction false, "
            "coalescing none, export idle");
  // The modal window's text appears bare while the sheet line is quoted, because only the latter
  // goes through the list form.
  EXPECT_EQ(completionTimeoutReport("Optional(QDialog(0x1))", {"MainWindow “A” sheet=ExportSheet"},
                                    true, true, "caption", "exporting"),
            "no completion in 20 s; modal Optional(QDialog(0x1)); windows [\"MainWindow “A” "
            "sheet=ExportSheet\"]; edited true, transaction true, coalescing caption, export "
            "exporting");
}

TEST(FailureDetails, AWindowThatWentAwayPrintsNoWindow) {
  // Qt needs an application object before the first widget is created, so this call has to stay
  // ahead of the new below.
  testing::application();
  // The widget has no parent, so the test owns it and must delete it itself; that delete is also
  // the event being tested.
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Untitled"));
  QPointer<QWidget> held = window;
  const auto title = [](const QWidget& w) { return w.windowTitle().toStdString(); };
  EXPECT_EQ(whileAlive(held, title), "Untitled");
  // Deleting the widget clears the QPointer, so the second whileAlive returns before calling
  // title, which would otherwise read a destroyed window.
  delete window;
  EXPECT_EQ(whileAlive(held, title), "no window");
}

}  // namespace
}  // namespace quorvale::selfcheck::details
