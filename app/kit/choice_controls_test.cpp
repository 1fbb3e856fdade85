/*
 * Drives the choice controls, toggles and buttons from outside and checks what a user or a screen
 * reader would meet: face text, accessible state, menu actions and sampled pixels. The selection
 * tests put a Mixed value in, read back what is marked, then click and compare the options
 * collected by the callback. Sizes follow the current text scale, so the tests of scaled sizes
 * create a ScopedTextScale before their widgets, which therefore lives longer than they do. Pixel
 * checks compare a grabbed image with theme colours at points chosen for the widget's size.
 */
#include "app/kit/choice_controls.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <vector>

#include "app/kit/accessibility.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;
using namespace quorvale::app::testing;

TEST(InspectorMenu, FacesGroupsAndReselection) {
  InspectorMenu menu(
      QStringLiteral("Easing"),
      {{QStringLiteral("Linear"), QStringLiteral("Ease & Out")}, {}, {QStringLiteral("Hold")}});
  // Collects the reported indices in order, so one comparison at the end covers both the values
  // and the number of reports.
  std::vector<int> chosen;
  menu.onSelect = [&](int i) { chosen.push_back(i); };
  EXPECT_EQ(menu.faceText(), QStringLiteral("\u2014"));
  EXPECT_EQ(kitAccessibleValue(&menu), QString());
  // The mixed value carries option 0 with it, yet the face must not pass that off as the choice.
  menu.setSelection(Mixed<int>::mixed(0));
  EXPECT_EQ(menu.faceText(), QStringLiteral("Mixed"));
  EXPECT_EQ(kitAccessibleValue(&menu), QStringLiteral("Mixed"));
  menu.setSelection(Mixed<int>::uniform(1));
  EXPECT_EQ(menu.faceText(), QStringLiteral("Ease & Out"));
  // Items, a divider before each later group, the empty one too; "&" shown as written.
  const auto actions = menu.popup()->actions();
  // Two titles, two dividers and one title make five actions: the empty middle group adds a
  // divider but no item.
  ASSERT_EQ(actions.size(), 5);
  // QAction reads a single "&" as a mnemonic mark, so the menu text needs it doubled, while the
  // face keeps the title as given.
  EXPECT_EQ(actions[1]->text(), QStringLiteral("Ease && Out"));
  EXPECT_TRUE(actions[1]->isChecked());
  EXPECT_TRUE(actions[2]->isSeparator());
  EXPECT_TRUE(actions[3]->isSeparator());
  // QMenu by default folds neighbouring separators into one, which would hide the empty group's
  // divider.
  EXPECT_FALSE(menu.popup()->separatorsCollapsible());
  actions[1]->trigger();  // the marked item again
  actions[4]->trigger();
  // Dividers take no index: action 4 is "Hold", reported as option 2 after "Linear" 0 and "Ease &
  // Out" 1.
  EXPECT_EQ(chosen, (std::vector<int>{1, 2}));
}

// Opened from the keyboard, the list highlights the chosen item, so ↓ goes to the one after it.
TEST(InspectorMenu, OpensOnTheChosenItemHighlighted) {
  QWidget window;
  // Allocated with the window as parent, which deletes it when the test ends.
  auto* menu = new InspectorMenu(
      QStringLiteral("Easing"),
      {{QStringLiteral("Linear"), QStringLiteral("Ease In"), QStringLiteral("Ease Out")}}, &window);
  menu->resize(menu->sizeHint());
  menu->setSelection(Mixed<int>::uniform(1));
  ASSERT_TRUE(showActive(window));
  menu->setFocus(Qt::TabFocusReason);
  QString highlighted;
  QString afterDown;
  // Queued before the key press, so that it runs from the event loop while the list is open. It
  // reads the highlight, moves it once and closes the popup; nothing else here would close it.
  QTimer::singleShot(0, [&] {
    QMenu* popup = menu->popup();
    if (popup->activeAction() != nullptr) highlighted = popup->activeAction()->text();
    QTest::keyClick(popup, Qt::Key_Down);
    if (popup->activeAction() != nullptr) afterDown = popup->activeAction()->text();
    popup->close();
  });
  QTest::keyClick(menu, Qt::Key_Space);
  // Mnemonic marks are stripped before comparing, so the check rests on the titles alone.
  EXPECT_EQ(withoutMnemonic(highlighted), QStringLiteral("Ease In"));
  EXPECT_EQ(withoutMnemonic(afterDown), QStringLiteral("Ease Out"));
}

// An unlisted title survives new sections and gives way to the next selection. A listed selection
// is held as an index, so its face text changes with the titles: index 1 reads "Large (4)", then
// "Large".
TEST(InspectorMenu, ShowsAnUnlistedChoiceAndTakesNewTitles) {
  InspectorMenu menu(QStringLiteral("Preset"),
                     {{QStringLiteral("Small"), QStringLiteral("Large")}});
  menu.setUnlistedSelection(QStringLiteral("Custom"));
  EXPECT_EQ(menu.faceText(), QStringLiteral("Custom"));
  EXPECT_EQ(kitAccessibleValue(&menu), QStringLiteral("Custom"));
  for (QAction* action : menu.popup()->actions()) EXPECT_FALSE(action->isChecked());
  menu.setSections({{QStringLiteral("Small (2)"), QStringLiteral("Large (4)")}});
  EXPECT_EQ(menu.faceText(), QStringLiteral("Custom"));  // retitling keeps what is shown
  menu.setSelection(Mixed<int>::uniform(1));
  EXPECT_EQ(menu.faceText(), QStringLiteral("Large (4)"));
  menu.setSections({{QStringLiteral("Small"), QStringLiteral("Large")}});
  EXPECT_EQ(menu.faceText(), QStringLiteral("Large"));
  EXPECT_TRUE(menu.popup()->actions()[1]->isChecked());
  // With two options only 0 and 1 exist; an index beyond them must read as no choice, not fail.
  menu.setSelection(Mixed<int>::uniform(7));  // no such option
  EXPECT_EQ(menu.faceText(), QStringLiteral("\u2014"));
}

// In an inspector row the menu takes the width its face needs, so a long choice reads whole
// while the row has room, at every text size; a row too narrow still cuts it.
TEST(InspectorMenu, ItsFaceReadsWholeInARowWithRoom) {
  const QString longest = QStringLiteral("1080p 16:9 \u2014 1920 \u00d7 1080");
  for (const double scale : app::testing::textScales) {
    SCOPED_TRACE(scale);
    app::testing::ScopedTextScale textScale(scale);
    // Each title is tried as the chosen one in a fresh menu and row, so no width is carried over
    // from the title before.
    for (const QString& chosen : {longest, QStringLiteral("Sequence Default"),
                                  QStringLiteral("Vertical 9:16 \u2014 1080 \u00d7 1920")}) {
      InspectorMenu menu(QStringLiteral("Preset"), {{QStringLiteral("Fit"), chosen}});
      menu.setSelection(Mixed<int>::uniform(1));
      PropertyRow row(QStringLiteral("Preset"), &menu);
      row.resize(currentSizes().length(320), row.sizeHint().height());
      row.show();
      QApplication::processEvents();
      const QFont& font = KitFonts::font(&menu, currentSizes().font(11));
      const double text = QFontMetricsF(font).horizontalAdvance(chosen);
      // The deductions are the part of the width the text cannot use: 16 fixed pixels (7 + 2 + 7)
      // and a scaled font(8). What is left must hold the whole title, measured in the face's font.
      EXPECT_GE(menu.width() - 7 - 2 - currentSizes().font(8) - 7, text) << chosen.toStdString();
      // Keeps the menu from taking the whole row: at least a scaled length of 64 must remain
      // beside it.
      EXPECT_LT(menu.width(), row.width() - currentSizes().length(64));
      row.hide();
      // The row is declared later and so destroyed first, and a QWidget deletes its children.
      // Detaching the menu leaves its destruction to the stack.
      menu.setParent(nullptr);
    }
  }
}

TEST(SegmentedPicker, ItsHintGivesEveryTitleRoomAtEveryTextSize) {
  const std::vector<QString> titles{QStringLiteral("Keep Frames"), QStringLiteral("Keep Seconds")};
  for (double s : {1.0, 1.1, 1.25}) {
    const ScopedTextScale scale(s);
    SegmentedPicker picker(QStringLiteral("Keep"), titles);
    picker.resize(picker.sizeHint());
    picker.show();
    // Measured in semibold, the wider weight of a chosen title, so that choosing a segment cannot
    // make its text outgrow the hinted width. Each segment must also have 4 pixels to spare.
    const QFontMetricsF chosen(KitFonts::font(&picker, Sizes{s}.font(11), FontWeight::semibold));
    for (int i = 0; i < 2; ++i)
      EXPECT_GE(picker.segment(i)->width() - 4,
                chosen.horizontalAdvance(titles[static_cast<std::size_t>(i)]))
          << s;
  }
}

TEST(SegmentedPicker, ReportsEveryClickAndMarksOnlyAUniformChoice) {
  SegmentedPicker picker(QStringLiteral("Direction"),
                         {QStringLiteral("Left"), QStringLiteral("Right")});
  picker.resize(160, 22);
  picker.show();
  std::vector<int> chosen;
  picker.onSelect = [&](int i) { chosen.push_back(i); };
  picker.setSelection(Mixed<int>::uniform(1));
  EXPECT_TRUE(kitAccessibleSelected(picker.segment(1)));
  // Segment 1 is already chosen and is still reported; the callback sees 1, then 0.
  QTest::mouseClick(picker.segment(1), Qt::LeftButton);
  QTest::mouseClick(picker.segment(0), Qt::LeftButton);
  EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
  // The mixed value names index 1, but neither isChosen nor the accessible state may count it as
  // chosen.
  picker.setSelection(Mixed<int>::mixed(1));
  EXPECT_FALSE(picker.isChosen(1));
  EXPECT_FALSE(kitAccessibleSelected(picker.segment(1)));
}

TEST(PositionGrid, DotsFollowTheSelectionAndClicksRepeat) {
  // Fixed at 1.0 because the hint is compared with exactly 72 × 48 and the dot is sampled at a
  // fixed pixel offset.
  const ScopedTextScale scale(1.0);
  PositionGrid grid(QStringLiteral("Position"));
  grid.resize(grid.sizeHint());
  grid.show();
  EXPECT_EQ(grid.sizeHint(), QSize(72, 48));
  std::vector<OverlayPosition> chosen;
  grid.onSelect = [&](OverlayPosition p) { chosen.push_back(p); };
  grid.setSelection(Mixed<OverlayPosition>::uniform(OverlayPosition::bottom));
  QImage image = grab(grid);
  const QPoint bottom = grid.cell(OverlayPosition::bottom)->geometry().center();
  // Samples 5 pixels right of the cell's centre, so the accent has to reach that far out and not
  // just colour the middle.
  EXPECT_TRUE(near(image.pixel(bottom.x() + 5, bottom.y()), Theme::accent))
      << describe(image.pixel(bottom.x() + 5, bottom.y()));
  EXPECT_TRUE(kitAccessibleSelected(grid.cell(OverlayPosition::bottom)));
  grid.setSelection(Mixed<OverlayPosition>::mixed(OverlayPosition::topLeft));
  image = grab(grid);
  const QPoint topLeft = grid.cell(OverlayPosition::topLeft)->geometry().center();
  // In a mixed selection even the cell of the carried value shows the tertiary colour at its
  // centre.
  EXPECT_TRUE(near(image.pixel(topLeft.x(), topLeft.y()), Theme::textTertiary))
      << describe(image.pixel(topLeft.x(), topLeft.y()));
  EXPECT_FALSE(kitAccessibleSelected(grid.cell(OverlayPosition::topLeft)));
  QTest::mouseClick(grid.cell(OverlayPosition::center), Qt::LeftButton);
  QTest::mouseClick(grid.cell(OverlayPosition::center), Qt::LeftButton);
  EXPECT_EQ(chosen,
            (std::vector<OverlayPosition>{OverlayPosition::center, OverlayPosition::center}));
  EXPECT_EQ(grid.cell(OverlayPosition::center)->toolTip(), QStringLiteral("Centre"));
}

TEST(Toggles, IconToggleAndMiniSwitch) {
  // The expected 35 × 28 and the sampled points hold for this scale only.
  const ScopedTextScale scale(1.25);
  IconToggle toggle("speaker.slash.fill", QStringLiteral("Mute"));
  EXPECT_EQ(toggle.sizeHint(), QSize(35, 28));
  toggle.resize(toggle.sizeHint());
  toggle.setState(true);
  // The on fill: the accent at 14 % over the panel.
  const QImage on = grab(toggle);
  EXPECT_TRUE(near(on.pixel(4, on.height() - 5), QColor(58, 47, 33)))
      << describe(on.pixel(4, on.height() - 5));
  // An empty optional is the third state, neither on nor off, and is spoken as "Mixed".
  toggle.setState(std::nullopt);
  EXPECT_EQ(kitAccessibleValue(&toggle), QStringLiteral("Mixed"));
  const QImage mixed = grab(toggle);
  // The wider tolerance of 30 lets this sample differ more from the theme colour than the other
  // checks do.
  EXPECT_TRUE(near(mixed.pixel(toggle.width() - 6, toggle.height() - 4), Theme::textSecondary, 30));

  MiniSwitch sw(QStringLiteral("Watermark"));
  sw.setOn(true);
  // The tooltip names what a click would do, so a switch that is on offers to turn off.
  EXPECT_EQ(sw.toolTip(), QStringLiteral("Turn Watermark off"));
  std::vector<bool> asked;
  sw.action = [&](bool v) { asked.push_back(v); };
  sw.resize(sw.sizeHint());
  sw.show();
  QTest::mouseClick(&sw, Qt::LeftButton);
  // The action receives the requested value, the opposite of the current one, while the switch
  // stays as it was until setOn is called.
  EXPECT_EQ(asked, (std::vector<bool>{false}));
  EXPECT_TRUE(sw.isOn());  // the caller decides
}

TEST(Buttons, FillsByStateAndSizesByScale) {
  for (const double s : textScales) {
    const ScopedTextScale scale(s);
    BarButton bar(QStringLiteral("Export"));
    InspectorButton inspector(QStringLiteral("Reset"), "arrow.counterclockwise");
    IconButton icon("plus", QStringLiteral("Add"), 22);
    EXPECT_EQ(bar.sizeHint().height(), Sizes{s}.length(26));
    EXPECT_EQ(inspector.sizeHint().height(), Sizes{s}.length(22));
    EXPECT_EQ(icon.sizeHint(), QSize(Sizes{s}.length(22), Sizes{s}.length(22)));
  }
  // From here the loop's scales are gone and the buttons get a fixed 100 × 26. The point (3, 13)
  // lies near the left edge at half height, where the fill shows beside the centred title.
  BarButton prominent(QStringLiteral("Export"), true);
  prominent.resize(100, 26);
  EXPECT_TRUE(near(grab(prominent).pixel(3, 13), Theme::accent));
  prominent.setDown(true);
  // Pressed is the accent at 80 % over the panel; disabled, below, is the raised colour at 40 %.
  EXPECT_TRUE(near(grab(prominent).pixel(3, 13), blend(Theme::accent, 0.8, Theme::panel)));
  BarButton plain(QStringLiteral("Cancel"));
  plain.resize(100, 26);
  plain.setEnabled(false);
  EXPECT_TRUE(near(grab(plain).pixel(3, 13), blend(Theme::raised, 0.4, Theme::panel)));
}

}  // namespace
