#pragma once

// The fonts the controls paint with, made once per size, weight and screen resolution rather
// than on every paint.

#include <QFont>

#include "app/platform/fonts.hpp"

class QWidget;

namespace quorvale::app::KitFonts {

// `points` are already scaled (a half point at most); the widget gives the resolution.
const QFont& font(const QWidget* widget, double points, FontWeight weight = FontWeight::regular,
                  bool italic = false, FontFace face = FontFace::interface);

// The size of body text at the small text size, in points: what Qt's own widgets and dialogs
// show (13 points at the default size).
inline constexpr double bodyPoints = 12;
// The font Qt's own widgets and dialogs start from: Inter at the body size, at the current
// text scale.
QFont applicationFont();

}  // namespace quorvale::app::KitFonts
