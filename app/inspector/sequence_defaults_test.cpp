/*
 * Checks the sequence tab from its controls through to the stored sequence settings, the step
 * names and the section summaries. Each test opens the tab on a project, finds a control by its
 * field name, acts on it and reads the document again. Expected step lists matter as much as
 * values here: they show which edits merge, which stand alone and which are turned away without a
 * trace. Most table cases start from a new tab, so that no step carries over.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/inspector/duration_fields.hpp"
#include "app/inspector/inspector_test_support.hpp"
#include "app/inspector/section_host.hpp"
#include "app/inspector/sequence_inspector.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/color_swatches.hpp"
#include "app/kit/kit_buttons.hpp"

namespace quorvale::app {
namespace {

using testing::ShownTab;
using testing::WorkspaceFixture;

// f comes before shown because the tab is built on f's workspace and has to be destroyed before
// it.
struct SequenceTab {
  explicit SequenceTab(Project project = testing::timeline(2))
      : f(std::move(project)), shown(*f.workspace, InspectorTab::sequence) {}
  SequenceInspector* inspector() const {
    return shown.content<SequenceInspector>(InspectorTab::sequence);
  }
  // Fields are named by their label after a common prefix, so "Blur" looks for
  // "inspector.field.Blur". The template type must match the widget that carries the name.
  template <class T>
  T* find(const QString& name) const {
    return shown.find<T>(QStringLiteral("inspector.field.") + name);
  }
  const SequenceSettings& sequence() const { return f.document.project().sequence; }
  WorkspaceFixture f;
  ShownTab shown;
};

// A failed ASSERT returns from this helper alone, so it prevents the click on a null picker but
// does not end the test that called it.
void choose(SegmentedPicker* picker, int index) {
  ASSERT_NE(picker, nullptr);
  testing::click(picker->segment(index));
}

TEST(SequenceFraming, ColourToBlurAndBackGivesBlackAndTheSummaryFollows) {
  Project project = testing::timeline(2);
  project.sequence.background = Background::color(RGBA::fromHex(0x1E3A5F));
  SequenceTab tab(project);
  EXPECT_EQ(tab.inspector()->framing()->summary(), "Fit · solid background");
  auto* kind = tab.find<SegmentedPicker>("Background");
  choose(kind, 1);
  // A change of kind starts from that kind's own default values; nothing is derived from the old
  // colour.
  EXPECT_EQ(tab.sequence().background, Background::blur(0.05, 0.35));
  EXPECT_EQ(tab.inspector()->framing()->summary(), "Fit · blurred background");
  choose(kind, 1);  // the kind already shown changes nothing
  choose(kind, 0);
  // The first colour, 0x1E3A5F, is not remembered across the visit to blur: the way back gives
  // plain black.
  EXPECT_EQ(tab.sequence().background, Background::black());
  // Three choices were made but two steps recorded, as the middle one picked the kind already in
  // force.
  EXPECT_EQ(tab.f.steps(), (std::vector<std::string>{"Change Background", "Change Background"}));
}

TEST(SequenceFraming, ABlurDragIsOneStepAndATypedValueAnother) {
  Project project = testing::timeline(2);
  project.sequence.background = Background::blur(0.05, 0.5);
  SequenceTab tab(project);
  const auto blur = tab.shown.panel.findChildren<SliderField*>();
  SliderField* radius = nullptr;
  // The slider is recognised by the name of the number field inside it.
  for (SliderField* s : blur)
    if (s->field()->objectName() == "inspector.field.Blur") radius = s;
  ASSERT_NE(radius, nullptr);
  // A whole drag, however many values it passes through, must leave one step.
  testing::drag(radius, 0.0, 1.0);
  EXPECT_EQ(tab.f.steps(), std::vector<std::string>{"Change Background Blur"});
  testing::typeInto(radius->field(), "50");
  // The blur field shows a percentage of its range, not the stored number: 50 gives 0.125, so 100
  // stands for 0.25. The darkening of 0.5 stays as it was. Typing also opens a new step, even
  // though it has the same name as the drag before it.
  EXPECT_EQ(tab.sequence().background, Background::blur(0.125, 0.5));
  EXPECT_EQ(tab.f.steps(),
            (std::vector<std::string>{"Change Background Blur", "Change Background Blur"}));
  testing::typeInto(tab.find<NumberField>("Darken"), "20");
  // Darken maps straight to a fraction, 20 to 0.2, and leaves the blur at 0.125.
  EXPECT_EQ(tab.sequence().background, Background::blur(0.125, 0.2));
}

TEST(SequenceFraming, TheCurrentSwatchIsNoStepAndQuickSwatchesMerge) {
  SequenceTab tab;
  auto* swatches = tab.find<ColorSwatches>("Background colour");
  ASSERT_NE(swatches, nullptr);
  testing::click(swatches->swatchButton(0));  // black, as it is
  EXPECT_TRUE(tab.f.steps().empty());
  // Two different swatches in quick succession merge into one step that holds the last colour, so
  // the single undo below goes straight back to black and does not stop at the first swatch.
  testing::click(swatches->swatchButton(1));
  testing::click(swatches->swatchButton(4));
  EXPECT_EQ(tab.f.steps(), std::vector<std::string>{"Change Background Colour"});
  EXPECT_EQ(tab.sequence().background, Background::color(RGBA::fromHex(0x1E3A5F)));
  tab.f.undo.undo();
  EXPECT_EQ(tab.sequence().background, Background::black());
}

TEST(SequenceDefaults, EditsAreNamedStepsWithTheirLimits) {
  struct Case {
    const char* what;
    std::function<void(SequenceTab&)> act;
    std::vector<std::string> steps;
    std::function<bool(const SequenceSettings&)> holds;
  };
  // An empty step list marks input that must be turned away: a fade of -4 and a transition length
  // of 0 both leave the starting value. A fade out of 0 is valid, so the lower limit differs
  // between the two kinds of length.
  const Case cases[] = {
      {"default fit",
       [](SequenceTab& t) { choose(t.find<SegmentedPicker>("Default fit"), 1); },
       {"Change Default Fit"},
       [](const SequenceSettings& s) { return s.defaultFit == FitMode::fill; }},
      {"fade in",
       [](SequenceTab& t) { testing::typeInto(t.find<NumberField>("Fade in in frames"), "12"); },
       {"Change Fade In"},
       [](const SequenceSettings& s) { return s.fadeInFrames == 12; }},
      {"fade out zero accepted",
       [](SequenceTab& t) {
         // The fade starts at 0, so 9 is typed first; otherwise typing 0 would change nothing and
         // could not show that zero is accepted.
         testing::typeInto(t.find<NumberField>("Fade out in frames"), "9");
         testing::typeInto(t.find<NumberField>("Fade out in frames"), "0");
       },
       {"Change Fade Out", "Change Fade Out"},
       [](const SequenceSettings& s) { return s.fadeOutFrames == 0; }},
      {"fade below zero",
       [](SequenceTab& t) { testing::typeInto(t.find<NumberField>("Fade in in frames"), "-4"); },
       {},
       [](const SequenceSettings& s) { return s.fadeInFrames == 0; }},
      {"default transition kind",
       [](SequenceTab& t) { t.find<InspectorMenu>("Default transition")->onSelect(4); },
       {"Change Default Transition"},
       [](const SequenceSettings& s) { return s.defaultTransition.kind == TransitionKind::wipe; }},
      {"default transition length",
       [](SequenceTab& t) { testing::typeInto(t.find<NumberField>("Length in frames"), "20"); },
       {"Change Default Transition"},
       [](const SequenceSettings& s) { return s.defaultTransition.durationFrames == 20; }},
      {"default transition length of none reverts",
       [](SequenceTab& t) { testing::typeInto(t.find<NumberField>("Length in frames"), "0"); },
       {},
       [](const SequenceSettings& s) {
         // Compared with a default Transition, so the case still holds if the default length is
         // changed.
         return s.defaultTransition.durationFrames == Transition{}.durationFrames;
       }},
      {"automatic transitions on and off",
       [](SequenceTab& t) {
         choose(t.find<SegmentedPicker>("Add the default transition"), 1);
         // Checked between the two choices, because the case ends with the option off again and
         // the final state could not show this summary.
         EXPECT_EQ(t.inspector()->newClips()->summary(), "Cross Dissolve (auto)");
         choose(t.find<SegmentedPicker>("Add the default transition"), 0);
       },
       {"Add Transitions to New Clips", "Stop Adding Transitions"},
       [](const SequenceSettings& s) { return !s.autoTransition; }},
      {"motion for new clips",
       [](SequenceTab& t) { t.find<InspectorMenu>("Motion for new clips")->onSelect(2); },
       {"Change Motion for New Clips"},
       [](const SequenceSettings& s) { return s.autoMotion == MotionStyle::random; }},
  };
  for (const Case& c : cases) {
    SequenceTab tab;
    c.act(tab);
    EXPECT_EQ(tab.f.steps(), c.steps) << c.what;
    EXPECT_TRUE(c.holds(tab.sequence())) << c.what;
  }
}

TEST(SequenceDefaults, TextThatIsNoFiniteNumberRevertsAndStoresNothing) {
  Project project = testing::timeline(2);
  // Blur and Darken belong to a blurred background, so the project starts with one.
  project.sequence.background = Background::blur(0.05, 0.35);
  // "nan" and the infinities are words that number parsers commonly accept, and 1e400 is beyond
  // the largest double, about 1.8e308. None of them may reach the settings, where limits alone
  // would not stop a NaN: it compares false with both ends.
  for (const char* typed : {"nan", "inf", "-inf", "1e400", "abc"}) {
    for (const char* field : {"Blur", "Darken", "Fade in in frames", "Length in frames"}) {
      SequenceTab tab(project);
      NumberField* number = tab.find<NumberField>(field);
      testing::typeInto(number, typed);
      EXPECT_TRUE(tab.f.steps().empty()) << field << " " << typed;
      // The whole sequence is compared, so a side effect on another setting would be caught too.
      EXPECT_EQ(tab.sequence(), project.sequence) << field << " " << typed;
    }
  }
}

TEST(SequenceDefaults, FadesSummaryAndResetFollowTheLengths) {
  SequenceTab tab;
  SectionHost* fades = tab.inspector()->fades();
  EXPECT_EQ(fades->summary(), "None");
  // With both fades at zero there is nothing to remove, so the button is disabled.
  EXPECT_FALSE(fades->section()->resetButton()->isEnabled());
  testing::typeInto(tab.find<NumberField>("Fade in in frames"), "12");
  // Once either fade is set the summary names both, including the one still at zero.
  EXPECT_EQ(fades->summary(), "In 12 f · out 0 f");
  ASSERT_TRUE(fades->section()->resetButton()->isEnabled());
  testing::click(fades->section()->resetButton());
  EXPECT_EQ(tab.sequence().fadeInFrames, 0);
  EXPECT_EQ(tab.f.steps(), (std::vector<std::string>{"Change Fade In", "Remove Fades"}));
}

TEST(SequenceSummary, RowsDescribeTheTimelineAndTheExport) {
  {
    // The empty project is passed explicitly, since the default argument would give a timeline
    // with clips.
    SequenceTab empty{Project{}};
    const auto shown = empty.inspector()->summaryShown();
    // An ASSERT, because the entries are then read by index.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0], "0");
    EXPECT_EQ(shown[2], "0");
    EXPECT_EQ(shown[5], "—");
  }
  Project project = testing::timeline(3);
  project.exportSettings.container = ExportContainer::gif;
  // A codec is set alongside GIF to show that the export row names the container and ignores the
  // codec.
  project.exportSettings.codec = VideoCodec::hevc;
  SequenceTab gif(project);
  const auto shown = gif.inspector()->summaryShown();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0], "3");
  EXPECT_EQ(shown[3], "1920 × 1080 · 16:9");
  // Only the wording around the estimate is checked, so the size itself may change without
  // breaking this test.
  EXPECT_TRUE(shown[5].startsWith("≈ ")) << shown[5].toStdString();
  EXPECT_TRUE(shown[5].endsWith(" as GIF")) << shown[5].toStdString();
}

}  // namespace
}  // namespace quorvale::app
