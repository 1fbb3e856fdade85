#pragma once

// The colour row of the inspectors: round swatches, a marker for a colour no swatch matches,
// and "Custom colour…", which opens the one shared colour dialog bound to this row.

#include <QColorDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/base/rgba.hpp"
#include "core/editor/mixed.hpp"

namespace quorvale::app {

struct NamedSwatch {
  RGBA colour;
  const char* name;
};

// White, Yellow, Amber, Sky Blue and Black.
const std::vector<NamedSwatch>& defaultSwatches();

// The swatch name of a colour whose components (times 255, truncated) match one exactly, else
// "#RRGGBB" of the truncated components.
QString colorName(double red, double green, double blue);
// What a swatch of the colour is called aloud: its swatch name, else its hue and shade as a
// person names them ("Dark blue", "Light grey").
QString spokenColourName(double red, double green, double blue);

class ColorSwatches : public QWidget {
  Q_OBJECT

 public:
  ColorSwatches(const QString& label, std::vector<RGBA> swatches, QWidget* parent = nullptr);
  ~ColorSwatches() override;

  std::function<void(RGBA)> onChange;

  void setColor(Mixed<RGBA> colour);
  const Mixed<RGBA>& color() const { return colour_; }
  // The index of the selected swatch, or -1.
  int selectedSwatch() const;
  bool showsMarker() const;
  QWidget* swatchButton(int index) const {
    return swatchButtons_.at(static_cast<std::size_t>(index));
  }
  QWidget* marker() const { return marker_; }
  QWidget* customButton() const { return custom_; }
  // What a click on "Custom colour…" does.
  void openColourDialog();

  QSize sizeHint() const override;

 protected:
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();
  std::vector<RGBA> swatches_;
  std::vector<QWidget*> swatchButtons_;
  QWidget* marker_;
  QWidget* custom_;
  Mixed<RGBA> colour_;
};

// The one colour dialog, bound to the row that opened it last. A row that is hidden or
// destroyed unbinds it and hides the dialog, so its colours reach no one.
class ColourDialogBinding {
 public:
  static QColorDialog& dialog();
  // Unbinds, sets the starting colour, then binds `row` with `onColour`, and shows the dialog.
  static void present(ColorSwatches* row, RGBA start, std::function<void(RGBA)> onColour);
  static void releaseRow(const ColorSwatches* row);
  static const ColorSwatches* boundRow();
};

}  // namespace quorvale::app
