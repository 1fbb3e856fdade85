/*
 * Drives the real dialog over a fixture workspace, finding its widgets by object name. The tests
 * go from reading text, through applying with Return, to very large lengths and cancelling, and
 * compare the hint, the timeline's length and the undo steps.
 */
#include "app/sheets/fit_to_duration_sheet.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace fit_to_duration_sheet_test {

using testing::WorkspaceFixture;
using Unit = DurationInput::Unit;

// Each clip gets `frames` frames; the 24 fps rate is set afterwards, so 48 clips of 72 frames last
// 3456 / 24 = 144 seconds.
Project clipsAt24(std::uint32_t count, std::int64_t frames) {
  Project project = testing::timeline(count, frames);
  project.sequence.frameRate = FrameRate(24, 1);
  return project;
}

QString hint(const FitToDurationSheet& sheet) {
  return sheet.findChild<QLabel*>("fitHint")->text();
}

TEST(FitToDurationSheet, OpensOnTheTimelinesLengthAndReadsEachKeystroke) {
  WorkspaceFixture f(clipsAt24(48, 72));
  FitToDurationSheet sheet(*f.workspace);
  auto* field = sheet.findChild<QLineEdit*>("Duration");
  EXPECT_EQ(field->text(), "144");
  EXPECT_EQ(sheet.findChild<QLabel*>("fitSummary")->text(),
            "Spreads the length evenly over all 48 clips. Now 2:24.0.");

  struct Case {
    const char* text;
    Unit unit;
    const char* hint;
    bool fit;
  };
  // A suffix or timecode overrides the unit, and a comma works as the decimal sign: "12,5" is 12.5
  // × 24 = 300 frames. "00:00:10:30" is refused because frame numbers stop at 23 at this rate, and
  // "2.5" because frames must be whole.
  const std::vector<Case> cases{
      {"15", Unit::seconds, "360 frames · 00:00:15:00", true},
      {"15s", Unit::frames, "360 frames · 00:00:15:00", true},
      {"100f", Unit::seconds, "100 frames · 00:00:04:04", true},
      {"12,5", Unit::seconds, "300 frames · 00:00:12:12", true},
      {"00:00:10:12", Unit::seconds, "252 frames · 00:00:10:12", true},
      {"10", Unit::frames, "10 frames · 00:00:00:10 — shorter than one frame per clip", true},
      {"2.5", Unit::frames, "Enter seconds, frames, or timecode (HH:MM:SS:FF).", false},
      {"0", Unit::seconds, "Enter seconds, frames, or timecode (HH:MM:SS:FF).", false},
      {"-3", Unit::seconds, "Enter seconds, frames, or timecode (HH:MM:SS:FF).", false},
      {"00:00:10:30", Unit::seconds, "Enter seconds, frames, or timecode (HH:MM:SS:FF).", false},
      {"abc", Unit::seconds, "Enter seconds, frames, or timecode (HH:MM:SS:FF).", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // One sheet serves all rows, so unit and text are both set each time; the hint is read only
    // after both have refreshed it.
    sheet.setUnit(c.unit);
    field->setText(QString::fromUtf8(c.text));
    EXPECT_EQ(hint(sheet), QString::fromUtf8(c.hint));
    EXPECT_EQ(sheet.findChild<QPushButton*>("Fit")->isEnabled(), c.fit);
  }
}

TEST(FitToDurationSheet, ReturnAppliesOnceAsOneStep) {
  WorkspaceFixture f(clipsAt24(48, 72));
  // Raised by hand before the sheet exists, so that finding it cleared later proves that closing
  // the sheet did it.
  f.workspace->editor().setFitToDurationPresented(true);
  FitToDurationSheet sheet(*f.workspace);
  sheet.open();
  auto* field = sheet.findChild<QLineEdit*>("Duration");
  field->setFocus();
  field->setText("10");
  sheet.setUnit(Unit::frames);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_FALSE(f.workspace->editor().isFitToDurationPresented());
  // Exactly one step, although both the field and the default button may react to the same Return.
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Fit to Duration"});
  // Ten frames can't cover 48 clips, so each keeps one frame and the timeline ends at 48, which
  // the status message explains.
  EXPECT_EQ(f.workspace->timeline().totalFrames, 48);
  ASSERT_TRUE(f.workspace->editor().statusMessage().has_value());
  EXPECT_EQ(f.workspace->editor().statusMessage()->text,
            "48 clips need at least 48 frames, so the timeline is longer than asked. Choose a "
            "longer duration or remove clips.");
}

TEST(FitToDurationSheet, HugeEntriesFitWithoutOverflowAndCancelChangesNothing) {
  WorkspaceFixture f(clipsAt24(3, 24));
  // The first entry is the largest 64-bit signed value; the second is 2.4 × 10^15 frames at 24
  // fps. A sum that wrapped round could turn negative, hence the check for a length above zero.
  for (const char* text : {"9223372036854775807f", "100000000000000s"}) {
    // A new sheet for each entry, because one that has applied ignores further calls to `apply`.
    FitToDurationSheet sheet(*f.workspace);
    sheet.findChild<QLineEdit*>("Duration")->setText(QString::fromUtf8(text));
    ASSERT_TRUE(sheet.requestedFrames().has_value());
    sheet.apply();
    EXPECT_GT(f.workspace->timeline().totalFrames, 0);
  }
  // Taken after the loop, since both fits have already changed the length and the undo steps;
  // Escape must leave these values as they are.
  const std::int64_t before = f.workspace->timeline().totalFrames;
  const auto steps = f.steps();
  FitToDurationSheet sheet(*f.workspace);
  sheet.open();
  QTest::keyClick(&sheet, Qt::Key_Escape);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(f.workspace->timeline().totalFrames, before);
  EXPECT_EQ(f.steps(), steps);
}

}  // namespace fit_to_duration_sheet_test
}  // namespace quorvale::app
