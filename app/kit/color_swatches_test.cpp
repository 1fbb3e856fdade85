#include "app/kit/color_swatches.hpp"

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <vector>

#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/theme.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

std::vector<RGBA> defaults() {
  std::vector<RGBA> out;
  for (const auto& s : defaultSwatches()) out.push_back(s.colour);
  return out;
}

TEST(ColorSwatches, NamesTruncateTheirComponents) {
  EXPECT_EQ(colorName(30 / 255.0, 58 / 255.0, 95 / 255.0), QStringLiteral("#1E3A5F"));
  EXPECT_EQ(colorName(245 / 255.0, 165 / 255.0, 36 / 255.0), QStringLiteral("Amber"));
  EXPECT_EQ(colorName(1, 1, 1), QStringLiteral("White"));
  // 0.8431 is just under 215/255: 214, so Yellow's green is missed.
  EXPECT_EQ(colorName(245 / 255.0, 0.8431, 110 / 255.0), QStringLiteral("#F5D66E"));
}

// A colour off the swatches is said as a person names it, never as a code.
TEST(ColorSwatches, OtherColoursAreSaidByHueAndShade) {
  const struct {
    std::uint32_t hex;
    const char* spoken;
  } cases[] = {
      {0xF5A524, "Amber"},      {0x1E3A5F, "Dark blue"},  {0x1C1C20, "Very dark grey"},
      {0xC8C8CC, "Light grey"}, {0xE02020, "Red"},        {0x20A040, "Green"},
      {0x6B3A10, "Dark brown"}, {0xFFB0C8, "Light pink"}, {0x5A7A9A, "Greyish blue"},
      {0x000002, "Black"},      {0xFEFEFE, "White"},
  };
  for (const auto& c : cases) {
    const RGBA colour = RGBA::fromHex(c.hex);
    EXPECT_EQ(spokenColourName(double(colour.red), double(colour.green), double(colour.blue)),
              QString::fromLatin1(c.spoken))
        << std::hex << c.hex;
  }
}

TEST(ColorSwatches, SelectionMarkerAndMixed) {
  ColorSwatches row(QStringLiteral("Caption colour"), defaults());
  row.setColor(Mixed<RGBA>::uniform(RGBA::fromHex(0xF5A524)));
  EXPECT_EQ(row.selectedSwatch(), 2);
  EXPECT_EQ(row.swatchButton(2)->toolTip(), QStringLiteral("Amber"));
  EXPECT_FALSE(row.showsMarker());
  // Within 0.01 on each component, whatever the alpha.
  row.setColor(Mixed<RGBA>::uniform(RGBA(0.995, 0.995, 0.995, 0.2)));
  EXPECT_EQ(row.selectedSwatch(), 0);
  row.setColor(Mixed<RGBA>::uniform(RGBA::fromHex(0x1E3A5F)));
  EXPECT_EQ(row.selectedSwatch(), -1);
  EXPECT_TRUE(row.showsMarker());
  EXPECT_EQ(row.marker()->toolTip(), QStringLiteral("#1E3A5F"));
  EXPECT_EQ(row.marker()->accessibleName(), QStringLiteral("Custom colour Dark blue"));
  row.setColor(Mixed<RGBA>::mixed(RGBA::fromHex(0xF5A524)));
  EXPECT_EQ(row.selectedSwatch(), -1);
  EXPECT_FALSE(row.showsMarker());
}

TEST(ColorSwatches, ClickingASwatchReportsItEvenWhenSelected) {
  ColorSwatches row(QStringLiteral("Caption colour"), defaults());
  row.resize(row.sizeHint());
  row.show();
  row.setColor(Mixed<RGBA>::uniform(RGBA::white()));
  std::vector<RGBA> chosen;
  row.onChange = [&](RGBA c) { chosen.push_back(c); };
  QTest::mouseClick(row.swatchButton(0), Qt::LeftButton, {}, row.swatchButton(0)->rect().center());
  QTest::mouseClick(row.swatchButton(4), Qt::LeftButton, {}, row.swatchButton(4)->rect().center());
  EXPECT_EQ(chosen, (std::vector<RGBA>{RGBA::white(), RGBA::fromHex(0x111111)}));
}

// The ring of a swatch the keyboard focused is light, not the accent of the chosen swatch's
// ring, so the two are told apart, and it shows beside an amber fill.
TEST(ColorSwatches, TheFocusRingIsNotTheChosenRing) {
  app::testing::installTheme();
  QWidget window;
  auto* row = new ColorSwatches(QStringLiteral("Caption colour"), defaults(), &window);
  row->resize(row->sizeHint());
  row->setColor(Mixed<RGBA>::uniform(RGBA::white()));
  ASSERT_TRUE(app::testing::showActive(window));
  QWidget* amber = row->swatchButton(2);
  amber->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(showsFocusRing(amber));
  const QImage focused = app::testing::grab(*amber);
  const QImage chosen = app::testing::grab(*row->swatchButton(0));
  const int x = amber->width() / 2;
  EXPECT_TRUE(app::testing::near(chosen.pixel(x, 0), Theme::accent, 40))
      << app::testing::describe(chosen.pixel(x, 0));
  EXPECT_TRUE(app::testing::near(focused.pixel(x, 0), Theme::textPrimary, 40))
      << app::testing::describe(focused.pixel(x, 0));
}

// The dialog streams colours to the row that opened it last, opaque; opening it sets the
// starting colour without telling the previous row.
TEST(ColourDialog, FollowsTheRowThatOpenedItLast) {
  ColorSwatches caption(QStringLiteral("Caption"), defaults());
  ColorSwatches burnIn(QStringLiteral("Burn-in"), defaults());
  caption.show();
  burnIn.show();
  std::vector<RGBA> a, b;
  caption.onChange = [&](RGBA c) { a.push_back(c); };
  burnIn.onChange = [&](RGBA c) { b.push_back(c); };
  caption.setColor(Mixed<RGBA>::mixed(RGBA::fromHex(0x336699)));
  caption.openColourDialog();
  QColorDialog& dialog = ColourDialogBinding::dialog();
  EXPECT_EQ(dialog.currentColor(), QColor(0x33, 0x66, 0x99));
  dialog.setCurrentColor(QColor(10, 20, 30, 40));
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(double(a[0].alpha), 1.0);
  burnIn.openColourDialog();  // none: opens on white, tells the caption nothing
  EXPECT_EQ(dialog.currentColor(), QColor(Qt::white));
  dialog.setCurrentColor(QColor(200, 0, 0));
  EXPECT_EQ(a.size(), 1u);
  EXPECT_EQ(b.size(), 1u);
  dialog.hide();
}

// A row that goes away (destroyed, or hidden with its tab or section) unbinds the dialog and
// hides it; later colours reach no one. Under AddressSanitizer this also shows that nothing
// touches the destroyed row.
TEST(ColourDialog, ARowThatGoesAwayGetsNoColour) {
  int calls = 0;
  {
    auto row = std::make_unique<ColorSwatches>(QStringLiteral("Background"), defaults());
    row->show();
    row->onChange = [&](RGBA) { ++calls; };
    row->openColourDialog();
    EXPECT_TRUE(ColourDialogBinding::dialog().isVisible());
    row.reset();
    EXPECT_EQ(ColourDialogBinding::boundRow(), nullptr);
    EXPECT_FALSE(ColourDialogBinding::dialog().isVisible());
    ColourDialogBinding::dialog().setCurrentColor(QColor(1, 2, 3));
  }
  {
    ColorSwatches row(QStringLiteral("Background"), defaults());
    row.show();
    row.onChange = [&](RGBA) { ++calls; };
    row.openColourDialog();
    row.hide();
    EXPECT_FALSE(ColourDialogBinding::dialog().isVisible());
    ColourDialogBinding::dialog().setCurrentColor(QColor(4, 5, 6));
  }
  EXPECT_EQ(calls, 0);
  {  // a row that stays (a new selection passes a new colour) stays bound
    ColorSwatches row(QStringLiteral("Background"), defaults());
    row.show();
    row.onChange = [&](RGBA) { ++calls; };
    row.openColourDialog();
    row.setColor(Mixed<RGBA>::uniform(RGBA::black()));
    ColourDialogBinding::dialog().setCurrentColor(QColor(7, 8, 9));
    EXPECT_EQ(calls, 1);
    ColourDialogBinding::dialog().hide();
  }
}

}  // namespace
