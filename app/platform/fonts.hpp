#pragma once

// The interface's two typefaces, installed by the project so that text measures the same on
// every machine: Inter for words, JetBrains Mono for texts made only of figures.

#include <QFont>
#include <QStringList>

namespace quorvale::app {

enum class FontFace { interface, digits };

enum class FontWeight { light, regular, medium, semibold, bold, heavy };

// 300, 400, 500, 600, 700 and 800 on the OpenType scale Qt uses.
QFont::Weight qtWeight(FontWeight weight);

QString familyName(FontFace face);

// A font of `points` design points (one point is one logical pixel) on a device of the given
// logical resolution, with half points kept.
QFont makeFont(FontFace face, double points, FontWeight weight, bool italic, double logicalDpiY);

// What of the installed fonts is missing: empty when both families with every weight the
// interface uses are present.
QStringList missingFonts();

}  // namespace quorvale::app
