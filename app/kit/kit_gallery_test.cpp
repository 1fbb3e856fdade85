// Renders the kit's controls at the three text sizes into one picture when
// QUORVALE_KIT_GALLERY names a file, for a person to look at; checks that at every size each
// control paints inside its own place in the panel, and that larger text makes a taller panel.
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/kit/choice_controls.hpp"
#include "app/kit/color_swatches.hpp"
#include "app/kit/empty_state_view.hpp"
#include "app/kit/inspector_note.hpp"
#include "app/kit/inspector_text_field.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/number_field.hpp"
#include "app/kit/panel.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/theme.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

// One column of the gallery: its picture, and where each control lies in it.
struct Column {
  QImage image;
  // Pairs in a list, since class names repeat: two sliders give two entries of the same name.
  std::vector<std::pair<std::string, QRect>> controls;
};

// Builds a filled panel at one text scale and returns only its pixels and rectangles, copied out,
// so the result outlives the widgets.
Column renderColumn(double scale) {
  // Declared before the panel, so it is destroyed after it: the scale stays put for the panel's
  // whole life and returns to its old value when the function ends.
  const app::testing::ScopedTextScale textScale(scale);
  Panel panel(QStringLiteral("Inspector"));
  panel.setActive(true);
  panel.setAccessory(new IconButton("plus", QStringLiteral("Add")));
  auto* content = new QWidget;
  panel.setContent(content);
  auto* layout = new QVBoxLayout(content);
  SliderFieldOptions exposure;
  exposure.lo = -2;
  exposure.hi = 2;
  exposure.unit = QStringLiteral("EV");
  exposure.decimals = 1;
  auto* slider = new SliderField(QStringLiteral("Exposure"), exposure);
  slider->setValue(Mixed<double>::uniform(0.7));
  layout->addWidget(slider);
  SliderFieldOptions opacity;
  opacity.displayScale = 100;
  opacity.unit = QStringLiteral("%");
  auto* mixed = new SliderField(QStringLiteral("Opacity"), opacity);
  // The mixed slider stands next to a uniform one, so both looks get painted and checked.
  mixed->setValue(Mixed<double>::mixed(0.4));
  layout->addWidget(mixed);
  auto* number = new NumberField(QStringLiteral("Width"));
  number->setUnit(QStringLiteral("px"));
  number->setValue(Mixed<double>::uniform(1920));
  layout->addWidget(number);
  auto* menu = new InspectorMenu(QStringLiteral("Easing"),
                                 {{QStringLiteral("Ease In & Out"), QStringLiteral("Linear")}});
  menu->setSelection(Mixed<int>::uniform(0));
  layout->addWidget(menu);
  auto* mixedMenu = new InspectorMenu(QStringLiteral("Preset"), {{QStringLiteral("A")}});
  mixedMenu->setSelection(Mixed<int>::mixed(0));
  layout->addWidget(mixedMenu);
  auto* picker = new SegmentedPicker(QStringLiteral("Direction"),
                                     {QStringLiteral("Left"), QStringLiteral("Right"),
                                      QStringLiteral("Up"), QStringLiteral("Down")});
  picker->setSelection(Mixed<int>::uniform(1));
  layout->addWidget(picker);
  // This row has no parent yet. The addLayout call further down makes its widgets children of
  // `content`, which the search for direct children relies on.
  auto* row = new QHBoxLayout;
  auto* toggle = new IconToggle("speaker.slash.fill", QStringLiteral("Mute"));
  toggle->setState(true);
  row->addWidget(toggle);
  auto* mixedToggle = new IconToggle("rectangle.fill", QStringLiteral("Box"));
  // No value is the third state, for a selection that disagrees; the toggle before it shows plain
  // on.
  mixedToggle->setState(std::nullopt);
  row->addWidget(mixedToggle);
  auto* sw = new MiniSwitch(QStringLiteral("Watermark"));
  sw->setOn(true);
  row->addWidget(sw);
  row->addWidget(new IconButton("plus", QStringLiteral("Add")));
  auto* grid = new PositionGrid(QStringLiteral("Position"));
  grid->setSelection(Mixed<OverlayPosition>::uniform(OverlayPosition::bottom));
  row->addWidget(grid);
  row->addStretch();
  layout->addLayout(row);
  auto* swatches = new ColorSwatches(
      QStringLiteral("Colour"), {RGBA::white(), RGBA::fromHex(0xF5D76E), RGBA::fromHex(0xF5A524),
                                 RGBA::fromHex(0x8EC9FF), RGBA::fromHex(0x111111)});
  // This colour is none of the five offered above, so the swatches are drawn with a current colour
  // from outside their list.
  swatches->setColor(Mixed<RGBA>::uniform(RGBA::fromHex(0x1E3A5F)));
  layout->addWidget(swatches);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new BarButton(QStringLiteral("Cancel")));
  buttons->addWidget(new BarButton(QStringLiteral("Export…"), true));
  layout->addLayout(buttons);
  layout->addWidget(new InspectorButton(QStringLiteral("Reset All"), "arrow.counterclockwise"));
  auto* caption = new InspectorTextField(QStringLiteral("Caption text"), TextFieldLines::multiline);
  caption->setText(QStringLiteral("Morning light over the harbour,\nas the fog lifts"));
  layout->addWidget(caption);
  auto* watermark = new InspectorTextField(QStringLiteral("Watermark text"));
  watermark->setPrompt(QStringLiteral("© Your Name"));
  // Two fields have no text of their own: this one has a prompt, the next is marked mixed. Both
  // must still paint something to pass.
  watermark->setText(QString());
  layout->addWidget(watermark);
  auto* mixedText = new InspectorTextField(QStringLiteral("Burn-in text"));
  mixedText->setMixed(true);
  mixedText->setText(QString());
  layout->addWidget(mixedText);
  layout->addWidget(
      new InspectorNote(QStringLiteral("This image has moved or been deleted, so the watermark "
                                       "isn't drawn. Locate it, or switch to Text."),
                        "exclamationmark.triangle.fill", Theme::danger));
  auto* empty =
      new EmptyStateView("play.rectangle", QStringLiteral("Nothing to play yet"),
                         QStringLiteral("Add photos to the timeline to see the movie here."));
  empty->addAction(new BarButton(QStringLiteral("Add All")));
  layout->addWidget(empty, 0, Qt::AlignHCenter);
  // The width is requested the same at every scale while the height follows the size hint, which
  // is what lets the test compare heights between scales.
  panel.resize(300, panel.sizeHint().height());
  // Showing the panel runs its layouts, so the positions and sizes read below are the final ones.
  panel.show();
  Column column{app::testing::grab(panel, Theme::background), {}};
  // Direct children only: the inner widgets of a compound control lie within it and would count as
  // overlaps.
  for (QWidget* control : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Mapped to the panel because the image starts at the panel's corner. The image has one pixel
    // per widget unit, so the rectangle can index it directly.
    const QRect place(control->mapTo(&panel, QPoint(0, 0)), control->size());
    column.controls.emplace_back(control->metaObject()->className(), place);
  }
  return column;
}

// Whether any pixel inside `place` differs from the background.
bool paintsIn(const QImage& image, const QRect& place) {
  // QRect's right and bottom are the last pixels inside, hence <=: a place at x 5 and 10 wide
  // covers 5 to 14. An empty place runs no loop and counts as unpainted.
  for (int y = place.top(); y <= place.bottom(); ++y)
    for (int x = place.left(); x <= place.right(); ++x)
      if (!app::testing::near(image.pixel(x, y), Theme::background)) return true;
  return false;
}

TEST(KitGallery, EveryControlPaintsInItsOwnPlaceAtEveryTextSize) {
  app::testing::installTheme();
  std::vector<Column> columns;
  // The scales rise from 1.0 to 1.25, and column i belongs to scale i; the height comparison below
  // needs that order.
  for (const double s : app::testing::textScales) columns.push_back(renderColumn(s));
  int width = 0, height = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    SCOPED_TRACE(app::testing::textScales[i]);
    const Column& column = columns[i];
    ASSERT_FALSE(column.image.isNull());
    // Without this, a column with no controls would skip the loop below and pass unchecked.
    ASSERT_FALSE(column.controls.empty());
    const QRect whole = column.image.rect();
    for (std::size_t a = 0; a < column.controls.size(); ++a) {
      const auto& [name, place] = column.controls[a];
      SCOPED_TRACE(name);
      // Inside the panel: nothing is cut off at the bottom or the sides.
      EXPECT_FALSE(place.isEmpty());
      EXPECT_TRUE(whole.contains(place))
          << place.x() << "," << place.y() << " " << place.width() << "×" << place.height();
      // A failed containment check doesn't stop the test, so the place is clipped to the image
      // first to keep the pixel reads in range.
      EXPECT_TRUE(paintsIn(column.image, place.intersected(whole)));
      // Starting after `a` compares each pair once. Neighbours that merely touch pass: one
      // covering x 0 to 9 doesn't intersect one starting at 10.
      for (std::size_t b = a + 1; b < column.controls.size(); ++b)
        EXPECT_FALSE(place.intersects(column.controls[b].second))
            << "overlaps " << column.controls[b].first;
    }
    // The sheet is as wide as the columns together and as tall as the tallest.
    width += column.image.width();
    height = std::max(height, column.image.height());
  }
  // Strictly taller, scale by scale: 1.0 against 1.1, then 1.1 against 1.25. Equal heights fail.
  for (std::size_t i = 1; i < columns.size(); ++i)
    EXPECT_LT(columns[i - 1].image.height(), columns[i].image.height())
        << app::testing::textScales[i];
  // Failed expectations don't return, so the picture is still written then and can show what went
  // wrong; a failed ASSERT above ends the test before it.
  if (const char* out = std::getenv("QUORVALE_KIT_GALLERY")) {
    QImage sheet(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the shorter columns leave space beneath them.
    sheet.fill(Theme::background);
    QPainter painter(&sheet);
    int x = 0;
    // Each column starts where the last one ended: with widths of 300, at 0, 300 and 600.
    for (const auto& c : columns) {
      painter.drawImage(x, 0, c.image);
      x += c.image.width();
    }
    // Ends painting before the image is saved; the painter would otherwise stay active on it until
    // the block closes.
    painter.end();
    // Qt picks the format from the name's suffix, such as .png.
    sheet.save(QString::fromUtf8(out));
  }
}

}  // namespace
