#pragma once

// The one way the interface makes a plain text label: the system font at a scaled size,
// weight and face, in one of the theme's inks. Labels show their text as it stands, never as
// markup, so a file name or a title that happens to look like a tag reads as typed.

#include <QColor>
#include <QString>

#include "app/kit/kit_fonts.hpp"

class QLabel;
class QWidget;

namespace quorvale::app {

struct LabelStyle {
  double points = 13;  // the size at the small text size
  QColor colour;
  FontWeight weight = FontWeight::regular;
  FontFace face = FontFace::interface;
  bool wrap = false;
  double tracking = 0;  // extra space between letters, in points, for tracked capitals
  // Whether the label takes the new size when the text size changes while it lives (a view
  // that is built again at each change doesn't need it).
  bool followsTextSize = false;
  // Keeps `points` at every text size, for a window that keeps the system's sizes.
  bool fixedSize = false;
  bool operator==(const LabelStyle&) const = default;
};

// The small tracked heading over a group, in `colour`; its caller gives the text in capitals.
LabelStyle capsStyle(QColor colour);

QLabel* styledLabel(const QString& text, const LabelStyle& style, QWidget* parent = nullptr);
// Gives a label made above (or any label) `style` again, at the current text size.
void applyLabelStyle(QLabel* label, const LabelStyle& style);
// An empty label in `points`, `colour`, `weight` and `face`; an empty name leaves the object
// unnamed.
QLabel* styledLabel(double points, QColor colour, FontWeight weight = FontWeight::regular,
                    const QString& name = {}, FontFace face = FontFace::interface);
// Changes the ink of a label made above (or any label) without touching its font.
void setLabelColour(QLabel* label, QColor colour);
// For single-line labels centred side by side in one row: puts `label`'s line on the baseline
// of a line set in `reference`. Call it again when either font changes.
void alignToBaseline(QLabel* label, const QFont& reference);

}  // namespace quorvale::app
