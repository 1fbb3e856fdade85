#pragma once

// The interface's two typefaces, installed by the project so that text measures the same on
// every machine: Inter for words, JetBrains Mono for texts made only of figures.

#include <QFont>
#include <QStringList>
#include <QStringView>

namespace quorvale::app {

enum class FontFace { interface, digits };

enum class FontWeight { light, regular, medium, semibold, bold, heavy };

// 300, 400, 500, 600, 700 and 800 on the OpenType scale Qt uses.
QFont::Weight qtWeight(FontWeight weight);

QString familyName(FontFace face);

// Where the design asks for monospaced digits, the face a text takes: the digits face for a
// text made only of figures (a count, a timecode, a size, a ratio, a per cent), the interface
// face as soon as it carries a word or a unit, and for a text without any digit.
FontFace figureFace(QStringView text);

// Sets the family of `face` on `font`, keeping its size, weight and style.
void setFace(QFont& font, FontFace face);

// A font of `points` design points (one point is one logical pixel) on a device of the given
// logical resolution, with half points kept.
QFont makeFont(FontFace face, double points, FontWeight weight, bool italic, double logicalDpiY);

// What of the installed fonts is missing: empty when both families with every weight the
// interface uses are present.
QStringList missingFonts();

}  // namespace quorvale::app
