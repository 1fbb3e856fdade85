/*
 * Drives the inspector panel from the outside and checks both what it shows and what it does to
 * the project. The tests wrap a project in a WorkspaceFixture, show a panel over that workspace,
 * then select clips, click and type. Results are read from the panel's labels, badges and fields,
 * and from the clips and named steps the fixture records. Where the panel catches up through the
 * event loop, pending events are processed before the check, or refreshNow is called instead. The
 * fixture is declared before the panel, so the panel is destroyed while its workspace still
 * exists.
 */
#include "app/inspector/inspector_panel.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <limits>
#include <string>

#include "app/inspector/clip_inspector.hpp"
#include "app/inspector/inspector_shared_views.hpp"
#include "app/inspector/inspector_tab_bar.hpp"
#include "app/inspector/section_host.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/empty_state_view.hpp"
#include "app/kit/inspector_note.hpp"
#include "app/kit/inspector_section.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/number_field.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/kit/themed_slider.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/timeline/duration_input.hpp"

namespace quorvale::app {
namespace inspector_panel_test {

using testing::clipID;
using testing::WorkspaceFixture;

// A panel shown at a fixed size over a workspace it only borrows. It has to be shown for real:
// isVisible is false for the children of a hidden window, so the visibility checks would mean
// nothing otherwise.
struct Shown {
  explicit Shown(Workspace& workspace) : panel(workspace) {
    panel.resize(320, 900);
    panel.show();
    testing::processPendingEvents();
  }
  // Searches the whole child tree and returns null when no descendant has both this object name
  // and the type T.
  template <class T>
  T* find(const QString& name) const {
    return panel.findChild<T*>(name);
  }
  InspectorPanel panel;
};

// Replaces the field's text and commits it with Return. Selecting everything first makes the keys
// overwrite the old value rather than add to it. A null field is a fatal failure, but that leaves
// only this helper: the calling test goes on with its next line.
void type(NumberField* field, const QString& text) {
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
  testing::processPendingEvents();
}

TEST(InspectorPanel, TabsFollowTheSelectionAndPinOnlyAChosenOtherTab) {
  WorkspaceFixture f(testing::timeline(4));
  Shown shown(*f.workspace);
  Workspace& ws = *f.workspace;
  EXPECT_EQ(shown.panel.currentTab(), shown.panel.tabContent(InspectorTab::sequence));
  EXPECT_TRUE(shown.panel.tabBar()->button(InspectorTab::sequence)->isOn());

  ws.selectClips({clipID(0)});
  testing::processPendingEvents();
  EXPECT_EQ(ws.editor().inspectorTabs().tab(), InspectorTab::clip);
  EXPECT_TRUE(shown.panel.tabContent(InspectorTab::clip)->isVisible());
  EXPECT_FALSE(shown.panel.tabContent(InspectorTab::sequence)->isVisible());
  ws.selectClips({});
  EXPECT_EQ(ws.editor().inspectorTabs().tab(), InspectorTab::clip);

  // Sequence clicked while a clip is selected stays through the next selection.
  ws.selectClips({clipID(1)});
  QTest::mouseClick(shown.panel.tabBar()->button(InspectorTab::sequence), Qt::LeftButton);
  EXPECT_TRUE(ws.editor().inspectorTabs().isPinned());
  EXPECT_EQ(ws.editor().activePanel(), WorkspacePanel::inspector);
  ws.selectClips({clipID(2)});
  EXPECT_EQ(ws.editor().inspectorTabs().tab(), InspectorTab::sequence);
  // Clip is the tab the selection itself calls for, so choosing it clears the pin instead of
  // setting one.
  QTest::mouseClick(shown.panel.tabBar()->button(InspectorTab::clip), Qt::LeftButton);
  EXPECT_FALSE(ws.editor().inspectorTabs().isPinned());
}

TEST(InspectorPanel, BadgesCountClipsAndMarkOverlays) {
  Project project = testing::timeline(4);
  project.overlay.watermark = WorkspaceInspectorEdits::newTextWatermark();
  WorkspaceFixture f(project);
  Shown shown(*f.workspace);
  InspectorTabBar* bar = shown.panel.tabBar();
  EXPECT_EQ(bar->button(InspectorTab::overlays)->badge(), QStringLiteral("\u2022"));
  EXPECT_EQ(bar->button(InspectorTab::audio)->badge(), QString());

  f.workspace->selectClips({clipID(0)});
  // One clip is not counted; a number appears from two upwards. The tab bar refreshes straight
  // from the selection signal, so the badge can be read without processing events.
  EXPECT_EQ(bar->button(InspectorTab::clip)->badge(), QString());
  f.workspace->selectClips({clipID(0), clipID(1), clipID(2)});
  InspectorTabButton* clip = bar->button(InspectorTab::clip);
  EXPECT_EQ(clip->badge(), "3");

  // The capsule is accent while the tab is on and the separator colour while it is off.
  const auto capsuleHas = [&](const QColor& colour) {
    // Takes a fresh picture at each call, so the answer follows the button's present state. The
    // scan starts at the middle column because the badge is drawn to the right of the title. The
    // match is exact: edge pixels blended by antialiasing do not count, a solid interior does.
    const QImage image = clip->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = image.width() / 2; x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
  };
  EXPECT_TRUE(clip->isOn());
  EXPECT_TRUE(capsuleHas(Theme::accent));
  f.workspace->showInspectorTab(InspectorTab::sequence);
  EXPECT_FALSE(clip->isOn());
  EXPECT_TRUE(capsuleHas(Theme::separator));
  EXPECT_FALSE(capsuleHas(Theme::accent));
}

TEST(InspectorPanel, APressInsideActivatesThePanelAndStillReachesTheControl) {
  WorkspaceFixture f(testing::timeline(2));
  Shown shown(*f.workspace);
  f.workspace->editor().setActivePanel(WorkspacePanel::timeline);
  f.workspace->selectClips({clipID(0)});
  testing::processPendingEvents();
  // Set again after the selection, so that only the click below can account for the inspector
  // becoming active.
  f.workspace->editor().setActivePanel(WorkspacePanel::timeline);
  QTest::mouseClick(shown.panel.tabBar()->button(InspectorTab::audio), Qt::LeftButton);
  EXPECT_EQ(f.workspace->editor().activePanel(), WorkspacePanel::inspector);
  EXPECT_TRUE(shown.panel.isActive());
  EXPECT_EQ(f.workspace->editor().inspectorTabs().tab(), InspectorTab::audio);
}

TEST(ClipInspector, EmptyStateButtonFollowsTheTextScaleAndOpensSequence) {
  WorkspaceFixture f(testing::timeline(2));
  f.workspace->showInspectorTab(InspectorTab::clip);
  Shown shown(*f.workspace);
  ClipInspector* clip = shown.panel.clipInspector();
  ASSERT_TRUE(clip->emptyState()->isVisible());
  EXPECT_FALSE(clip->header()->isVisible());
  auto* button = clip->emptyState()->findChild<InspectorButton*>();
  // The expected widths are 170 times the scale in whole pixels: 170 × 1.1 = 187, and 170 × 1.25 =
  // 212.5, which goes up to 213. The width is read right after setScale, so the button has to
  // resize within that call.
  for (auto [scale, width] : {std::pair{1.0, 170}, {1.1, 187}, {1.25, 213}}) {
    TextScale::shared().setScale(scale);
    EXPECT_EQ(button->width(), width) << scale;
  }
  // The scale is shared by the whole process, so it is put back for the tests that follow. The
  // widths are checked with EXPECT, which carries on after a failure, so this line is still
  // reached.
  TextScale::shared().setScale(1.0);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(f.workspace->editor().inspectorTabs().tab(), InspectorTab::sequence);
}

// Lengths that add up past the 64-bit range (only a hand-made file has them) read as the
// timeline's own total does, saturated, never wrapped to "0s".
TEST(ClipInspector, ASelectionLongerThanAnyCountReadsTheTimelinesSaturatedTotal) {
  Project project = testing::timeline(3, 24);
  // Half the maximum is 2^62 - 1. Two such clips add up to one below the maximum and still fit;
  // the third takes the sum over it, so three are needed to reach saturation.
  const std::int64_t huge = std::numeric_limits<std::int64_t>::max() / 2;
  for (std::size_t i = 0; i < 3; ++i)
    project.clips.modify(i, [&](Clip& c) { c.durationFrames = huge; });
  WorkspaceFixture f(project);
  Shown shown(*f.workspace);
  ClipInspector* clip = shown.panel.clipInspector();
  f.workspace->selectClips({clipID(0), clipID(1), clipID(2)});
  clip->refreshNow();
  const std::int64_t total = f.workspace->timeline().totalFrames;
  ASSERT_EQ(total, std::numeric_limits<std::int64_t>::max());
  const std::string seconds =
      DurationInput::format(project.sequence.frameRate.secondsForFrames(total));
  EXPECT_EQ(clip->header()->subtitle().toStdString(), seconds + " in total · edits apply to all");
}

TEST(ClipInspector, HeadersNameOneClipSeveralAndATransition) {
  Project project = testing::timeline(3, 24);
  // At 24 frames a second the clips last 24, 1 and 24 frames. Clip 2 therefore starts at frame 24,
  // one second in, and clips 1 and 3 together make 48 frames, or 2s; the unselected frame between
  // them is not counted.
  project.sequence.frameRate = FrameRate(24, 1);
  project.clips.modify(0, [](Clip& c) { c.transitionOut = Transition{}; });
  project.clips.modify(1, [](Clip& c) { c.durationFrames = 1; });
  WorkspaceFixture f(project);
  Shown shown(*f.workspace);
  ClipInspector* clip = shown.panel.clipInspector();

  f.workspace->selectClips({clipID(1)});
  clip->refreshNow();
  EXPECT_EQ(clip->header()->subtitle(), "Clip 2 of 3 · at 00:00:01:00");

  f.workspace->selectClips({clipID(0), clipID(2)});
  clip->refreshNow();
  EXPECT_EQ(clip->header()->title(), "2 clips selected");
  EXPECT_EQ(clip->header()->subtitle(), "2s in total · edits apply to all");

  // The cut after clip 1 leads into a single frame, so no transition plays there.
  f.workspace->selectTransition(0);
  clip->refreshNow();
  EXPECT_EQ(clip->header()->icon(), transitionIcon);
  EXPECT_EQ(clip->header()->title(), "Cross Dissolve");
  EXPECT_EQ(clip->header()->subtitle(), "Between clips 1 and 2 · 0s");
  EXPECT_FALSE(clip->timing()->section()->isVisible());
}

TEST(ClipInspector, TypedDurationsAreOneStepAndBadTextReverts) {
  Project project = testing::timeline(2);
  project.sequence.frameRate = FrameRate(24, 1);
  project.clips.modify(0, [](Clip& c) { c.durationFrames = 72; });
  project.clips.modify(1, [](Clip& c) { c.durationFrames = 48; });
  WorkspaceFixture f(project);
  Shown shown(*f.workspace);
  f.workspace->selectClips({clipID(0), clipID(1)});
  testing::processPendingEvents();
  auto* seconds = shown.find<NumberField>("inspector.field.Duration in seconds");
  auto* frames = shown.find<NumberField>("inspector.field.Duration in frames");
  ASSERT_NE(seconds, nullptr);
  EXPECT_TRUE(frames->isMixedIdle());
  EXPECT_FALSE(shown.panel.clipInspector()->timing()->section()->applyToAllButton()->isEnabled());

  // 3s is 72 frames. The first clip has that length already, so only the second changes, yet the
  // step is named for both selected clips.
  type(seconds, "3s");
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Set Duration of 2 Clips"});
  EXPECT_EQ(f.document.project().clips[1].durationFrames, 72);

  // Zero is refused: no step is added and the field goes back to the stored 72. A number that is
  // too large is instead brought down to the limit of 1,000,000 frames and applied.
  type(frames, "0");
  EXPECT_EQ(f.steps().size(), 1u);
  EXPECT_EQ(frames->text(), "72");
  type(frames, "1500000");
  EXPECT_EQ(f.document.project().clips[0].durationFrames, 1'000'000);
}

TEST(ClipInspector, AScaleDragIsOneStepEvenWhenATabSwitchCutsItShort) {
  WorkspaceFixture f(testing::timeline(2));
  Shown shown(*f.workspace);
  f.workspace->selectClips({clipID(0)});
  testing::processPendingEvents();
  auto* scale = shown.panel.findChild<SliderField*>();
  ASSERT_NE(scale, nullptr);
  ThemedSlider* slider = scale->slider();
  const QPoint start(slider->width() / 2, slider->height() / 2);
  QTest::mousePress(slider, Qt::LeftButton, {}, start);
  QTest::mouseMove(slider, start + QPoint(20, 0));
  QTest::mouseMove(slider, start + QPoint(40, 0));
  // The switch arrives while the mouse button is still down; the release that follows must neither
  // lose the step nor add a second one.
  f.workspace->showInspectorTab(InspectorTab::sequence);  // as Ctrl+2 does mid-drag
  QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(40, 0));
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Change Scale"});
  EXPECT_GT(f.document.project().clips[0].transform.scale, 1.0);

  f.workspace->showInspectorTab(InspectorTab::clip);
  testing::processPendingEvents();
  // The field is in percent: 3000 would be a scale of 30, and it is held at the limit of 20. The
  // typed value is a step of its own, even though it carries the same name as the drag.
  type(scale->field(), "3000");
  EXPECT_EQ(f.steps(), (std::vector<std::string>{"Change Scale", "Change Scale"}));
  EXPECT_EQ(f.document.project().clips[0].transform.scale, 20.0);
}

TEST(ClipInspector, FramingSummaryTypedRotationAndQuarterTurns) {
  Project project = testing::timeline(1);
  project.clips.modify(0, [](Clip& c) {
    c.fit = FitMode::fit;
    c.transform.scale = 1.5;
    c.transform.rotationDegrees = -12.5;
  });
  WorkspaceFixture f(project);
  Shown shown(*f.workspace);
  f.workspace->selectClips({clipID(0)});
  testing::processPendingEvents();
  EXPECT_EQ(shown.panel.clipInspector()->framing()->summary(), "Fit · 150% · -12.5°");

  type(shown.find<NumberField>("inspector.field.Rotation"), "170");
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Change Rotation"});
  // 170 + 90 = 260 degrees, which is stored as 260 - 360 = -100, so a quarter turn can change the
  // sign. The field shows the wrapped value too.
  f.workspace->rotateSelectedClips(90);
  testing::processPendingEvents();
  EXPECT_EQ(f.document.project().clips[0].transform.rotationDegrees, -100.0);
  EXPECT_EQ(shown.find<NumberField>("inspector.field.Rotation")->text(), "-100");
}

// The quarter turns act once per press and are never lit: buttons with a Press action; the
// flips are toggles that say whether they are on.
TEST(ClipInspector, QuarterTurnsAreButtonsAndFlipsAreToggles) {
  WorkspaceFixture f(testing::timeline(1));
  Shown shown(*f.workspace);
  f.workspace->selectClips({clipID(0)});
  testing::processPendingEvents();
  const struct {
    const char* name;
    QAccessible::Role role;
    bool checkable;
    QString action;
  } cases[] = {
      {"Rotate 90° Left", QAccessible::Button, false, QAccessibleActionInterface::pressAction()},
      {"Rotate 90° Right", QAccessible::Button, false, QAccessibleActionInterface::pressAction()},
      {"Flip Horizontal", QAccessible::CheckBox, true, QAccessibleActionInterface::toggleAction()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IconToggle* control = nullptr;
    for (IconToggle* t : shown.panel.findChildren<IconToggle*>())
      if (t->accessibleName() == QString::fromUtf8(c.name)) control = t;
    ASSERT_NE(control, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    EXPECT_EQ(face->role(), c.role);
    EXPECT_EQ(bool(face->state().checkable), c.checkable);
    ASSERT_NE(face->actionInterface(), nullptr);
    // value(0) gives an empty string for an empty list, so a control with no actions fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(face->actionInterface()->actionNames().value(0), c.action);
  }
}

TEST(ClipInspector, MotionAndColourSummariesAndEnabling) {
  struct Case {
    Motion motion;
    ColorAdjust adjust;
    QString motionSummary, colourSummary;
  };
  // Motion shows its strength as a percentage, so 0.5 reads 50%. Colour names the exposure, with
  // its sign, and the look; a change to contrast alone has neither to name and reads as adjusted.
  const Case cases[] = {
      {{MotionPreset::zoomIn, 0.5}, {}, "Zoom In · 50%", "None"},
      {{}, {.exposure = 0.5, .look = Look::noir}, "None", "+0.5 EV · Noir"},
      {{}, {.contrast = 0.2}, "None", "adjusted"},
      {{}, {.exposure = -0.25}, "None", "-0.25 EV"},
      {{}, {.look = Look::sepia}, "None", "Sepia"},
  };
  for (const Case& c : cases) {
    Project project = testing::timeline(1);
    project.clips.modify(0, [&](Clip& clip) {
      clip.motion = c.motion;
      clip.adjust = c.adjust;
    });
    WorkspaceFixture f(project);
    Shown shown(*f.workspace);
    f.workspace->selectClips({clipID(0)});
    testing::processPendingEvents();
    ClipInspector* clip = shown.panel.clipInspector();
    EXPECT_EQ(clip->motion()->summary(), c.motionSummary);
    EXPECT_EQ(clip->colour()->summary(), c.colourSummary);
    auto* amount = shown.find<NumberField>("inspector.field.Amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->isEnabled(), c.motion.preset != MotionPreset::none);
  }

  WorkspaceFixture f(testing::timeline(2));
  Shown shown(*f.workspace);
  f.workspace->selectClips({clipID(0), clipID(1)});
  testing::processPendingEvents();
  // 5 is over the exposure limit and is held at 3. One entry changes both selected clips in a
  // single step.
  type(shown.find<NumberField>("inspector.field.Exposure"), "5");
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Change Exposure"});
  for (const Clip& clip : f.document.project().clips) EXPECT_EQ(clip.adjust.exposure, 3.0);
}

TEST(ClipInspector, TransitionsTakeTheDefaultAndNoteWhatPlays) {
  Project project = testing::timeline(3, 20);
  // The default's kind differs from the one chosen below, so the result shows that only the kind
  // comes from the menu, while the length and direction come from here.
  project.sequence.defaultTransition = Transition{
      .kind = TransitionKind::crossDissolve, .durationFrames = 12, .direction = Direction::left};
  WorkspaceFixture f(project);
  Shown shown(*f.workspace);
  ClipInspector* clip = shown.panel.clipInspector();

  f.workspace->selectClips({clipID(2)});  // the last clip has no cut after it
  testing::processPendingEvents();
  // This local hides the type() helper for the rest of the test.
  auto* type = shown.find<InspectorMenu>("inspector.field.Transition type");
  ASSERT_NE(type, nullptr);
  EXPECT_FALSE(type->isVisible());

  f.workspace->selectClips({clipID(0)});
  testing::processPendingEvents();
  type->onSelect(5);  // Wipe
  testing::processPendingEvents();
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Set Transition"});
  EXPECT_EQ(f.document.project().clips[0].transitionOut,
            (Transition{
                .kind = TransitionKind::wipe, .durationFrames = 12, .direction = Direction::left}));
  EXPECT_EQ(clip->transition()->summary(), "Wipe · 12 f");
  auto* direction = shown.find<SegmentedPicker>("inspector.field.Direction");
  ASSERT_NE(direction, nullptr);
  EXPECT_TRUE(direction->isVisible());  // a wipe has a direction
  EXPECT_TRUE(direction->isChosen(0));

  // Each clip has only 20 frames, so a 30-frame transition cannot play at full length and a note
  // has to say how much does. The lambda dereferences transitionOut, which holds a value because
  // Wipe was chosen above.
  f.workspace->applyToSelectedClips("Lengthen",
                                    [](Clip& c) { c.transitionOut->durationFrames = 30; });
  testing::processPendingEvents();
  bool noted = false;
  for (const InspectorNote* each : clip->findChildren<InspectorNote*>())
    noted = noted || (each->isVisible() && each->label()->text().startsWith("Plays ") &&
                      each->label()->text().contains(" of 30 frames"));
  EXPECT_TRUE(noted);
}

TEST(ClipInspector, CaptionTypingIsOneStepAndKeepsTheCursor) {
  WorkspaceFixture f(testing::timeline(2));
  Shown shown(*f.workspace);
  f.workspace->selectClips({clipID(0)});
  testing::processPendingEvents();
  auto* editor = shown.panel.findChild<QPlainTextEdit*>("inspector.field.Caption text");
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  // Five key presses give five edits that must merge into one step. Processing events afterwards
  // lets the inspector refresh; the cursor still has to be at 5, after the last letter, not moved
  // by the text being set again.
  QTest::keyClicks(editor, "Hello");
  testing::processPendingEvents();
  const auto& caption = f.document.project().clips[0].caption;
  ASSERT_TRUE(caption.has_value());
  EXPECT_EQ(caption->text, "Hello");
  EXPECT_EQ(caption->position, OverlayPosition::bottom);
  EXPECT_EQ(caption->size, 0.05);
  EXPECT_TRUE(caption->backing);
  EXPECT_EQ(editor->textCursor().position(), 5);
  f.workspace->cancelCoalescing();
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Edit Caption"});
}

// Writes the panel's Clip and Sequence tabs to PNG files when QUORVALE_INSPECTOR_PNG names a
// folder, to look at them beside the design.
TEST(InspectorPanel, RendersToPngOnRequest) {
  const QByteArray folder = qgetenv("QUORVALE_INSPECTOR_PNG");
  if (folder.isEmpty()) GTEST_SKIP() << "set QUORVALE_INSPECTOR_PNG to a folder";
  Project project = testing::timeline(3, 72);
  project.clips.modify(0, [](Clip& c) {
    c.transform.scale = 1.5;
    c.transform.rotationDegrees = -12.5;
  });
  WorkspaceFixture f(project);
  Shown shown(*f.workspace);
  shown.panel.resize(300, 760);
  testing::processPendingEvents();
  // Nothing is selected yet, so this is the Sequence tab; the selections below bring up Clip,
  // first for one clip and then for three. Events are processed before each picture so that the
  // layout has settled.
  shown.panel.grab().save(QString::fromLocal8Bit(folder) + "/inspector-sequence.png");
  f.workspace->selectClips({clipID(0)});
  testing::processPendingEvents();
  shown.panel.grab().save(QString::fromLocal8Bit(folder) + "/inspector-clip.png");
  f.workspace->selectClips({clipID(0), clipID(1), clipID(2)});
  testing::processPendingEvents();
  shown.panel.grab().save(QString::fromLocal8Bit(folder) + "/inspector-clips.png");
}

}  // namespace inspector_panel_test
}  // namespace quorvale::app
