#pragma once

// The style rows of a text drawn over the picture (a caption, the burn-in): where it sits,
// how large it is, its colour and its dark backing box. The rows show values and report
// clicks; the owner decides what an edit changes and under which step name.

#include <QWidget>
#include <optional>
#include <utility>

#include "core/base/placement_enums.hpp"
#include "core/base/rgba.hpp"
#include "core/editor/mixed.hpp"

namespace quorvale::app {

class ColorSwatches;
class IconToggle;
class PositionGrid;
class SliderField;

struct OverlayStyleLabels {
  QString position;  // the grid's accessible name
  QString colour;    // the swatches' accessible name
};

class OverlayStyleRows : public QWidget {
  Q_OBJECT

 public:
  // `sizeRange` is the slider's; typed sizes may go from 1 % to 30 %.
  OverlayStyleRows(const OverlayStyleLabels& labels, std::pair<double, double> sizeRange,
                   QWidget* parent = nullptr);

  void setValues(const Mixed<OverlayPosition>& position, const Mixed<double>& size,
                 const Mixed<RGBA>& colour, std::optional<bool> backing);

  PositionGrid* position() const { return position_; }
  SliderField* size() const { return size_; }
  ColorSwatches* colour() const { return colour_; }
  IconToggle* backing() const { return backing_; }

 private:
  PositionGrid* position_;
  SliderField* size_;
  ColorSwatches* colour_;
  IconToggle* backing_;
};

}  // namespace quorvale::app
