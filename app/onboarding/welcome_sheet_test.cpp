/*
 * Drives the welcome sheet through a real workspace and checks the texts, geometry and colours its
 * pages are made from. An interaction test builds a SheetFixture, sends it mouse or key events,
 * lets the pending events run, then compares the widgets with the flow's model, the preferences
 * and the editor. The pages come in a fixed order and the first needs a choice before Continue
 * works, so tests that go further pick an intent first. Widgets are looked up again by object name
 * after a step, since a page can be made anew. Text scale is shared state, so tests that vary it
 * hold it in a scoped object.
 */
#include "app/onboarding/welcome_sheet.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <set>

#include "app/kit/choice_controls.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/onboarding/welcome_art.hpp"
#include "app/onboarding/welcome_controls.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace welcome_sheet_test {

using testing::WorkspaceFixture;

// Declared in a derived struct, the sheet is destroyed before the base fixture's workspace, which
// it holds by reference. The constructor presents the welcome before it builds the sheet, so there
// is a model for the first page to show.
struct SheetFixture : WorkspaceFixture {
  SheetFixture() {
    flow.presentWelcome();
    sheet = std::make_unique<WelcomeSheet>(*workspace, nullptr);
    sheet->show();
    testing::processPendingEvents();
  }
  // Gives null when no descendant has both this name and type T, which the tests also use to ask
  // whether a control is on the current page.
  template <class T = QWidget>
  T* find(const char* name) const {
    return sheet->findChild<T*>(QString::fromUtf8(name));
  }
  // A failed ASSERT returns from this helper alone; the calling test goes on and meets its own
  // expectations.
  void click(const char* name) {
    auto* widget = find(name);
    ASSERT_NE(widget, nullptr) << name;
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));  // a corner: the blank area counts
    testing::processPendingEvents();
  }
  // The key goes to the sheet itself, whatever has the focus, so this tests the sheet's own key
  // handling and needs no active window. The keyboard tests send their keys to the focused widget
  // instead.
  void press(Qt::Key key) {
    QTest::keyClick(sheet.get(), key);
    testing::processPendingEvents();
  }
  QString title() const { return find<QLabel>("welcome.title")->text(); }

  // Member initialisers run before the constructor's body, so the flow is bound by the time the
  // body presents it.
  WelcomeFlow& flow = WelcomeFlow::of(*workspace);
  std::unique_ptr<WelcomeSheet> sheet;
};

TEST(WelcomeSheet, OpensOnStepOneWithContinueWaitingForAChoiceAndEscSkips) {
  SheetFixture f;
  EXPECT_EQ(f.sheet->size(), QSize(950, 685));
  EXPECT_EQ(f.sheet->findChild<StepIndicator*>()->accessibleName(), "Step 1 of 4");
  EXPECT_FALSE(f.sheet->continueButton()->isEnabled());
  EXPECT_EQ(f.sheet->continueButton()->toolTip(), "Pick what you're making first");
  // With no intent chosen Continue is disabled, and Return must not get round that: the page
  // stays.
  f.press(Qt::Key_Return);
  EXPECT_EQ(f.flow.model()->page(), WelcomePage::intent);
  f.sheet->close();  // the window's close never dismisses it
  EXPECT_TRUE(f.sheet->isVisible());
  // Skipping counts as finishing: it is recorded in the preferences, so the two expectations on
  // the editor and the sheet are not enough by themselves.
  f.press(Qt::Key_Escape);
  EXPECT_TRUE(f.preferences.hasCompletedOnboarding());
  EXPECT_FALSE(f.workspace->editor().isWelcomePresented());
  EXPECT_FALSE(f.sheet->isVisible());
  // A skip starts no tour, although the model's tour choice is on until someone turns it off.
  EXPECT_EQ(f.workspace->editor().tour(), std::nullopt);
}

TEST(WelcomeSheet, ContinueAndBackWalkThePagesAndReturnOnTheStartPageImports) {
  SheetFixture f;
  // One click both sets the model's template and enables Continue, whose tooltip changes from the
  // reason for waiting to its shortcut. The two card checks show that selection is exclusive.
  f.click("welcome.intent.stopMotion");
  EXPECT_EQ(f.flow.model()->projectTemplate(), ProjectTemplate::stopMotion);
  EXPECT_TRUE(f.find<IntentCard>("welcome.intent.stopMotion")->isSelected());
  EXPECT_FALSE(f.find<IntentCard>("welcome.intent.timelapse")->isSelected());
  EXPECT_EQ(f.sheet->continueButton()->toolTip(), "Next step (Return)");
  f.press(Qt::Key_Return);
  EXPECT_EQ(f.title(), "Pick a shape");
  EXPECT_EQ(f.sheet->findChild<StepIndicator*>()->accessibleName(), "Step 2 of 4");
  f.click("welcome.shape.uhd4K");
  EXPECT_EQ(f.find<QLabel>("welcome.sizeLine")->text(), "3840 \u00D7 2160 \u00B7 16:9");
  // The wording follows the template chosen a page earlier: stop motion gives black bars, where
  // the text test below gets a blurred copy for a slideshow and cropping for a timelapse.
  EXPECT_EQ(f.find<QLabel>("welcome.fitLine")->text(),
            "A 3:2 photo fits whole, with black bars where it doesn't reach.");
  QTest::mouseClick(f.sheet->continueButton(), Qt::LeftButton);
  EXPECT_EQ(f.title(), "Your workspace");
  // The shape is already on the project's sequence by the third page; it doesn't wait for the end
  // of the flow.
  EXPECT_EQ(f.workspace->project().sequence.size(), (PixelSize{3840, 2160}));
  f.press(Qt::Key_Return);
  ASSERT_EQ(f.title(), "How do you want to start?");
  // The button object outlives the page changes and is merely hidden here, so its accessor stays
  // usable.
  EXPECT_FALSE(f.sheet->continueButton()->isVisible());
  EXPECT_NE(f.find("welcome.summary"), nullptr);
  // No rate was picked, so 24 fps comes from the stop motion template.
  EXPECT_EQ(f.find("welcome.summary")->accessibleName(), "Set up as Stop Motion, 4K UHD, 24 fps");
  f.click("welcome.takeTour");
  EXPECT_FALSE(f.flow.model()->takeTour());
  // Return still ends the flow with Continue hidden, and the tour choice just turned off doesn't
  // stand in its way.
  f.press(Qt::Key_Return);
  EXPECT_FALSE(f.workspace->editor().isWelcomePresented());
  EXPECT_TRUE(f.preferences.hasCompletedOnboarding());
}

// The keyboard alone goes through the flow: on every page Tab meets the text size, each choice
// of the page, then the footer, in reading order; the arrows move among the choices of one
// group, Space or Return chooses, and the control the keys are on shows the ring.
TEST(WelcomeSheet, TheKeyboardReachesEveryChoiceInReadingOrderAndChoosesIt) {
  // Declared before the fixture, so the sheet is built at the large size and is gone before the
  // scoped scale ends.
  const testing::ScopedTextScale large(1.25);
  SheetFixture f;
  // Without an active window QApplication::focusWidget() is null, and the key helper below would
  // have nowhere to send its keys.
  ASSERT_TRUE(testing::showActive(*f.sheet));
  // Turns object names into the same form tabStops() reports. The widgets are found at the time of
  // the call, so it has to run while their page is showing.
  const auto stops = [&f](std::vector<const char*> names) {
    std::vector<QString> expected;
    for (const char* name : names) expected.push_back(testing::stopName(f.find(name)));
    return expected;
  };
  // The focused widget is read anew for each key, since the key before may have moved the focus.
  const auto key = [](Qt::Key pressed) {
    QTest::keyClick(QApplication::focusWidget(), pressed);
    testing::processPendingEvents();
  };
  // Tabs until the named control has the focus. The longest cycle, on the shape page, has 10
  // stops, so 32 tries go round it three times; the bound ends the loop for a control Tab can't
  // reach, and the result is then false.
  const auto focusOn = [&f, &key](const char* name) {
    QWidget* target = f.find(name);
    for (int tries = 0; tries < 32 && QApplication::focusWidget() != target; ++tries)
      key(Qt::Key_Tab);
    return QApplication::focusWidget() == target;
  };
  // The expected stops of each page on arrival. Continue is absent from the intent page because it
  // is disabled until a choice is made, and from the start page because it is hidden there. On the
  // start page the text size comes last, as the cycle is read from the first choice.
  const struct {
    WelcomePage page;
    std::vector<const char*> order;
  } pages[] = {
      {WelcomePage::intent,
       {"welcome.textSize", "welcome.intent.timelapse", "welcome.intent.stopMotion",
        "welcome.intent.slideshow", "welcome.skip"}},
      {WelcomePage::shape,
       {"welcome.textSize", "welcome.shape.landscape", "welcome.shape.vertical",
        "welcome.shape.square", "welcome.shape.portrait", "welcome.shape.uhd4K",
        "welcome.frameRate", "welcome.skip", "welcome.back", "welcome.continue"}},
      {WelcomePage::workspace,
       {"welcome.textSize", "welcome.skip", "welcome.back", "welcome.continue"}},
      {WelcomePage::start,
       {"welcome.start.import", "welcome.start.sample", "welcome.start.empty", "welcome.takeTour",
        "welcome.skip", "welcome.back", "welcome.textSize"}},
  };
  // Each case ends by moving the flow on, so the table must keep the order of the pages; the
  // assertion on the page stops the test at the first step that failed to advance.
  for (const auto& [page, order] : pages) {
    SCOPED_TRACE(static_cast<int>(page));
    ASSERT_EQ(f.flow.model()->page(), page);
    // On the last page Continue, which had the keys, is gone: they go on from the first
    // choice, ringed, where the cycle is read from.
    if (page != WelcomePage::start) key(Qt::Key_Tab);
    // Compared by stop name, the form used for the whole cycle as well, so both checks agree on
    // what counts as the same stop.
    EXPECT_EQ(testing::stopName(QApplication::focusWidget()), testing::stopName(f.find(order[0])));
    EXPECT_TRUE(showsFocusRing(QApplication::focusWidget()));
    EXPECT_EQ(testing::tabStops(), stops(order));
    switch (page) {
      case WelcomePage::intent: {
        ASSERT_TRUE(focusOn("welcome.intent.timelapse"));
        auto* card = QApplication::focusWidget();
        // A point near the left edge at half height, where the ring is drawn but the card's
        // picture and text are not expected to interfere.
        const QPoint ringPixel(4, card->height() / 2);
        // The same pixel of a card without focus gives the background, so the expected ring colour
        // is the accent at 0.8 over what is really there, within 12 per channel for antialiasing.
        const QRgb bare =
            testing::grab(*f.find<IntentCard>("welcome.intent.slideshow")).pixel(ringPixel);
        EXPECT_TRUE(testing::near(testing::grab(*card).pixel(ringPixel),
                                  testing::blend(Theme::accent, 0.8, QColor(bare)), 12))
            << testing::describe(testing::grab(*card).pixel(ringPixel));
        key(Qt::Key_Left);  // the first stays
        EXPECT_EQ(QApplication::focusWidget(), card);
        key(Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), f.find("welcome.intent.stopMotion"));
        // Arrows move the focus without choosing; the model is still empty after two of them.
        EXPECT_EQ(f.flow.model()->projectTemplate(), std::nullopt);
        key(Qt::Key_Space);
        EXPECT_EQ(f.flow.model()->projectTemplate(), ProjectTemplate::stopMotion);
        // From stop motion, Right and Return choose the slideshow, then Left and Return choose
        // stop motion again. Each Return lands on a card that isn't chosen at that moment, so it
        // chooses and the page stays.
        key(Qt::Key_Right);
        key(Qt::Key_Return);
        EXPECT_EQ(f.flow.model()->projectTemplate(), ProjectTemplate::slideshow);
        key(Qt::Key_Left);
        key(Qt::Key_Return);
        EXPECT_EQ(f.flow.model()->projectTemplate(), ProjectTemplate::stopMotion);
        // Continue has joined the Tab cycle now that a choice has enabled it. Space presses the
        // focused button itself, where Return could also reach it as the sheet's default.
        ASSERT_TRUE(focusOn("welcome.continue"));
        key(Qt::Key_Space);
        break;
      }
      case WelcomePage::shape:
        // Two steps down from landscape pass vertical and reach square; the later Up goes back to
        // vertical. Both Space and Return are tried as ways to choose.
        ASSERT_TRUE(focusOn("welcome.shape.landscape"));
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), f.find("welcome.shape.square"));
        key(Qt::Key_Space);
        EXPECT_EQ(f.flow.model()->shape(), CanvasShape::square);
        key(Qt::Key_Up);
        key(Qt::Key_Return);
        EXPECT_EQ(f.flow.model()->shape(), CanvasShape::vertical);
        // Choosing must leave the focus and its ring on the row, or the next arrow would start
        // elsewhere.
        EXPECT_TRUE(showsFocusRing(f.find("welcome.shape.vertical")));
        ASSERT_TRUE(focusOn("welcome.continue"));
        key(Qt::Key_Space);
        break;
      case WelcomePage::workspace:
        ASSERT_TRUE(focusOn("welcome.continue"));
        key(Qt::Key_Space);
        break;
      case WelcomePage::start:
        ASSERT_TRUE(focusOn("welcome.takeTour"));
        // The tour is on by default. Space turns it off and Return turns it back on, so Return on
        // this control toggles it instead of starting a project.
        ASSERT_TRUE(f.flow.model()->takeTour());
        key(Qt::Key_Space);
        EXPECT_FALSE(f.flow.model()->takeTour());
        key(Qt::Key_Return);
        EXPECT_TRUE(f.flow.model()->takeTour());
        ASSERT_TRUE(focusOn("welcome.start.import"));
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Down);  // the last stays
        EXPECT_EQ(QApplication::focusWidget(), f.find("welcome.start.empty"));
        // Return on a start option acts at once and ends the flow. The tour was left on, so the
        // editor is at its first step, media.
        key(Qt::Key_Return);
        EXPECT_FALSE(f.workspace->editor().isWelcomePresented());
        EXPECT_EQ(f.workspace->editor().tour(), TourStep::media);
        break;
    }
  }
}

// Return on a card or row already chosen goes to Continue, the sheet's default: choosing it
// again would do nothing. On one not chosen it chooses, and the page stays.
TEST(WelcomeSheet, ReturnOnTheChosenCardOrRowContinues) {
  SheetFixture f;
  ASSERT_TRUE(testing::showActive(*f.sheet));
  // The second case starts on the page the first one leads to, so the order of the rows matters.
  const struct {
    WelcomePage page;
    const char* choice;
    WelcomePage next;
  } cases[] = {
      {WelcomePage::intent, "welcome.intent.slideshow", WelcomePage::shape},
      {WelcomePage::shape, "welcome.shape.square", WelcomePage::workspace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    ASSERT_EQ(f.flow.model()->page(), c.page);
    QWidget* choice = f.find(c.choice);
    ASSERT_NE(choice, nullptr);
    // Focus is given as if by Tab, without counting stops; this test is about Return alone.
    choice->setFocus(Qt::TabFocusReason);
    // The first Return chooses and the page stays; the second, on the same widget pointer,
    // continues. Choosing must therefore not replace the card or row.
    QTest::keyClick(choice, Qt::Key_Return);
    testing::processPendingEvents();
    EXPECT_EQ(f.flow.model()->page(), c.page);
    ASSERT_TRUE(static_cast<WelcomeButton*>(choice)->isChosen());
    QTest::keyClick(choice, Qt::Key_Return);
    testing::processPendingEvents();
    EXPECT_EQ(f.flow.model()->page(), c.next);
  }
}

// A new text size chosen from the keyboard rebuilds the page under the picker; the focus stays
// on it, so the next arrow goes on from there.
TEST(WelcomeSheet, TheTextSizePickerKeepsTheFocusAcrossTheTextSizesItChooses) {
  // The picker changes the shared scale during the test; this scope holds it so that other tests
  // don't inherit the last size.
  const testing::ScopedTextScale restored(TextScale::defaultScale);
  SheetFixture f;
  // As the application's shared preferences do: the text scale follows the chosen size.
  QObject::connect(&f.preferences, &Preferences::textSizeChanged, f.sheet.get(),
                   [&f] { TextScale::shared().setScale(scale(f.preferences.textSize())); });
  ASSERT_TRUE(testing::showActive(*f.sheet));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), f.find("welcome.textSize"));
  // Goes down to small, then up through medium to large, so both arrows and a repeat in one
  // direction are covered.
  const struct {
    Qt::Key key;
    TextSize size;
  } steps[] = {{Qt::Key_Left, TextSize::small},
               {Qt::Key_Right, TextSize::medium},
               {Qt::Key_Right, TextSize::large}};
  for (const auto& step : steps) {
    // The picker that took the last key may have been replaced, so the key goes to whatever has
    // the focus now. A lost focus would show up in this step or the next.
    QTest::keyClick(QApplication::focusWidget(), step.key);
    testing::processPendingEvents();
    ASSERT_EQ(f.preferences.textSize(), step.size);
    EXPECT_DOUBLE_EQ(TextScale::shared().scale(), scale(step.size));
    // The page made again at the new size, its picker showing the size chosen.
    ASSERT_NE(f.find<SegmentedPicker>("welcome.textSize"), nullptr);
    EXPECT_TRUE(f.find<SegmentedPicker>("welcome.textSize")->isChosen(static_cast<int>(step.size)));
    EXPECT_EQ(QApplication::focusWidget(), f.find("welcome.textSize"));
    EXPECT_TRUE(showsFocusRing(f.find("welcome.textSize")));
  }
}

TEST(WelcomeSheet, KeepsItsSizeAtEveryTextSize) {
  SheetFixture f;
  // Taken before any change of scale: a window that grew and was put back to size could still have
  // moved.
  const QPoint place = f.sheet->pos();
  for (double scale : {1.0, 1.1, 1.25}) {
    // The scale changes under a sheet that is already open, unlike the tests that set it before
    // building one.
    const testing::ScopedTextScale scaled(scale);
    testing::processPendingEvents();
    EXPECT_EQ(f.sheet->size(), QSize(950, 685)) << scale;
    EXPECT_EQ(f.sheet->pos(), place) << scale;
  }
}

// Every page at every text size: the heading and the intro under it each get the height their
// text needs, and the intro starts below the heading, so neither is clipped nor drawn over.
TEST(WelcomeSheet, HeadingAndIntroTakeTheirFullHeightOnEveryPageAtEveryTextSize) {
  for (double scale : {1.0, 1.1, 1.25}) {
    const testing::ScopedTextScale scaled(scale);
    SheetFixture f;
    // A choice on the first page lets Return leave it; the other pages need none.
    f.click("welcome.intent.slideshow");
    for (int page = 0; page < 4; ++page) {
      const auto* heading = f.find<QLabel>("welcome.title");
      ASSERT_NE(heading, nullptr);
      const QLabel* intro = nullptr;
      // The intro is found by its text, which depends on the model's current page, so a page that
      // shows another page's intro fails here too.
      for (const QLabel* label : f.sheet->findChildren<QLabel*>())
        if (label->text() == WelcomeSheet::subtitle(f.flow.model()->page())) intro = label;
      ASSERT_NE(intro, nullptr);
      const QString where = QStringLiteral("%1 at %2").arg(heading->text()).arg(scale);
      EXPECT_GE(heading->height(), QFontMetrics(heading->font()).height()) << where.toStdString();
      // The intro may wrap, so the height it needs depends on the width it was given; the heading
      // above is measured as a single line.
      EXPECT_GE(intro->height(), intro->heightForWidth(intro->width())) << where.toStdString();
      // Geometry is relative to the parent, so this comparison holds while both labels share one.
      EXPECT_GE(intro->geometry().top(), heading->geometry().bottom()) << where.toStdString();
      f.press(Qt::Key_Return);
    }
  }
}

// The sheet's symbols are given at the small text size and scaled once by the symbol view,
// on every page at every text size (a size scaled before it is given is scaled twice).
TEST(WelcomeSheet, SymbolsScaleOnceWithTheText) {
  // Each symbol with its size before scaling. At 1.25 a size of 11 comes to about 14; scaled twice
  // it would be about 17.
  const std::pair<const char*, double> marks[] = {{"welcome.textSizeSymbol", 11},
                                                  {"welcome.summaryMark", 9}};
  for (const double scale : testing::textScales) {
    const testing::ScopedTextScale scaled(scale);
    SheetFixture f;
    f.click("welcome.intent.slideshow");
    std::set<std::string> seen;
    for (int page = 0; page < 4; ++page) {
      for (const auto& [name, points] : marks) {
        const auto* mark = f.find<SymbolView>(name);
        // A symbol needn't be on every page, so a missing or hidden one is passed over here and
        // counted after the loop.
        if (!mark || !mark->isVisible()) continue;
        seen.insert(name);
        EXPECT_EQ(mark->side(), currentSizes().font(points)) << name << " at " << scale;
      }
      f.press(Qt::Key_Return);
    }
    // Without this count the test would pass when a symbol was renamed and so was never measured.
    EXPECT_EQ(seen.size(), std::size(marks)) << scale;
  }
}

TEST(WelcomeSheet, TextsBuiltFromValues) {
  EXPECT_EQ(WelcomeSheet::rateNote(ProjectTemplate::slideshow),
            "30 fps is the usual choice for a slideshow. Photos stay 3 s at any rate.");
  // With no template chosen yet, the note reads as it does for a timelapse.
  EXPECT_EQ(WelcomeSheet::rateNote(std::nullopt),
            "24 fps is the usual choice for a timelapse. Each photo is still 1 frame at any rate.");
  EXPECT_EQ(
      WelcomeSheet::rateNote(ProjectTemplate::stopMotion),
      "24 fps is the usual choice for a stop motion. Each pose is still 2 frames at any rate.");
  EXPECT_EQ(WelcomeSheet::sizeLine(CanvasShape::landscape), "1920 \u00D7 1080 \u00B7 16:9");
  EXPECT_EQ(WelcomeSheet::sizeLine(CanvasShape::portrait), "1080 \u00D7 1350 \u00B7 4:5");
  // No rate is given, so the setup takes the timelapse's 24 fps. The visible summary uses the
  // short name 4K, the spoken label the longer 4K UHD.
  const ProjectSetup timelapse4K(ProjectTemplate::timelapse, CanvasShape::uhd4K);
  EXPECT_EQ(WelcomeSheet::setupSummary(timelapse4K), "Timelapse \u00B7 4K \u00B7 24 fps");
  EXPECT_EQ(WelcomeSheet::setupSummaryLabel(timelapse4K), "Set up as Timelapse, 4K UHD, 24 fps");
  // A rate given explicitly wins over the template's own: 25 fps here, though a slideshow would
  // default to 30.
  EXPECT_EQ(WelcomeSheet::setupSummary(ProjectSetup(ProjectTemplate::slideshow,
                                                    CanvasShape::vertical, StandardRates::fps25)),
            "Slideshow \u00B7 9:16 \u00B7 25 fps");
  // Same canvas, different template: the slideshow fits the photo whole, the timelapse fills the
  // frame and crops.
  EXPECT_EQ(WelcomeSheet::fitLine(ProjectSetup(ProjectTemplate::slideshow, CanvasShape::square)),
            "A 3:2 photo fits whole, over a blurred copy of itself.");
  EXPECT_EQ(WelcomeSheet::fitLine(ProjectSetup(ProjectTemplate::timelapse, CanvasShape::square)),
            "A 3:2 photo fills the frame; the edges are cropped.");
  // The spoken label says "by" in place of the multiplication sign. 4K comes twice because the
  // short name and the full name follow each other.
  EXPECT_EQ(ShapeRow::accessibleLabel(CanvasShape::uhd4K),
            "4K 4K UHD, 3840 by 2160: Big screens, room to reframe");
}

TEST(WelcomeArt, GeometryTables) {
  // The longer side is 26 and the other follows the ratio: 26 × 9 / 16 = 14.625. A height of zero
  // has no ratio and falls back to a square.
  EXPECT_EQ(aspectGlyphRect({1920, 1080}).size(), QSizeF(26, 14.625));
  EXPECT_EQ(aspectGlyphRect({1080, 1920}).size(), QSizeF(14.625, 26));
  EXPECT_EQ(aspectGlyphRect({1080, 1080}).size(), QSizeF(26, 26));
  EXPECT_EQ(aspectGlyphRect({100, 0}).size(), QSizeF(26, 26));
  // A 3:2 photo in an area of 338 × 290. Landscape is bound by the width: 338 × 9 / 16 = 190.125,
  // and a fitted photo is 190.125 × 1.5 = 285.1875 wide. A filled square needs 290 × 1.5 = 435, so
  // the photo is wider than its canvas and gets cropped.
  const struct {
    CanvasShape shape;
    FitMode fit;
    QSizeF canvas, photo;
  } previews[] = {
      {CanvasShape::landscape, FitMode::fit, {338, 190.125}, {285.1875, 190.125}},
      {CanvasShape::landscape, FitMode::fill, {338, 190.125}, {338, 338 / 1.5}},
      {CanvasShape::square, FitMode::fit, {290, 290}, {290, 290 / 1.5}},
      {CanvasShape::square, FitMode::fill, {290, 290}, {435, 290}},
      {CanvasShape::vertical, FitMode::fit, {163.125, 290}, {163.125, 108.75}},
  };
  for (const auto& p : previews) {
    const auto g = shapePreviewGeometry(p.shape, p.fit, {338, 290});
    EXPECT_NEAR(g.canvas.width(), p.canvas.width(), 1e-9);
    EXPECT_NEAR(g.canvas.height(), p.canvas.height(), 1e-9);
    EXPECT_NEAR(g.photo.width(), p.photo.width(), 1e-9);
    EXPECT_NEAR(g.photo.height(), p.photo.height(), 1e-9);
    // Whatever its shape, the canvas sits in the middle of the 338 × 290 area.
    EXPECT_EQ(g.canvas.center(), QPointF(169, 145));
  }
  const auto panels = WorkspaceMiniature::panels({475, 273});
  // The 30 is what the two rows leave free: 22 above, 4 between them and 4 below. Across, the gaps
  // are 4 as well: the first panel ends at 108.5, the second runs from 112.5 to 353, the third
  // from 357 to 471.
  const double h = 273 - 30;
  EXPECT_EQ(panels[0], QRectF(4, 22, 0.22 * 475, 0.6 * h));
  EXPECT_EQ(panels[1], QRectF(0.22 * 475 + 8, 22, 0.54 * 475 - 16, 0.6 * h));
  EXPECT_EQ(panels[2], QRectF(0.76 * 475 - 4, 22, 0.24 * 475, 0.6 * h));
  EXPECT_EQ(panels[3], QRectF(4, 0.6 * h + 26, 475 - 8, 0.4 * h));
}

TEST(WelcomeArt, SceneColoursAndARoundSun) {
  QImage dawn(200, 100, QImage::Format_ARGB32_Premultiplied);
  {
    // The inner block ends the painter before the image is read.
    QPainter painter(&dawn);
    SceneArt::paint(painter, dawn.rect(), 0);
  }
  const QColor top = dawn.pixelColor(100, 0);
  // Two levels of tolerance, since painted colours are rounded to 8 bits; the colour functions
  // below return doubles and are held to 1e-12.
  EXPECT_NEAR(top.red(), 13, 2);
  EXPECT_NEAR(top.green(), 20, 2);
  EXPECT_NEAR(top.blue(), 64, 2);
  const auto dusk = SceneArt::horizon(1);
  EXPECT_NEAR(dusk.red, 0.9, 1e-12);
  EXPECT_NEAR(dusk.green, 0.35, 1e-12);
  EXPECT_NEAR(dusk.blue, 0.45, 1e-12);
  const auto noon = SceneArt::sun(0.5);
  EXPECT_NEAR(noon.green, 0.95, 1e-12);
  EXPECT_NEAR(noon.blue, 0.75, 1e-12);
  // In a wide area the radius follows the shorter side, so the disc stays round.
  QImage wide(400, 100, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&wide);
    SceneArt::paint(painter, wide.rect(), 0.5);
  }
  const QPointF centre = SceneArt::sunCentre(0.5, {400, 100});
  EXPECT_DOUBLE_EQ(SceneArt::sunRadius({400, 100}), 7.5);
  const QColor disc = wide.pixelColor(centre.toPoint());
  // Compares with the exact colour at the centre, so the disc must be one flat colour out to 6
  // pixels.
  const auto sunColour = [&](int x, int y) { return wide.pixelColor(x, y) == disc; };
  EXPECT_TRUE(sunColour(int(centre.x()) + 6, int(centre.y())));
  EXPECT_TRUE(sunColour(int(centre.x()), int(centre.y()) + 6));
  // 10 pixels lies outside a radius of 7.5. Had the radius followed the width of 400 it would be
  // 30, and this pixel would still be sun.
  EXPECT_FALSE(sunColour(int(centre.x()) + 10, int(centre.y())));
}

}  // namespace welcome_sheet_test
}  // namespace quorvale::app

namespace quorvale::app {
namespace welcome_sheet_test {

TEST(WelcomeControls, ScaledSizesFollowTheTextSize) {
  // Each size is the one at scale 1 multiplied and rounded to the nearest whole: a row of 42 gives
  // 46.2, so 46, and 52.5, so 53.
  const struct {
    double scale;
    int shapeRow, startOption, footer, badge, textSizeControl;
  } cases[] = {{1.0, 42, 68, 62, 17, 186}, {1.1, 46, 75, 68, 19, 205}, {1.25, 53, 85, 78, 21, 233}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const testing::ScopedTextScale scaled(c.scale);
    EXPECT_EQ(ShapeRow(CanvasShape::square).sizeHint().height(), c.shapeRow);
    EXPECT_EQ(StartOption("sun.horizon", "t", "d", false).sizeHint().height(), c.startOption);
    EXPECT_EQ(NumberBadge(1).sizeHint(), QSize(c.badge, c.badge));
    // Built after the scale is set, so the footer and the picker are measured as first laid out.
    SheetFixture f;
    EXPECT_EQ(f.sheet->continueButton()->parentWidget()->height(), c.footer);
    EXPECT_EQ(f.find("welcome.textSize")->width(), c.textSizeControl);
  }
}

// The card's mark beside its name: a filled accent disc with the check cut out when selected
// (most of the box around its accent pixels is accent, as a ring's is not), a grey ring
// otherwise.
TEST(WelcomeControls, TheSelectedIntentCardShowsAFilledCheckCircle) {
  testing::installTheme();
  for (const double scale : testing::textScales) {
    SCOPED_TRACE(scale);
    const testing::ScopedTextScale scaled(scale);
    // The mark is as tall as a line of the card's name, so its side comes from the same font at
    // the current scale.
    const double side =
        QFontMetricsF(KitFonts::font(nullptr, currentSizes().font(15), FontWeight::semibold))
            .height();
    // Returns how much of the box around the accent pixels is itself accent. A full disc covers
    // about 0.79 of its box, so more than half remains after the check is cut out; a thin ring
    // would stay well below that.
    const auto accentShare = [&](bool selected) {
      IntentCard card(ProjectTemplate::timelapse);
      card.resize(282, 443);
      card.setSelected(selected);
      const QImage image = testing::grab(card);
      // The card has a fixed size, so the mark's place can be worked out: its right edge 12 in
      // from the card's, its top 186 down at every scale. Only its side grows.
      const QRect mark = QRectF(282 - 12 - side, 12 + 160 + 14, side, side).toRect();
      int accent = 0;
      QRect box;
      for (int y = mark.top(); y <= mark.bottom(); ++y)
        for (int x = mark.left(); x <= mark.right(); ++x)
          if (testing::near(image.pixel(x, y), Theme::accent, 40)) {
            ++accent;
            // Uniting with a null rectangle gives the other one, so the first accent pixel starts
            // the box.
            box |= QRect(x, y, 1, 1);
          }
      // With no accent pixel the box is empty and the division would be 0 / 0.
      return accent == 0 ? 0.0 : double(accent) / (box.width() * box.height());
    };
    EXPECT_GT(accentShare(true), 0.5);
    EXPECT_EQ(accentShare(false), 0.0);
  }
}

}  // namespace welcome_sheet_test
}  // namespace quorvale::app
