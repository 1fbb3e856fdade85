/*
 * Maps the interface's faces and weights to Qt fonts and reports which of them the machine lacks.
 * setFace and missingFonts first register the bundled font files, so callers need no setup step of
 * their own beyond a running QGuiApplication. missingFonts builds its probes with makeFont and so
 * checks the same path that drawing uses.
 */
#include "app/platform/fonts.hpp"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <array>

// Resources of a static library must be registered by name from outside any namespace.
static void registerTabularFontResources() {
  Q_INIT_RESOURCE(tabular_fonts);
}

namespace quorvale::app {

namespace {

constexpr std::array weights{FontWeight::light,    FontWeight::regular, FontWeight::medium,
                             FontWeight::semibold, FontWeight::bold,    FontWeight::heavy};

// The tabular face is the application's own font: it joins the font database on first use.
void registerTabularFaces() {
  // The static initialiser runs once per process, so later calls cost almost nothing and add no
  // duplicate fonts.
  static const bool registered = [] {
    registerTabularFontResources();
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString& file : fonts.entryList(QDir::Files))
      QFontDatabase::addApplicationFont(fonts.filePath(file));
    return true;
  }();
  (void)registered;
}

}  // namespace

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
  // Reached only by a value outside the enumerators.
  return QFont::Normal;
}

QString familyName(FontFace face) {
  return face == FontFace::digits ? QStringLiteral("Inter Tabular") : QStringLiteral("Inter");
}

void setFace(QFont& font, FontFace face) {
  registerTabularFaces();
  font.setFamily(familyName(face));
  // Never a fallback family picked by similarity: a missing font should show as missing.
  font.setStyleHint(QFont::SansSerif);
}

QFont makeFont(FontFace face, double points, FontWeight weight, bool italic, double logicalDpiY) {
  QFont font;
  setFace(font, face);
  // Qt scales points by resolution / 72, and this cancels it: 14.5 at 96 dpi is stored as 10.875
  // points, which Qt draws at 14.5 pixels. A resolution of zero or less leaves the size unchanged.
  font.setPointSizeF(points * 72.0 / (logicalDpiY > 0 ? logicalDpiY : 72.0));
  font.setWeight(qtWeight(weight));
  font.setItalic(italic);
  font.setKerning(true);
  return font;
}

QStringList missingFonts() {
  registerTabularFaces();
  QStringList missing;
  const QStringList families = QFontDatabase::families();
  for (const auto face : {FontFace::interface, FontFace::digits}) {
    const QString family = familyName(face);
    // An absent family is listed once by name, without a line for each weight.
    if (!families.contains(family)) {
      missing << family;
      continue;
    }
    for (const auto weight : weights) {
      const QFont font = makeFont(face, 12, weight, false, 72);
      // QFontInfo describes the font Qt actually matched, not the one requested, so a substituted
      // family or weight shows up here.
      const QFontInfo info(font);
      if (info.family() != family || info.weight() != qtWeight(weight))
        missing << QStringLiteral("%1 %2").arg(family).arg(int(qtWeight(weight)));
    }
  }
  return missing;
}

}  // namespace quorvale::app
