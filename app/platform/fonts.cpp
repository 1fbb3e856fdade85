#include "app/platform/fonts.hpp"

#include <QFontDatabase>
#include <QFontInfo>

namespace quorvale::app {

QFont::Weight qtWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::light:
      return QFont::Light;
    case FontWeight::regular:
      return QFont::Normal;
    case FontWeight::medium:
      return QFont::Medium;
    case FontWeight::semibold:
      return QFont::DemiBold;
    case FontWeight::bold:
      return QFont::Bold;
    case FontWeight::heavy:
      return QFont::ExtraBold;
  }
  return QFont::Normal;
}

QString familyName(FontFace face) {
  return face == FontFace::digits ? QStringLiteral("JetBrains Mono") : QStringLiteral("Inter");
}

FontFace figureFace(QStringView text) {
  // Digits and what joins them in figures: separators, signs, the per-cent sign and the
  // multiplication sign of a size. Letters, unit symbols and dashes make a text words.
  static constexpr QStringView joiners = u" \u00A0\u202F:.,/+-\u2212%\u00D7\u00B7";
  bool digit = false;
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (!joiners.contains(c)) {
      return FontFace::interface;
    }
  }
  return digit ? FontFace::digits : FontFace::interface;
}

void setFace(QFont& font, FontFace face) {
  font.setFamily(familyName(face));
  // Never a fallback family picked by similarity: a missing font should show as missing.
  font.setStyleHint(face == FontFace::digits ? QFont::Monospace : QFont::SansSerif);
}

QFont makeFont(FontFace face, double points, FontWeight weight, bool italic, double logicalDpiY) {
  QFont font;
  setFace(font, face);
  font.setPointSizeF(points * 72.0 / (logicalDpiY > 0 ? logicalDpiY : 72.0));
  font.setWeight(qtWeight(weight));
  font.setItalic(italic);
  font.setKerning(true);
  return font;
}

QStringList missingFonts() {
  QStringList missing;
  const QStringList families = QFontDatabase::families();
  for (const auto face : {FontFace::interface, FontFace::digits}) {
    const QString family = familyName(face);
    if (!families.contains(family)) {
      missing << family;
      continue;
    }
    if (face != FontFace::interface) continue;
    for (const auto weight : {FontWeight::light, FontWeight::regular, FontWeight::medium,
                              FontWeight::semibold, FontWeight::bold, FontWeight::heavy}) {
      const QFont font = makeFont(face, 12, weight, false, 72);
      const QFontInfo info(font);
      if (info.family() != family || info.weight() != qtWeight(weight))
        missing << QStringLiteral("%1 %2").arg(family).arg(int(qtWeight(weight)));
    }
  }
  return missing;
}

}  // namespace quorvale::app
