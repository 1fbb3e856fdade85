#pragma once

// The one way the interface makes a plain text label: the system font at a scaled size and
// weight, in one of the theme's inks.

#include <QColor>
#include <QString>

#include "app/kit/kit_fonts.hpp"

class QLabel;

namespace quorvale::app {

// `points` is the size at the small text size. An empty name leaves the object unnamed.
QLabel* styledLabel(double points, QColor colour, FontWeight weight = FontWeight::regular,
                    const QString& name = {}, FontFace face = FontFace::interface);
// Changes the ink of a label made above (or any label) without touching its font.
void setLabelColour(QLabel* label, QColor colour);

}  // namespace quorvale::app
