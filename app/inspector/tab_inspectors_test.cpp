/*
 * Drives the sequence, audio and overlays tabs with synthetic mouse and key events, then compares
 * the project in the document, the widgets and the names of the undo steps with what is expected.
 * A test prepares a Project, hands it to a WorkspaceFixture and opens one tab through Shown. Tabs
 * refresh on a later turn of the event loop, so pending events are run after an edit before the
 * widgets are read back. Comparing the whole list of steps also catches an edit that records too
 * many steps or none.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/inspector/audio_inspector.hpp"
#include "app/inspector/inspector_panel.hpp"
#include "app/inspector/overlays_inspector.hpp"
#include "app/inspector/section_host.hpp"
#include "app/inspector/sequence_inspector.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/inspector_text_field.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/number_field.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/theme.hpp"
#include "app/kit/themed_slider.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace tab_inspectors_test {

using testing::WorkspaceFixture;

// Keeps one inspector panel on screen for the length of a scope. Declare it after the fixture, so
// that it is destroyed before the workspace it was built on.
struct Shown {
  Shown(Workspace& workspace, InspectorTab tab) : panel(workspace) {
    // The tab is chosen before the panel is shown, and the events are run last so that queued
    // layout and refreshes are done when the constructor returns.
    workspace.showInspectorTab(tab);
    panel.resize(320, 900);
    panel.show();
    testing::processPendingEvents();
  }
  // Looks a control up by object name and type together; the result is null when either does not
  // match, so callers check it before use.
  template <class T>
  T* find(const QString& name) const {
    return panel.findChild<T*>(name);
  }
  InspectorPanel panel;
};

// Replaces the whole text of a field as a user would: select all, type, then commit with Return.
// ASSERT_NE leaves only this function, so the calling test goes on after a missing field.
void type(NumberField* field, const QString& text) {
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
  testing::processPendingEvents();
}

// Both fields show the size in force afterwards, also when the lock refuses a side: at
// 28 × 16 a width of 0 (16 once clamped) would make the height 9, so nothing changes.
TEST(SequenceInspector, TypedSidesFollowTheAspectLock) {
  struct Case {
    bool locked;
    PixelSize start;
    const char* field;
    const char* typed;
    std::int64_t width, height;
  };
  // The ratio of 1920 × 1080 is 16:9. A width of 1000 asks for a height of 562.5 and ends at 564;
  // a width of 16 would make the height 9, so the height stops at 16 and the width becomes 28; a
  // height of 8192 would need a width above 14000, so the width stops at 8192 and the height
  // becomes 4608. Unlocked, 1001 becomes 1002 and the height stays.
  const Case cases[] = {
      {true, {1920, 1080}, "Width in pixels", "1280", 1280, 720},
      {true, {1920, 1080}, "Width in pixels", "1000", 1000, 564},
      {true, {1920, 1080}, "Width in pixels", "16", 28, 16},
      {true, {1920, 1080}, "Height in pixels", "8192", 8192, 4608},
      {false, {1920, 1080}, "Width in pixels", "1001", 1002, 1080},
      {true, {28, 16}, "Width in pixels", "0", 28, 16},
  };
  for (const Case& c : cases) {
    // Adds the starting size and the typed value to a failure message, as the rows share the same
    // assertions.
    SCOPED_TRACE(::testing::Message()
                 << c.start.width << " × " << c.start.height << ", " << c.field << " " << c.typed);
    Project project = testing::timeline(1);
    project.sequence.width = c.start.width;
    project.sequence.height = c.start.height;
    WorkspaceFixture f(project);
    f.workspace->editor().setAspectLocked(c.locked);
    Shown shown(*f.workspace, InspectorTab::sequence);
    type(shown.find<NumberField>(QStringLiteral("inspector.field.") + c.field), c.typed);
    EXPECT_EQ(f.document.project().sequence.width, c.width);
    EXPECT_EQ(f.document.project().sequence.height, c.height);
    // A step is expected only when a side differs from the start. The last row begins and ends at
    // 28 × 16, so it must leave the undo history empty.
    const bool changed = c.width != c.start.width || c.height != c.start.height;
    EXPECT_EQ(f.steps(), changed ? std::vector<std::string>{"Change Sequence Size"}
                                 : std::vector<std::string>{});
    EXPECT_EQ(shown.find<NumberField>(QStringLiteral("inspector.field.Width in pixels"))->text(),
              QString::number(c.width));
    EXPECT_EQ(shown.find<NumberField>(QStringLiteral("inspector.field.Height in pixels"))->text(),
              QString::number(c.height));
  }
}

// A rate of 20 fps is shown as custom, with its own row. Choosing an entry must hide that row and
// not destroy it, because the pointer found earlier is used again at the end.
TEST(SequenceInspector, ACustomRateShowsItsRowAndAStandardOneIsOneStep) {
  Project project = testing::timeline(2);
  project.sequence.frameRate = FrameRate(20, 1);
  WorkspaceFixture f(project);
  Shown shown(*f.workspace, InspectorTab::sequence);
  auto* rate = shown.panel.findChild<InspectorMenu*>("inspector.field.Frame rate");
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->faceText(), "Custom (20 fps)");
  auto* custom = shown.find<NumberField>("inspector.field.Custom frame rate");
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(custom->isVisible());
  // Calls the menu's handler directly with the entry's index, so no popup has to be opened.
  rate->onSelect(4);  // 25 fps
  testing::processPendingEvents();
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Change Frame Rate to 25 fps"});
  EXPECT_FALSE(custom->isVisible());
}

TEST(SequenceInspector, TheFitToPromptReadsWholeAtEveryTextSize) {
  WorkspaceFixture f(testing::timeline(48, 3));
  for (double scale : {1.0, 1.1, 1.25}) {
    // The scale is set before the panel is built and outlives it, since locals are destroyed in
    // reverse order.
    testing::ScopedTextScale textScale(scale);
    Shown shown(*f.workspace, InspectorTab::sequence);
    // The panel widens with the text, to 320, 352 and 400 pixels, so the prompt is measured in a
    // panel of matching proportions.
    shown.panel.resize(static_cast<int>(std::lround(320 * scale)), 900);
    testing::processPendingEvents();
    auto* field = shown.find<QLineEdit>(QStringLiteral("inspector.field.Fit to duration"));
    ASSERT_NE(field, nullptr);
    // The kit's field paints the prompt across its line edit.
    auto* kitField = qobject_cast<InspectorTextField*>(field->parentWidget());
    ASSERT_NE(kitField, nullptr);
    const QString prompt = kitField->placeholder();
    // An empty prompt has no width and would pass the comparison below without proving anything.
    ASSERT_FALSE(prompt.isEmpty());
    EXPECT_GE(field->width(), QFontMetricsF(field->font()).horizontalAdvance(prompt))
        << "scale " << scale << ", field " << field->width() << " wide";
  }
}

TEST(AudioInspector, TheCardDescribesTheSoundtrackAndAVolumeDragIsOneUndoableStep) {
  Soundtrack soundtrack;
  soundtrack.path = "/nonexistent/song.m4a";
  soundtrack.durationSeconds = 184.2;
  soundtrack.trimInSeconds = 3.5;
  soundtrack.muted = true;
  // The length is written with one decimal and the trim with two, so 3.5 reads "3.50".
  EXPECT_EQ(AudioInspector::detailText(soundtrack), "184.2 s long · starts at 3.50 s · muted");

  soundtrack.muted = false;
  Project project = testing::timeline(1);
  project.soundtrack = soundtrack;
  WorkspaceFixture f(project);
  Shown shown(*f.workspace, InspectorTab::audio);
  // The cast is unchecked and relies on the audio tab's content being an AudioInspector.
  auto* audio = static_cast<AudioInspector*>(shown.panel.tabContent(InspectorTab::audio));
  EXPECT_TRUE(audio->showsOffline());
  EXPECT_EQ(audio->cardFile()->subtitle(), "File not found — choose it again with Replace");

  auto* volume = audio->findChild<SliderField*>();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->isEnabled());  // offline, every other control stays usable
  ThemedSlider* slider = volume->slider();
  // The drag starts 2 pixels from the right edge, passes the middle and ends at three tenths of
  // the width: on a slider 200 pixels wide, x is 198, 100 and then 60. The two moves show that
  // values on the way are folded into one step.
  const QPoint end(slider->width() * 3 / 10, slider->height() / 2);
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, slider->height() / 2));
  QTest::mouseMove(slider, QPoint(slider->width() / 2, slider->height() / 2));
  QTest::mouseMove(slider, end);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Change Volume"});
  EXPECT_LT(f.document.project().soundtrack->volume, 0.5);
  // A single undo must go back to the volume before the press, not to a value passed during the
  // drag.
  f.undo.undo();
  EXPECT_EQ(f.document.project().soundtrack->volume, 1.0);
}

TEST(AudioInspector, TheCardShowsTheFilesStateOnAGreenTileBesideItsSemiboldName) {
  QTemporaryDir folder;
  const QString song = folder.filePath(QStringLiteral("song.m4a"));
  // Creates an empty file, which is enough for the card to count it as present; the temporary
  // QFile closes it at the end of the statement. The folder is deleted with its QTemporaryDir, so
  // that has to outlive the panels below.
  QFile(song).open(QIODevice::WriteOnly);
  struct Case {
    bool readable;
    bool muted;
    std::string symbol;
    double fill;
    QColor detail;
  };
  // The last row is both missing and muted: the warning symbol wins over the muted one, the tile
  // turns fainter and the detail text takes the danger colour.
  const Case cases[] = {{true, false, "waveform", 0.28, Theme::textSecondary},
                        {true, true, "speaker.slash.fill", 0.28, Theme::textSecondary},
                        {false, true, "exclamationmark.triangle.fill", 0.15, Theme::danger}};
  for (const Case& c : cases) {
    Soundtrack soundtrack;
    soundtrack.path = (c.readable ? song : QStringLiteral("/nonexistent/song.m4a")).toStdString();
    soundtrack.durationSeconds = 184.2;
    soundtrack.muted = c.muted;
    Project project = testing::timeline(1);
    project.soundtrack = soundtrack;
    WorkspaceFixture f(project);
    Shown shown(*f.workspace, InspectorTab::audio);
    auto* audio = static_cast<AudioInspector*>(shown.panel.tabContent(InspectorTab::audio));
    SoundtrackCardRow* row = audio->cardFile();
    ASSERT_TRUE(row->isVisible());
    EXPECT_EQ(row->title(), "song.m4a");
    EXPECT_EQ(row->symbol(), c.symbol);
    EXPECT_EQ(row->subtitleColour(), c.detail);
    EXPECT_EQ(row->accessibleName(), "song.m4a, " + row->subtitle());

    // The tile's fill, seen just inside its hairline, away from the symbol.
    const QColor under(28, 28, 32);
    // The tile is translucent, so the card is grabbed over a known colour and the expected pixel
    // is blended with that same colour. The comparison allows a difference of 3.
    const QImage picture = testing::grab(*row, under);
    const QRectF tile = row->tileRect();
    EXPECT_TRUE(testing::near(
        picture.pixel(static_cast<int>(tile.left() + 3), static_cast<int>(tile.top() + 3)),
        testing::blend(Theme::success, c.fill, under), 3))
        << c.symbol;
    // The name right of the tile, its text box clear of it.
    EXPECT_GE(row->titleRect().left(), tile.right() + 10);
  }

  // The tile and the name grow with the text size.
  Soundtrack soundtrack;
  soundtrack.path = song.toStdString();
  Project project = testing::timeline(1);
  project.soundtrack = soundtrack;
  WorkspaceFixture f(project);
  struct Size {
    double scale;
    QSizeF tile;
    double name;
  };
  // Sizes are rounded to whole pixels: at 1.1 the tile's 48 × 32 gives 52.8 × 35.2 and so 53 × 35,
  // and the name's 12 gives 13.2 and so 13.
  for (const Size& size :
       {Size{1.0, {48, 32}, 12}, Size{1.1, {53, 35}, 13}, Size{1.25, {60, 40}, 15}}) {
    testing::ScopedTextScale scale(size.scale);
    Shown shown(*f.workspace, InspectorTab::audio);
    auto* audio = static_cast<AudioInspector*>(shown.panel.tabContent(InspectorTab::audio));
    const SoundtrackCardRow* row = audio->cardFile();
    EXPECT_EQ(row->tileRect().size(), size.tile);
    const QFont name = TileRow::titleFont(row);
    EXPECT_EQ(name.weight(), QFont::DemiBold);
    // QFontInfo reports the font actually resolved, in points, and the sizes above are in pixels:
    // at 96 dots per inch, 9 points are 12 pixels.
    EXPECT_NEAR(QFontInfo(name).pointSizeF() * row->logicalDpiY() / 72.0, size.name, 0.01)
        << size.scale;
    EXPECT_GE(row->height(), row->tileRect().height());
  }
}

TEST(OverlaysInspector, SwitchesAddTheOverlaysAndTypingKeepsTheField) {
  WorkspaceFixture f(testing::timeline(1));
  Shown shown(*f.workspace, InspectorTab::overlays);
  auto* overlays = static_cast<OverlaysInspector*>(shown.panel.tabContent(InspectorTab::overlays));
  auto* burnIn = qobject_cast<MiniSwitch*>(overlays->burnIn()->accessory());
  ASSERT_NE(burnIn, nullptr);
  QTest::mouseClick(burnIn, Qt::LeftButton);
  testing::processPendingEvents();
  // Stops the test here if the click added nothing, because the optional is dereferenced further
  // down.
  ASSERT_TRUE(f.document.project().overlay.burnIn.has_value());
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Add Burn-in"});

  // The template wraps onto more lines as it grows, in an editor of several lines.
  auto* text = shown.find<QPlainTextEdit>("inspector.field.Burn-in text");
  ASSERT_NE(text, nullptr);
  text->setFocus();
  // The typed text has to be appended: the burn-in starts with "{filename}", and the expected
  // result keeps that in front.
  text->moveCursor(QTextCursor::End);
  QTest::keyClicks(text, " {frame}");
  testing::processPendingEvents();
  EXPECT_EQ(f.document.project().overlay.burnIn->templateText, "{filename} {frame}");
  // A refresh that wrote the text back into the editor could move the cursor, so finding it still
  // at the end shows that typing can go on undisturbed.
  EXPECT_EQ(text->textCursor().position(), text->toPlainText().size());
  // The eight typed characters add up to one "Edit Burn-in" step.
  EXPECT_EQ(f.steps(), (std::vector<std::string>{"Add Burn-in", "Edit Burn-in"}));
}

}  // namespace tab_inspectors_test
}  // namespace quorvale::app
