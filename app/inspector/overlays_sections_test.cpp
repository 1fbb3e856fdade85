/*
 * Drives the burn-in and watermark sections as a user would, with clicks, typed values and menu
 * actions, and checks what reaches the project. Each test builds a project with the overlay it
 * needs, opens the tab on a workspace holding it, acts on the controls, then reads the stored
 * overlay settings and often the names of the steps recorded. The project is the state shared by
 * the controls and the checks. Widgets catch up through a deferred refresh, so some tests run the
 * pending events before they look at visibility or text.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDate>
#include <QMenu>
#include <functional>

#include "app/inspector/inspector_rows.hpp"
#include "app/inspector/inspector_test_support.hpp"
#include "app/inspector/overlay_style_rows.hpp"
#include "app/inspector/overlays_inspector.hpp"
#include "app/inspector/section_host.hpp"
#include "app/inspector/token_menu.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/color_swatches.hpp"
#include "app/kit/inspector_note.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"

namespace quorvale::app {
namespace {

using testing::ShownTab;
using testing::WorkspaceFixture;

// The order of the members matters: shown is built from f's workspace, so f must be declared
// first, and it is then also destroyed last, after the tab that refers to it.
struct OverlaysTab {
  explicit OverlaysTab(Project project)
      : f(std::move(project)), shown(*f.workspace, InspectorTab::overlays) {}
  OverlaysInspector* overlays() const {
    return shown.content<OverlaysInspector>(InspectorTab::overlays);
  }
  // Goes to the document at each call, so a check made after an edit sees the stored result and
  // not a value saved earlier.
  const OverlaySettings& overlay() const { return f.document.project().overlay; }
  WorkspaceFixture f;
  ShownTab shown;
};

// The fields other than the template keep BurnIn's defaults, and the style cases below start from
// these: the backing, for one, must begin switched on.
Project withBurnIn(std::string templateText = "{filename}") {
  Project project = testing::timeline(2);
  BurnIn burnIn;
  burnIn.templateText = std::move(templateText);
  project.overlay.burnIn = burnIn;
  return project;
}

// No image gives a text watermark and a path gives an image one. The text is filled in for both
// kinds, so a test can tell whether it survives a change of kind.
Project withWatermark(std::optional<std::string> image) {
  Project project = testing::timeline(2);
  Watermark watermark;
  watermark.text = "© Me";
  watermark.imagePath = std::move(image);
  project.overlay.watermark = watermark;
  return project;
}

TEST(BurnInSection, TokensJoinTheTemplateWithOneSpace) {
  struct Case {
    const char* before;
    const char* after;
  };
  // The three cases are the ones the joining rule tells apart: text without a trailing space gains
  // one, text that ends in a space gains no second one, and an empty template gets no leading
  // space.
  const Case cases[] = {{"{filename}", "{filename} {timecode}"},
                        {"{filename} ", "{filename} {timecode}"},
                        {"", "{timecode}"}};
  for (const Case& c : cases)
    EXPECT_EQ(OverlaysInspector::withToken(c.before, "{timecode}"), c.after) << c.before;

  // The same join is now made through the menu, which shows that the choice reaches the project as
  // one named step.
  OverlaysTab tab(withBurnIn());
  TokenMenu* menu = tab.overlays()->tokenMenu();
  ASSERT_NE(menu, nullptr);
  const auto actions = menu->popup()->actions();
  ASSERT_EQ(actions.size(), 6);
  // The ampersand is Qt's mnemonic marker: it underlines the F in the menu and is not part of the
  // visible name.
  EXPECT_EQ(actions[0]->text(), "&File Name  {filename}");
  // Actions are taken by position, so a reordered menu breaks this test. The fifth one inserts
  // {timecode}.
  actions[4]->trigger();
  testing::processPendingEvents();
  EXPECT_EQ(tab.overlay().burnIn->templateText, "{filename} {timecode}");
  EXPECT_EQ(tab.f.steps(), std::vector<std::string>{"Insert {timecode}"});
}

TEST(BurnInSection, StyleRowsEditTheBurnInWithinItsLimits) {
  struct Case {
    const char* what;
    std::function<void(OverlayStyleRows*)> act;
    std::vector<std::string> steps;
    std::function<bool(const BurnIn&)> holds;
  };
  // Sizes are typed as percentages and stored as fractions: 25 becomes 0.25. Typing 40 would be
  // 0.4, but it is held at the upper limit of 0.3 and still counts as one step.
  const Case cases[] = {
      {"typed size",
       [](OverlayStyleRows* s) { testing::typeInto(s->size()->field(), "25"); },
       {"Change Overlay Size"},
       [](const BurnIn& b) { return double{b.size} == 0.25; }},
      {"typed size past the end",
       [](OverlayStyleRows* s) { testing::typeInto(s->size()->field(), "40"); },
       {"Change Overlay Size"},
       [](const BurnIn& b) { return double{b.size} == 0.3; }},
      {"position",
       [](OverlayStyleRows* s) { testing::click(s->position()->cell(OverlayPosition::top)); },
       {"Move Overlay"},
       [](const BurnIn& b) { return b.position == OverlayPosition::top; }},
      {"backing off and on",
       [](OverlayStyleRows* s) {
         // The second click brings back the starting state, so the final value alone would also
         // fit two clicks that did nothing. The two step names are what prove that both acted.
         testing::click(s->backing());
         testing::click(s->backing());
       },
       {"Remove Backing", "Add Backing"},
       [](const BurnIn& b) { return b.backing; }},
      {"colour",
       [](OverlayStyleRows* s) { testing::click(s->colour()->swatchButton(4)); },
       {"Change Overlay Colour"},
       [](const BurnIn& b) { return !(b.color == RGBA::white()); }},
  };
  // A new tab for each case keeps the step lists apart and starts each edit from the same burn-in.
  for (const Case& c : cases) {
    OverlaysTab tab(withBurnIn());
    OverlayStyleRows* style = tab.overlays()->burnInStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->isVisible());
    c.act(style);
    EXPECT_EQ(tab.f.steps(), c.steps) << c.what;
    EXPECT_TRUE(c.holds(*tab.overlay().burnIn)) << c.what;
  }
}

TEST(BurnInSection, ThePreviewIsADashOnAnEmptyTimelineAndEditsOfARemovedBurnInDoNothing) {
  // A default project has no clips, so there is no frame to fill the template from and the preview
  // falls back to a dash.
  Project project;
  project.overlay.burnIn = BurnIn{};
  OverlaysTab tab(project);
  ElidedLabel* preview = tab.overlays()->preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->fullText(), "—");

  OverlaysTab removed(withBurnIn());
  OverlayStyleRows* style = removed.overlays()->burnInStyle();
  removed.f.workspace->setBurnInEnabled(false);  // the rows are still there until the refresh
  // Both edits are called directly, as a late signal from a row would do. The burn-in is already
  // gone, so neither may bring it back or add a step: the removal stays the sole entry.
  removed.overlays()->applyStyle(QStringLiteral("Move Overlay"),
                                 [](BurnIn& b) { b.position = OverlayPosition::top; });
  removed.overlays()->insertToken(QStringLiteral("{frame}"));
  EXPECT_EQ(removed.f.steps(), std::vector<std::string>{"Remove Burn-in"});
  testing::processPendingEvents();
  // This pointer was taken before the removal, so the refresh has to hide the rows and not delete
  // them.
  EXPECT_FALSE(style->isVisible());
}

// The image row's symbol is given at the small text size and scaled once by the symbol view.
TEST(WatermarkSection, TheImageSymbolScalesOnceWithTheText) {
  for (const double scale : testing::textScales) {
    // Set before the tab is built, so the tab is created at this scale, and declared before it, so
    // the scale outlasts the widgets.
    const testing::ScopedTextScale scaled(scale);
    OverlaysTab image(withWatermark("/nonexistent/logo.png"));
    const auto* symbol = image.shown.find<SymbolView>("inspector.overlays.watermarkSymbol");
    ASSERT_NE(symbol, nullptr);
    // At a scale of 1, scaling twice gives the same side as scaling once; a double scaling shows
    // up at the other sizes.
    EXPECT_EQ(symbol->side(), currentSizes().font(10)) << scale;
  }
}

TEST(WatermarkSection, ChoosingImageWaitsForTheDialogAndTextDropsTheImage) {
  OverlaysTab text(withWatermark(std::nullopt));
  auto* kind = text.shown.find<SegmentedPicker>("inspector.field.Watermark type");
  ASSERT_NE(kind, nullptr);
  // Segment 1 is the image kind. Picking it opens a file dialog first, so cancelling must leave
  // the text kind chosen and no step behind.
  testing::click(kind->segment(1));
  QFileDialog* dialog = testing::openFileDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  testing::processPendingEvents();
  EXPECT_TRUE(kind->isChosen(0));
  EXPECT_TRUE(text.f.steps().empty());
  EXPECT_EQ(text.overlays()->sizeNote()->label()->text(), "Size is a share of the frame height.");

  // The file does not exist, yet the picker shows the image kind: the kind follows the stored
  // path, not whether the file can be read.
  OverlaysTab image(withWatermark("/nonexistent/logo.png"));
  auto* imageKind = image.shown.find<SegmentedPicker>("inspector.field.Watermark type");
  EXPECT_TRUE(imageKind->isChosen(1));
  testing::click(imageKind->segment(0));
  // Going back to text clears the path and leaves the text that was stored beside it.
  EXPECT_FALSE(image.overlay().watermark->imagePath.has_value());
  EXPECT_EQ(image.overlay().watermark->text, "© Me");
  EXPECT_EQ(image.f.steps(), std::vector<std::string>{"Use Text Watermark"});
  // Asked for after the switch, because the two kinds have separate size sliders and this returns
  // the one for the current kind.
  SliderField* size = image.overlays()->watermarkSize();
  ASSERT_NE(size, nullptr);
  EXPECT_TRUE(size->isVisible());
  testing::typeInto(size->field(), "50");
  EXPECT_EQ(double{image.overlay().watermark->size}, 0.5);
}

TEST(WatermarkSection, AMissingImageOffersLocateAndWarns) {
  OverlaysTab tab(withWatermark("/nonexistent/logo.png"));
  // The search for missing files is started by hand, then pending events are run so that the row
  // can show its outcome before it is examined.
  tab.f.workspace->refreshMissingAssets();
  testing::processPendingEvents();
  ASSERT_TRUE(tab.f.workspace->missingWatermarkPath().has_value());
  OverlaysInspector* overlays = tab.overlays();
  ElidedLabel* name = overlays->imageName();
  InspectorButton* locate = overlays->locateButton();
  InspectorButton* choose = overlays->chooseButton();
  InspectorNote* note = overlays->missingNote();
  ASSERT_NE(name, nullptr);
  ASSERT_NE(locate, nullptr);
  ASSERT_NE(choose, nullptr);
  ASSERT_NE(note, nullptr);
  // The row and the collapsed summary show the file name alone, without its folder.
  EXPECT_EQ(name->fullText(), "logo.png");
  // Locate takes the place of Choose while the file is missing, so exactly one of the two is
  // visible.
  EXPECT_TRUE(locate->isVisible());
  EXPECT_EQ(locate->toolTip(), "Find the moved image");
  EXPECT_FALSE(choose->isVisible());
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(overlays->watermark()->summary(), "logo.png");
}

TEST(WatermarkSection, SlidersAndGridAreNamedStepsAndOffThenOnStartsAfresh) {
  OverlaysTab tab(withWatermark(std::nullopt));
  testing::typeInto(tab.shown.find<NumberField>("inspector.field.Opacity"), "30");
  auto* grid = tab.shown.find<PositionGrid>("inspector.field.Watermark position");
  testing::click(grid->cell(OverlayPosition::topLeft));
  // Opacity is typed as a percentage as well: 30 is stored as 0.3.
  EXPECT_EQ(double{tab.overlay().watermark->opacity}, 0.3);
  EXPECT_EQ(tab.overlay().watermark->position, OverlayPosition::topLeft);
  EXPECT_EQ(tab.f.steps(),
            (std::vector<std::string>{"Change Watermark Opacity", "Move Watermark"}));

  auto* toggle = qobject_cast<MiniSwitch*>(tab.overlays()->watermark()->accessory());
  testing::click(toggle);
  EXPECT_FALSE(tab.overlay().watermark.has_value());
  testing::click(qobject_cast<MiniSwitch*>(tab.overlays()->watermark()->accessory()));
  const QString year = QString::number(QDate::currentDate().year());
  // Switching off discards the watermark with its settings. The next one has the default text with
  // the current year, not "© Me", and sits at the bottom right, not at the top left chosen above.
  EXPECT_EQ(QString::fromStdString(tab.overlay().watermark->text), QStringLiteral("© ") + year);
  EXPECT_EQ(tab.overlay().watermark->position, OverlayPosition::bottomRight);
}

// The on/off switches beside the headers are check boxes with their state and names of their
// own, never the header's.
TEST(OverlaySections, TheSwitchesAreCheckBoxesNamedApartFromTheirHeaders) {
  // With a burn-in and no watermark, one tab covers both states: the first switch is on and the
  // second off.
  OverlaysTab tab(withBurnIn());
  const struct {
    SectionHost* host;
    const char* header;
    const char* name;
    bool on;
  } cases[] = {{tab.overlays()->burnIn(), "Burn-in", "Show burn-in", true},
               {tab.overlays()->watermark(), "Watermark", "Show watermark", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* toggle = qobject_cast<MiniSwitch*>(c.host->accessory());
    ASSERT_NE(toggle, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(toggle);
    EXPECT_EQ(face->role(), QAccessible::CheckBox);
    EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_NE(face->text(QAccessible::Name), QString::fromUtf8(c.header));
    EXPECT_TRUE(face->state().checkable);
    // The accessible state keeps its flags in one-bit integer fields, so this one is turned into a
    // bool before the comparison.
    EXPECT_EQ(bool(face->state().checked), c.on);
  }
}

}  // namespace
}  // namespace quorvale::app
