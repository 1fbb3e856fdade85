/*
 * Builds a column of four style controls and passes values into them, holding no style state of
 * its own. The constructor creates the controls once and keeps plain pointers; their values arrive
 * later through setValues. Edits don't pass through here: the owner hooks its callbacks onto the
 * controls it gets from the accessors.
 */
#include "app/inspector/overlay_style_rows.hpp"

#include <QVBoxLayout>

#include "app/inspector/inspector_rows.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/color_swatches.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/slider_field.hpp"

namespace quorvale::app {

namespace {

// Serves as the toggle's label, the caption's source and the tail of its object name, so rewording
// it also renames the object.
const QString boxCaption = QStringLiteral("Dark box behind the text");

std::vector<RGBA> defaultColours() {
  std::vector<RGBA> colours;
  for (const NamedSwatch& swatch : defaultSwatches()) colours.push_back(swatch.colour);
  return colours;
}

}  // namespace

OverlayStyleRows::OverlayStyleRows(const OverlayStyleLabels& labels,
                                   std::pair<double, double> sizeRange, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  position_ = new PositionGrid(labels.position);
  position_->setObjectName(QStringLiteral("inspector.field.") + labels.position);
  column->addWidget(new PropertyRow(QStringLiteral("Position"), position_, Qt::AlignTop));

  // Sizes are stored as fractions and shown times 100, so 0.015 reads as 1.5 %. The typed range is
  // set apart from the slider's, so a typed 0.2 is accepted even where the slider ends at 0.1.
  SliderFieldOptions size;
  size.lo = sizeRange.first;
  size.hi = sizeRange.second;
  size.displayScale = 100;
  size.unit = QStringLiteral("%");
  size.decimals = 1;
  size.typedRange = std::pair{0.01, 0.3};
  size_ = new SliderField(QStringLiteral("Size"), size);
  column->addWidget(size_);

  colour_ = new ColorSwatches(labels.colour, defaultColours());
  colour_->setObjectName(QStringLiteral("inspector.field.") + labels.colour);
  column->addWidget(new PropertyRow(QStringLiteral("Colour"), colour_));

  backing_ = new IconToggle("rectangle.fill", boxCaption, 28);
  backing_->setObjectName(QStringLiteral("inspector.field.") + boxCaption);
  column->addWidget(new PropertyRow(QStringLiteral("Backing"),
                                    toggleWithCaption(backing_, rowCaption(boxCaption))));
}

void OverlayStyleRows::setValues(const Mixed<OverlayPosition>& position, const Mixed<double>& size,
                                 const Mixed<RGBA>& colour, std::optional<bool> backing) {
  position_->setSelection(position);
  size_->setValue(size);
  colour_->setColor(colour);
  backing_->setState(backing);
}

}  // namespace quorvale::app
