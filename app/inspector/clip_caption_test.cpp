/*
 * Drives the caption controls of the Clip tab with simulated clicks, typing and drags, then checks
 * what reaches the document. A test builds a workspace on a generated timeline, selects clips,
 * shows the tab and looks up the live widgets under its panel. Results are read back from the
 * widgets, from the captions in the project and from the list of named steps, so a gesture that
 * stores the right value but records too many steps still fails.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <functional>

#include "app/inspector/clip_inspector.hpp"
#include "app/inspector/inspector_test_support.hpp"
#include "app/inspector/overlay_style_rows.hpp"
#include "app/kit/accessibility.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/color_swatches.hpp"
#include "app/kit/inspector_text_field.hpp"
#include "app/kit/kit_buttons.hpp"

namespace quorvale::app {
namespace clip_caption_test {

using testing::clipID;
using testing::ShownTab;
using testing::WorkspaceFixture;

// Two clips inspected: the first with no caption, the second with a backed caption at the top.
struct CaptionFixture {
  // The comma expression runs select() before the tab is built, so the panel starts with both
  // clips selected. This needs f declared above shown, because members are initialised in
  // declaration order.
  CaptionFixture() : f(project()), shown((select(), *f.workspace), InspectorTab::clip) {}
  static Project project() {
    Project p = testing::timeline(3);
    Caption caption;
    caption.text = "Hello";
    caption.position = OverlayPosition::top;
    caption.backing = false;
    p.clips.modify(1, [&](Clip& clip) { clip.caption = caption; });
    return p;
  }
  void select() { f.workspace->selectClips({clipID(0), clipID(1)}); }
  OverlayStyleRows* style() const { return shown.panel.findChild<OverlayStyleRows*>(); }
  // A clip without a caption reads as a default Caption, so tests can look at a field of either
  // clip without testing the optional first.
  Caption caption(int i) const {
    return f.document.project().clips[static_cast<std::size_t>(i)].caption.value_or(Caption{});
  }
  WorkspaceFixture f;
  ShownTab shown;
};

TEST(ClipCaption, AClipWithoutACaptionShowsAndEditsTheDefaultCaption) {
  WorkspaceFixture f(testing::timeline(2));
  f.workspace->selectClips({clipID(0)});
  ShownTab shown(*f.workspace, InspectorTab::clip);
  auto* style = shown.panel.findChild<OverlayStyleRows*>();
  ASSERT_NE(style, nullptr);
  // The expected values are those of a default Caption. The size field shows a percentage, so the
  // stored 0.05 reads as 5.
  EXPECT_EQ(style->position()->selection(),
            Mixed<OverlayPosition>::uniform(OverlayPosition::bottom));
  EXPECT_EQ(style->size()->field()->text(), "5");
  EXPECT_EQ(style->colour()->color(), Mixed<RGBA>::uniform(RGBA::white()));
  EXPECT_EQ(style->backing()->state(), std::optional(true));

  // The first edit creates the caption: the clicked position is set and the other fields take
  // their defaults. The dereference below depends on that.
  testing::click(style->position()->cell(OverlayPosition::top));
  const Caption made = *f.document.project().clips[0].caption;
  EXPECT_EQ(made.text, "");
  EXPECT_EQ(made.position, OverlayPosition::top);
  EXPECT_EQ(double{made.size}, 0.05);
  EXPECT_TRUE(made.backing);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Move Caption"});
}

TEST(ClipCaption, EachControlEditsEveryInspectedClipAsOneNamedStep) {
  // One row of the table: act performs the gesture, step is the single name it must record, and
  // what labels a failure.
  struct Case {
    const char* what;
    std::function<void(CaptionFixture&)> act;
    const char* step;
    std::function<bool(const Caption&)> holds;  // of both clips
  };
  const RGBA amber = defaultSwatches()[2].colour;
  // Typed sizes are percentages, so 12 is stored as 0.12, while 40 lies past the upper end and is
  // stored as 0.3.
  const Case cases[] = {
      {"position",
       [](CaptionFixture& c) {
         testing::click(c.style()->position()->cell(OverlayPosition::right));
       },
       "Move Caption", [](const Caption& c) { return c.position == OverlayPosition::right; }},
      {"typed size", [](CaptionFixture& c) { testing::typeInto(c.style()->size()->field(), "12"); },
       "Change Caption Size", [](const Caption& c) { return double{c.size} == 0.12; }},
      {"typed size past the end",
       [](CaptionFixture& c) { testing::typeInto(c.style()->size()->field(), "40"); },
       "Change Caption Size", [](const Caption& c) { return double{c.size} == 0.3; }},
      {"swatch", [](CaptionFixture& c) { testing::click(c.style()->colour()->swatchButton(2)); },
       "Change Caption Colour", [amber](const Caption& c) { return c.color == amber; }},
      {"backing with one clip bare",
       [](CaptionFixture& c) { testing::click(c.style()->backing()); }, "Add Caption Backing",
       [](const Caption& c) { return c.backing; }},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps the step list to that case's own edit.
    CaptionFixture fixture;
    ASSERT_NE(fixture.style(), nullptr);
    c.act(fixture);
    EXPECT_EQ(fixture.f.steps(), std::vector<std::string>{c.step}) << c.what;
    EXPECT_TRUE(c.holds(fixture.caption(0)) && c.holds(fixture.caption(1))) << c.what;
    EXPECT_EQ(fixture.caption(1).text, "Hello") << c.what;  // other values stay
    // The third clip is not selected, so the edit must not give it a caption.
    EXPECT_FALSE(fixture.f.document.project().clips[2].caption.has_value()) << c.what;
  }
}

TEST(ClipCaption, BackingShowsMixedThenTurnsOnForAllThenOffForAll) {
  CaptionFixture c;
  IconToggle* backing = c.style()->backing();
  // The bare first clip counts with the default backing, on, and the second has it off, hence no
  // common state. A click on the mixed toggle turns both on, and only the next one turns both off.
  EXPECT_EQ(backing->state(), std::nullopt);
  testing::click(backing);
  EXPECT_EQ(backing->state(), std::optional(true));
  testing::click(backing);
  EXPECT_FALSE(c.caption(0).backing);
  EXPECT_FALSE(c.caption(1).backing);
  EXPECT_EQ(c.f.steps(),
            (std::vector<std::string>{"Add Caption Backing", "Remove Caption Backing"}));
  // The backing edits left positions alone: the first clip has the default bottom and the second
  // still has top.
  EXPECT_EQ(c.style()->position()->selection().kind(), MixedKind::mixed);
}

TEST(ClipCaption, ASizeDragIsOneStepAndQuickSwatchesMergeIntoOne) {
  CaptionFixture c;
  testing::drag(c.style()->size(), 0.1, 0.9);
  EXPECT_EQ(c.f.steps(), std::vector<std::string>{"Change Caption Size"});
  EXPECT_GT(double{c.caption(0).size}, 0.1);
  // Two different swatches clicked in quick succession leave one colour step holding the last
  // colour, while the size step before them stays separate.
  testing::click(c.style()->colour()->swatchButton(1));
  testing::click(c.style()->colour()->swatchButton(3));
  EXPECT_EQ(c.f.steps(),
            (std::vector<std::string>{"Change Caption Size", "Change Caption Colour"}));
  EXPECT_EQ(c.caption(1).color, defaultSwatches()[3].colour);
}

// As a user meets it: the Sequence tab shows, then a click on a clip turns to the Clip tab,
// whose sections were hidden while nothing was selected. The caption's grid shows its nine
// cells with the current one marked, and the caption field every line of its text.
TEST(ClipCaption, AClipSelectedLaterShowsTheWholeGridAndEveryLineOfItsCaption) {
  Project project = testing::timeline(2);
  Caption caption;
  // The trailing newline starts a second, empty line, which is why two visible lines are expected
  // below.
  caption.text = "Sunset at the lake\n";
  caption.position = OverlayPosition::top;
  project.clips.modify(0, [&](Clip& clip) { clip.caption = caption; });
  WorkspaceFixture f(project);
  ShownTab shown(*f.workspace, InspectorTab::sequence);
  shown.panel.resize(320, 600);  // as tall as in a window: the Clip tab scrolls
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first selection" : "selected again");
    f.workspace->selectClips({clipID(0)});
    f.workspace->showInspectorTab(InspectorTab::clip);
    testing::processPendingEvents();
    auto* grid = shown.find<PositionGrid>(QStringLiteral("inspector.field.Caption position"));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isVisible());
    // The layout may need several turns of the event loop to settle, so the size is awaited rather
    // than read once.
    EXPECT_TRUE(testing::processEventsUntil([&] { return grid->size() == grid->sizeHint(); }))
        << grid->height() << " of " << grid->sizeHint().height();
    for (const auto& row : PositionGrid::rows)
      for (const OverlayPosition position : row)
        EXPECT_TRUE(grid->rect().contains(grid->cell(position)->geometry()))
            << PositionGrid::cellName(position).toStdString();
    EXPECT_TRUE(kitAccessibleSelected(grid->cell(OverlayPosition::top)));
    auto* field = shown.panel.findChild<InspectorTextField*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->draft(), QStringLiteral("Sunset at the lake\n"));
    EXPECT_EQ(field->visibleLines(), 2);
    EXPECT_EQ(field->textEdit()->verticalScrollBar()->value(), 0);
    // Moving to the clip without a caption makes the second pass a real change of selection back
    // to the first clip.
    f.workspace->selectClips({clipID(1)});
    testing::processPendingEvents();
  }
}

}  // namespace clip_caption_test
}  // namespace quorvale::app
