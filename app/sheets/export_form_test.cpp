/*
 * Drives the export form mostly through a real ExportSheet that is never shown: widgets are found
 * by object name, operated as a user would, and the sheet's settings and labels are read back. The
 * fixture's workspace has to exist before the sheet and outlive it. Most tests walk a table of
 * cases and name the failing one in the message. The last test builds the form alone, since it
 * looks only at sizes.
 */
#include "app/sheets/export_form.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QTest>

#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/number_field.hpp"
#include "app/kit/text_scale.hpp"
#include "app/sheets/export_form_choices.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/editor/export_settings_edits.hpp"

namespace quorvale::app {
namespace export_form_test {

using testing::WorkspaceFixture;
using C = ExportContainer;
using V = VideoCodec;

ExportSettings make(C container, V codec, ExportQuality quality, double scale) {
  ExportSettings s;
  s.container = container;
  s.codec = codec;
  s.quality = quality;
  s.scale = scale;
  return s;
}

// One sequence with a chosen frame size and rate, for tests whose expected figures depend on both.
Project sequence(PixelSize size, FrameRate rate, std::int64_t frames = 300) {
  Project project = testing::timeline(1, frames);
  project.sequence.setSize(size);
  project.sequence.frameRate = rate;
  return project;
}

InspectorMenu* presetMenu(const ExportSheet& sheet) {
  return sheet.findChild<InspectorMenu*>(QStringLiteral("Export preset"));
}

// Clicks the menu item titled `title`, as a user picking it would.
void choose(InspectorMenu* menu, const QString& title) {
  // Hidden actions are skipped, so a test can't pick an item the user would not see. A title that
  // isn't found fails the test instead of passing quietly.
  for (QAction* action : menu->popup()->actions()) {
    if (action->isVisible() && action->text() == title) {
      action->trigger();
      return;
    }
  }
  ADD_FAILURE() << "no item " << title.toStdString();
}

// Selecting everything first makes the typed text replace the old value; Return then commits it.
void type(NumberField* field, const QString& text) {
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

QString text(const ExportSheet& sheet, const char* name) {
  return sheet.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// Finds a row by its caption and asks about the caption's parent. isVisibleTo answers as if the
// sheet were on screen, which it is not in these tests; isVisible would be false for all rows.
bool shown(const ExportSheet& sheet, const char* row) {
  for (QLabel* label : sheet.findChildren<QLabel*>()) {
    if (label->text() == QLatin1String(row) && label->parentWidget()->isVisibleTo(&sheet)) {
      return true;
    }
  }
  return false;
}

// The face names a preset only when what that preset governs agrees. Audio and GIF options are
// ignored, ProRes matches at low quality too, and a GIF matches with ProRes 422 stored underneath,
// while a different scale or a custom rate turns the face to Custom.
TEST(ExportForm, PresetMenuNamesTheMatchingPresetOrCustom) {
  WorkspaceFixture f(testing::timeline(2));
  ExportSheet sheet(*f.workspace);
  ExportSettings matchWithOddExtras = make(C::mp4, V::h264, ExportQuality::medium(), 1.0);
  matchWithOddExtras.includeAudio = false;
  matchWithOddExtras.gif = GIFOptions{8.0, 3};
  const struct {
    const char* name;
    ExportSettings settings;
    const char* face;
  } cases[] = {
      {"audio and GIF options never count", matchWithOddExtras, "Match Sequence"},
      {"HEVC at medium", make(C::mp4, V::hevc, ExportQuality::medium(), 1.0), "Custom"},
      {"H.264 at 75 %", make(C::mp4, V::h264, ExportQuality::medium(), 0.75), "Custom"},
      {"a custom rate", make(C::mp4, V::h264, ExportQuality::custom(6), 1.0), "Custom"},
      {"ProRes at any quality", make(C::mov, V::proRes4444, ExportQuality::low(), 1.0),
       "ProRes 4444"},
      {"GIF at half size, whatever the hidden codec",
       make(C::gif, V::proRes422, ExportQuality::low(), 0.5), "Animated GIF"},
      {"GIF at a quarter", make(C::gif, V::h264, ExportQuality::medium(), 0.25), "Custom"},
  };
  for (const auto& c : cases) {
    sheet.setSettings(c.settings);
    EXPECT_EQ(presetMenu(sheet)->faceText(), QString::fromUtf8(c.face)) << c.name;
    // The visible items must be the same six presets in each case. Custom is a face only and is
    // never offered as a choice.
    QStringList offered;
    for (QAction* action : presetMenu(sheet)->popup()->actions()) {
      if (action->isVisible()) offered << action->text();
    }
    EXPECT_EQ(offered, (QStringList{"Match Sequence", "High Quality H.264", "Small File HEVC",
                                    "ProRes 422 Master", "ProRes 4444", "Animated GIF"}))
        << c.name;
  }
}

// The start differs from both presets in quality and scale, so whatever a preset fails to write
// would show up. The GIF options of 10 fps and loop value 1 must come through both choices.
TEST(ExportForm, PresetsKeepTheUsersGIFOptionsAndLeftOutSoundtrack) {
  WorkspaceFixture f(testing::timeline(2));
  ExportSheet sheet(*f.workspace);
  ExportSettings start = make(C::mp4, V::hevc, ExportQuality::custom(3), 0.25);
  start.gif = GIFOptions{10.0, 1};
  sheet.setSettings(start);

  choose(presetMenu(sheet), "Animated GIF");
  EXPECT_EQ(sheet.settings().container, C::gif);
  EXPECT_EQ(sheet.settings().scale.value(), 0.5);
  EXPECT_FALSE(sheet.settings().includeAudio);
  EXPECT_EQ(sheet.settings().gif, (GIFOptions{10.0, 1}));

  // The GIF preset switched the soundtrack off, and Match Sequence does not switch it back on, so
  // includeAudio is still false in the expected value.
  choose(presetMenu(sheet), "Match Sequence");
  const ExportSettings& s = sheet.settings();
  ExportSettings want = make(C::mp4, V::h264, ExportQuality::medium(), 1.0);
  want.includeAudio = false;
  want.gif = GIFOptions{10.0, 1};
  EXPECT_EQ(s, want);
  EXPECT_EQ(presetMenu(sheet)->faceText(), "Match Sequence");
  EXPECT_FALSE(
      sheet.findChild<IconToggle*>(QStringLiteral("Include the soundtrack"))->state().value());
}

// Follows one settings value through QuickTime, GIF, QuickTime and MP4. Changing the format hides
// rows but keeps the stored codec and quality as long as the new container can hold them.
TEST(ExportForm, RowsFollowTheFormatAndTheStoredCodecComesBack) {
  WorkspaceFixture f(testing::timeline(2));
  ExportSheet sheet(*f.workspace);
  sheet.setSettings(make(C::mov, V::proRes4444, ExportQuality::low(), 1.0));
  auto* format = sheet.findChild<SegmentedPicker*>(QStringLiteral("Format"));
  EXPECT_TRUE(shown(sheet, "Codec"));
  EXPECT_FALSE(sheet.findChild<SegmentedPicker*>(QStringLiteral("Quality"))->isVisibleTo(&sheet));

  format->onSelect(2);  // GIF
  // The codec row is hidden for a GIF, yet the codec stays in the settings; that is what brings
  // ProRes 4444 back two steps later.
  EXPECT_EQ(sheet.settings().codec, V::proRes4444);
  EXPECT_FALSE(shown(sheet, "Codec"));
  EXPECT_FALSE(shown(sheet, "Audio"));
  EXPECT_TRUE(shown(sheet, "Frame rate"));
  EXPECT_TRUE(shown(sheet, "Loop"));
  format->onSelect(1);  // QuickTime again
  EXPECT_EQ(sheet.findChild<InspectorMenu*>(QStringLiteral("Codec"))->faceText(),
            "Apple ProRes 4444 — highest quality");

  format->onSelect(0);  // MP4 can't hold ProRes
  EXPECT_EQ(sheet.settings().codec, V::h264);
  auto* quality = sheet.findChild<SegmentedPicker*>(QStringLiteral("Quality"));
  EXPECT_TRUE(quality->isVisibleTo(&sheet));
  // Low was set while ProRes hid the quality row, and it reappears as soon as H.264 makes the row
  // apply.
  EXPECT_TRUE(quality->isChosen(0));  // the stored Low
  EXPECT_FALSE(shown(sheet, "Frame rate"));

  choose(sheet.findChild<InspectorMenu*>(QStringLiteral("Codec")),
         "Apple ProRes 422 — for editing");
  // The codec can move the container too: picking ProRes 422 under MP4 switches to QuickTime.
  EXPECT_EQ(sheet.settings().container, C::mov);
}

TEST(ExportForm, AScaleFromAFileSelectsNoSegmentButShowsTheTruePixelSize) {
  WorkspaceFixture f(sequence({1920, 1080}, FrameRate(30, 1)));
  ExportSheet sheet(*f.workspace);
  // 0.6 is none of the four offered scales. The size still follows it: 1920 × 0.6 = 1152 and 1080
  // × 0.6 = 648.
  sheet.setSettings(make(C::mp4, V::h264, ExportQuality::medium(), 0.6));
  auto* resolution = sheet.findChild<SegmentedPicker*>(QStringLiteral("Resolution"));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(resolution->isChosen(i)) << i;
  EXPECT_EQ(text(sheet, "outputSize"), "1152 × 648");
}

// Segment 3 is Custom. At 1080p, 30 fps and medium quality the estimate rounds to 6.2 Mb/s, and
// that becomes the first custom rate.
TEST(ExportForm, CustomQualitySeedsFromTheEstimateAndTheFieldClamps) {
  WorkspaceFixture f(sequence({1920, 1080}, FrameRate(30, 1)));
  ExportSheet sheet(*f.workspace);
  sheet.setSettings(make(C::mp4, V::h264, ExportQuality::medium(), 1.0));
  auto* field = sheet.findChild<NumberField*>(QStringLiteral("Bitrate in megabits per second"));
  EXPECT_FALSE(field->isVisibleTo(&sheet));
  sheet.findChild<SegmentedPicker*>(QStringLiteral("Quality"))->onSelect(3);
  EXPECT_EQ(sheet.settings().quality, ExportQuality::custom(6.2));
  EXPECT_TRUE(field->isVisibleTo(&sheet));
  EXPECT_EQ(presetMenu(sheet)->faceText(), "Custom");

  const struct {
    const char* typed;
    double stored;
  } entries[] = {{"0", 0.1}, {"900", 400}, {"not a number", 400}, {"12.5", 12.5}};
  // The entries run in order on one field and build on each other: 900 is cut to 400, and the text
  // that is no number leaves that 400 in place.
  for (const auto& e : entries) {
    type(field, QString::fromUtf8(e.typed));
    EXPECT_EQ(sheet.settings().quality.megabitsPerSecond(), e.stored) << e.typed;
  }
  EXPECT_EQ(field->text(), field->restingText());
}

// GIF delays are whole hundredths of a second. A limit of 15 would need 6.67, and 6 would play too
// fast, so the delay is 7 and the rate 100 / 7 = 14.286. A limit of 50 is exactly 2 hundredths and
// a limit of 1 is 100.
TEST(ExportForm, GIFRateLimitIsClampedAndTheNoteGivesTheRateItPlaysAt) {
  const struct {
    FrameRate sequence;
    const char* typed;  // empty: keep the presets' 15
    double stored;
    const char* note;
  } cases[] = {
      {FrameRate(60, 1), "60", 50, "plays at 50 fps (GIF delays are in hundredths of a second)"},
      {FrameRate(30, 1), "", 15, "plays at 14.286 fps (GIF delays are in hundredths of a second)"},
      {FrameRate(30, 1), "0", 1, "plays at 1 fps (GIF delays are in hundredths of a second)"},
  };
  for (const auto& c : cases) {
    WorkspaceFixture f(sequence({640, 360}, c.sequence));
    ExportSheet sheet(*f.workspace);
    sheet.setSettings(settings(ExportPreset::animatedGIF));
    auto* field = sheet.findChild<NumberField*>(QStringLiteral("GIF frame rate limit"));
    ASSERT_TRUE(field->isVisibleTo(&sheet));
    if (*c.typed != '\0') type(field, QString::fromUtf8(c.typed));
    EXPECT_EQ(sheet.settings().gif.maxFrameRate.value(), c.stored) << c.typed;
    EXPECT_EQ(text(sheet, "gifRateNote"), QString::fromUtf8(c.note)) << c.typed;
  }
  // Calls the function directly to pin down NaN, which has to become 1 and not slip through the
  // clamp.
  EXPECT_EQ(export_form::withGIFRateLimit({}, std::nan("")).gif.maxFrameRate.value(), 1.0);
}

// Covers the order of reasons in the note: no track, then muted, then left out, then the file name
// with its audio format. The quotation marks in the file name must appear unchanged inside the
// note's own.
TEST(ExportForm, SoundtrackToggleAndNote) {
  Soundtrack track;
  track.path = "/Music/Morning “Mix”.m4a";
  Soundtrack muted = track;
  muted.muted = true;
  const struct {
    std::optional<Soundtrack> track;
    V codec;
    bool includeAudio;
    bool enabled;
    bool on;
    const char* note;
  } cases[] = {
      {std::nullopt, V::h264, true, false, false, "No soundtrack in this project"},
      {muted, V::h264, true, false, false, "The soundtrack is muted"},
      {track, V::h264, false, true, false, "Soundtrack left out"},
      {track, V::hevc, true, true, true, "“Morning “Mix”.m4a” as AAC 256 kb/s"},
      {track, V::proRes422, true, true, true, "“Morning “Mix”.m4a” as PCM"},
  };
  for (const auto& c : cases) {
    Project project = testing::timeline(2);
    project.soundtrack = c.track;
    WorkspaceFixture f(project);
    ExportSheet sheet(*f.workspace);
    ExportSettings s = withCodec({}, c.codec);
    s.includeAudio = c.includeAudio;
    sheet.setSettings(s);
    auto* toggle = sheet.findChild<IconToggle*>(QStringLiteral("Include the soundtrack"));
    EXPECT_EQ(toggle->isEnabled(), c.enabled) << c.note;
    // Without a usable track the toggle reads off although includeAudio is true in the settings.
    EXPECT_EQ(toggle->state(), std::optional<bool>(c.on)) << c.note;
    EXPECT_EQ(text(sheet, "audioNote"), QString::fromUtf8(c.note));
    if (c.enabled) {
      toggle->click();
      EXPECT_EQ(sheet.settings().includeAudio, !c.includeAudio) << c.note;
      // The same toggle, so its place in the Tab order and its focus stay, with its new icon.
      EXPECT_EQ(sheet.findChild<IconToggle*>(QStringLiteral("Include the soundtrack")), toggle);
      EXPECT_EQ(toggle->state(), std::optional<bool>(!c.on)) << c.note;
      EXPECT_EQ(toggle->symbol(), c.includeAudio ? "speaker.slash" : "speaker.wave.2.fill");
    }
  }
}

// The expected sizes are the base sizes times the scale, rounded: 74 × 1.1 = 81.4 gives 81, 74 ×
// 1.25 = 92.5 gives 93, and a 12 point font at 1.1 gives 13.
TEST(ExportForm, RowsScaleWithTheTextSize) {
  const double before = TextScale::shared().scale();
  for (const auto& [scale, width, points, height] :
       {std::tuple{1.0, 74, 12.0, 24}, std::tuple{1.1, 81, 13.0, 26},
        std::tuple{1.25, 93, 15.0, 30}}) {
    // The scale is set before the form is built, because the form takes its sizes while it is
    // being constructed.
    TextScale::shared().setScale(scale);
    WorkspaceFixture f(testing::timeline(2));
    ExportForm form(*f.workspace);
    for (QLabel* label : form.findChildren<QLabel*>()) {
      if (label->text() != "Preset") continue;
      EXPECT_EQ(label->maximumWidth(), width);
      // Sizes are in screen points: the font is given in typographic ones.
      EXPECT_DOUBLE_EQ(label->font().pointSizeF() * label->logicalDpiY() / 72, points);
      EXPECT_GE(label->parentWidget()->minimumHeight(), height);
    }
  }
  // The scale is shared by the whole process, so the old value is put back for the tests that
  // follow.
  TextScale::shared().setScale(before);
}

}  // namespace export_form_test
}  // namespace quorvale::app
