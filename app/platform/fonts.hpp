#pragma once

// The interface's typeface, installed by the project so that text measures the same on every
// machine: Inter, and for texts set with monospaced digits the same Inter whose figures are its
// tabular forms (derived at build time and carried in the application's resources), so such a
// text keeps the face and weight of its neighbours and only its digits take one width.

#include <QFont>
#include <QStringList>

namespace quorvale::app {

enum class FontFace { interface, digits };

enum class FontWeight { light, regular, medium, semibold, bold, heavy };

// 300, 400, 500, 600, 700 and 800 on the OpenType scale Qt uses.
QFont::Weight qtWeight(FontWeight weight);

QString familyName(FontFace face);

// Sets the family of `face` on `font`, keeping its size, weight and style.
void setFace(QFont& font, FontFace face);

// A font of `points` design points (one point is one logical pixel) on a device of the given
// logical resolution, with half points kept.
QFont makeFont(FontFace face, double points, FontWeight weight, bool italic, double logicalDpiY);

// What of the fonts is missing: empty when both faces, each in every weight the interface uses,
// are there to draw with.
QStringList missingFonts();

}  // namespace quorvale::app
