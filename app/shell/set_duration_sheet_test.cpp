/*
 * Checks the sheet from its static text helpers up to whole sheets driven by key events. The
 * sheets work on a fixture workspace whose clips run at 30 frames per second, and the tests read
 * back the preview, the unit, the focus and the accessible names. The names in f.steps() show
 * whether the project was changed, and in how many steps.
 */
#include "app/shell/set_duration_sheet.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/kit/accessibility_events_test_support.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace set_duration_sheet_test {

using quorvale::testing_support::clipID;
using quorvale::testing_support::timeline;
using testing::WorkspaceFixture;
using Unit = DurationInput::Unit;

TEST(SetDurationSheet, OpensInSecondsOrInFramesBelowOneSecond) {
  // The two 30000/1001 cases lie on either side of one second: the rate rounds to 30, so 29 stays
  // in frames and 30 turns into seconds. The last case shows rounding to three decimals, 40 / 30 =
  // 1.333.
  const struct {
    std::int64_t frames;
    FrameRate rate;
    const char* text;
    Unit unit;
  } cases[] = {
      {150, FrameRate(30, 1), "5", Unit::seconds},
      {12, FrameRate(30, 1), "12", Unit::frames},
      {29, FrameRate(30000, 1001), "29", Unit::frames},
      {30, FrameRate(30000, 1001), "1.001", Unit::seconds},
      {40, FrameRate(30, 1), "1.333", Unit::seconds},
  };
  for (const auto& c : cases) {
    const auto [text, unit] = SetDurationSheet::initialValue(c.frames, c.rate);
    EXPECT_EQ(text.toStdString(), c.text) << c.frames;
    EXPECT_EQ(unit, c.unit) << c.frames;
  }
  // 75 frames are two full seconds of 30 and 15 more, hence 02:15 in timecode and 75 / 30 = 2.5
  // seconds.
  EXPECT_EQ(SetDurationSheet::previewText(75, FrameRate(30, 1)),
            QStringLiteral("75 frames · 00:00:02:15 · 2.5s"));
}

TEST(SetDurationSheet, PreviewsWhatIsTypedAndAppliesOneStep) {
  testing::installTheme();
  WorkspaceFixture f(timeline(5, 150));
  IDSet all;
  for (std::uint32_t i = 0; i < 5; ++i) all.insert(clipID(i));
  SetDurationSheet sheet(*f.workspace, all);
  EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Set Duration of 5 Clips"));
  EXPECT_EQ(sheet.field()->text(), QStringLiteral("5"));
  // The unit is only the reading for a bare number: "2s" gives 60 frames with Frames chosen, and
  // "48f" gives 48 with Seconds chosen. A comma works as the decimal mark, so "1,5" is 1.5 × 30 =
  // 45. Zero, a negative number, letters and an empty field disable the button.
  const struct {
    const char* text;
    Unit unit;
    const char* preview;
    bool enabled;
  } typed[] = {
      {"2s", Unit::frames, "60 frames · 00:00:02:00 · 2s", true},
      {"48f", Unit::seconds, "48 frames · 00:00:01:18 · 1.6s", true},
      {"00:00:02:15", Unit::seconds, "75 frames · 00:00:02:15 · 2.5s", true},
      {"1,5", Unit::seconds, "45 frames · 00:00:01:15 · 1.5s", true},
      {"0", Unit::seconds, "Enter seconds, frames, or timecode (HH:MM:SS:FF).", false},
      {"-2", Unit::frames, "Enter seconds, frames, or timecode (HH:MM:SS:FF).", false},
      {"abc", Unit::seconds, "Enter seconds, frames, or timecode (HH:MM:SS:FF).", false},
      {"", Unit::seconds, "Enter seconds, frames, or timecode (HH:MM:SS:FF).", false},
  };
  for (const auto& t : typed) {
    sheet.setUnit(t.unit);
    sheet.field()->setText(QString::fromUtf8(t.text));
    EXPECT_EQ(sheet.preview()->text().toStdString(), t.preview) << t.text;
    EXPECT_EQ(sheet.applyButton()->isEnabled(), t.enabled) << t.text;
  }
  // QDialog presses its default button on Return only while that button is visible, so the sheet
  // has to be shown before the key click.
  sheet.show();
  sheet.setUnit(Unit::seconds);
  sheet.field()->setText(QStringLiteral("3"));
  QSignalSpy accepted(&sheet, &QDialog::accepted);
  QTest::keyClick(sheet.field(), Qt::Key_Return);
  // Exactly one: Return must not count once for the field and again for the default button.
  EXPECT_EQ(accepted.count(), 1);
  // Five clips change, yet a single step is recorded, and each clip ends at 3 × 30 = 90 frames.
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Set Duration of 5 Clips"});
  for (const Clip& clip : f.workspace->project().clips) EXPECT_EQ(clip.durationFrames.value(), 90);
}

// From the field, Tab reaches the Seconds/Frames picker and the two buttons; the arrows and
// Space change the unit; Return applies from any of them.
TEST(SetDurationSheet, TheKeyboardReachesTheUnitAndReturnApplies) {
  // 48 frames are 1.6 seconds, so the sheet opens in seconds; the first stop's name below depends
  // on that.
  WorkspaceFixture f(timeline(2, 48));
  SetDurationSheet sheet(*f.workspace, {clipID(0)});
  ASSERT_TRUE(testing::showActive(sheet));
  sheet.field()->setFocus(Qt::TabFocusReason);
  const std::vector<QString> stops = testing::tabStops();
  ASSERT_EQ(stops.size(), 4u) << stops.front().toStdString();
  // The second stop is the picker, checked by its type once Tab has moved the focus there.
  EXPECT_EQ(stops[0], "Duration in seconds");
  EXPECT_EQ(stops[2], "Cancel");
  EXPECT_EQ(stops[3], "Set Duration");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QWidget* picker = QApplication::focusWidget();
  ASSERT_NE(qobject_cast<SegmentedPicker*>(picker), nullptr);
  EXPECT_EQ(sheet.unit(), Unit::seconds);
  QTest::keyClick(picker, Qt::Key_Right);
  EXPECT_EQ(sheet.unit(), Unit::frames);
  QTest::keyClick(picker, Qt::Key_Right);  // already the last
  EXPECT_EQ(sheet.unit(), Unit::frames);
  // Unlike Right, Space goes round from the last segment to the first.
  QTest::keyClick(picker, Qt::Key_Space);
  EXPECT_EQ(sheet.unit(), Unit::seconds);
  sheet.field()->setText(QStringLiteral("3"));
  QSignalSpy accepted(&sheet, &QDialog::accepted);
  QTest::keyClick(picker, Qt::Key_Return);
  EXPECT_EQ(accepted.count(), 1);
  // The timeline has two clips but the sheet was given one id, so the step's name carries no
  // count.
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Set Duration"});
}

// Switching the unit makes the typed number another length: the field is named with its unit
// and the new length is spoken as the switch happens, once per switch.
TEST(SetDurationSheet, SwitchingTheUnitSaysTheNewLength) {
  WorkspaceFixture f(timeline(2, 48));
  SetDurationSheet sheet(*f.workspace, {clipID(0)});
  ASSERT_TRUE(testing::showActive(sheet));
  sheet.field()->setText(QStringLiteral("3"));
  // Starts after the text is typed, so only what follows from the unit switches is logged.
  testing::AccessibleEventLog log;
  QTest::keyClick(sheet.field(), Qt::Key_Tab);
  QWidget* picker = QApplication::focusWidget();
  ASSERT_NE(qobject_cast<SegmentedPicker*>(picker), nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Name), "Unit");
  QTest::keyClick(picker, Qt::Key_Right);
  QTest::keyClick(picker, Qt::Key_Right);  // already frames: nothing new to say
  QTest::keyClick(picker, Qt::Key_Left);
  std::vector<QString> spoken;
  // Announcements appear in the log as show events of an object with the Notification role; other
  // show events are left out.
  for (const auto& e : log.of(QAccessible::ObjectShow))
    if (e.role == QAccessible::Notification) spoken.push_back(e.name);
  // Three key presses give two announcements: "3" as frames is 3 / 30 = 0.1 seconds, and back in
  // seconds it is 90 frames.
  EXPECT_EQ(spoken, (std::vector<QString>{"3 frames · 00:00:00:03 · 0.1s",
                                          "90 frames · 00:00:03:00 · 3s"}));
  // The focus is still on the picker here, so the field is renamed without being visited.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet.field())->text(QAccessible::Name),
            "Duration in seconds");
  QTest::keyClick(picker, Qt::Key_Right);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet.field())->text(QAccessible::Name),
            "Duration in frames");
}

TEST(SetDurationSheet, EscapeChangesNothing) {
  testing::installTheme();
  // 12 frames are less than a second at 30 fps, so this sheet opens in frames.
  WorkspaceFixture f(timeline(2, 12));
  SetDurationSheet sheet(*f.workspace, {clipID(1)});
  EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Set Clip Duration"));
  EXPECT_EQ(sheet.unit(), Unit::frames);
  sheet.show();
  QTest::keyClick(&sheet, Qt::Key_Escape);
  EXPECT_FALSE(sheet.isVisible());
  // No step at all, so closing with Escape never went through applyDuration().
  EXPECT_TRUE(f.steps().empty());
}

}  // namespace set_duration_sheet_test
}  // namespace quorvale::app
