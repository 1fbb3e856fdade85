/*
 * Turns a symbol's name into a square pixmap in one colour. A binary search finds the name's row
 * in a constant table, the row's SVG or theme icon is drawn to a transparent image, and the tint
 * is then painted through that image's alpha before the result goes into a cache that lives as
 * long as the process. Both pixmap functions run the one-time theme and resource setup themselves,
 * so callers need no set-up call. The cache takes no lock and QPixmap belongs to the GUI thread,
 * so draw symbols from there.
 */
#include "app/platform/symbol_icons.hpp"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QStringList>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/platform/qt_text.hpp"

// Resources of a static library must be registered by name from outside any namespace.
static void registerSymbolResources() {
  // The macro declares the generated initialiser in the scope where it is used; inside a namespace
  // it would refer to a function that doesn't exist and fail to link.
  Q_INIT_RESOURCE(resources);
}

namespace quorvale::app {

namespace {

// The theme's symbolic icons where one means the same thing; our own SVGs (by the symbol's
// name) otherwise. The theme's "go" icons are chevrons, so the arrows are our own.
constexpr std::array table{
    SymbolSource{"arrow.counterclockwise", "edit-undo-symbolic", ""},
    SymbolSource{"arrow.down", "", ":/symbols/arrow.down.svg"},
    SymbolSource{"arrow.left", "", ":/symbols/arrow.left.svg"},
    SymbolSource{"arrow.left.and.right", "", ":/symbols/arrow.left.and.right.svg"},
    SymbolSource{"arrow.left.and.right.righttriangle.left.righttriangle.right",
                 "object-flip-horizontal-symbolic", ""},
    SymbolSource{"arrow.left.and.right.square", "", ":/symbols/arrow.left.and.right.square.svg"},
    SymbolSource{"arrow.right", "", ":/symbols/arrow.right.svg"},
    SymbolSource{"arrow.right.and.line.vertical.and.arrow.left", "",
                 ":/symbols/arrow.right.and.line.vertical.and.arrow.left.svg"},
    SymbolSource{"arrow.triangle.2.circlepath", "view-refresh-symbolic", ""},
    SymbolSource{"arrow.up", "", ":/symbols/arrow.up.svg"},
    SymbolSource{"arrow.up.and.down.righttriangle.up.righttriangle.down",
                 "object-flip-vertical-symbolic", ""},
    SymbolSource{"arrow.up.arrow.down", "", ":/symbols/arrow.up.arrow.down.svg"},
    SymbolSource{"arrow.up.left.and.arrow.down.right", "view-fullscreen-symbolic", ""},
    SymbolSource{"aspectratio", "", ":/symbols/aspectratio.svg"},
    SymbolSource{"backward.end.fill", "media-skip-backward-symbolic", ""},
    SymbolSource{"backward.frame.fill", "media-seek-backward-symbolic", ""},
    SymbolSource{"bell", "preferences-system-notifications-symbolic", ""},
    SymbolSource{"bell.badge", "", ":/symbols/bell.badge.svg"},
    SymbolSource{"camera", "camera-photo-symbolic", ""},
    SymbolSource{"checkmark", "object-select-symbolic", ""},
    SymbolSource{"checkmark.circle", "", ":/symbols/checkmark.circle.svg"},
    SymbolSource{"checkmark.circle.fill", "", ":/symbols/checkmark.circle.fill.svg"},
    SymbolSource{"chevron.down", "pan-down-symbolic", ""},
    SymbolSource{"chevron.right", "pan-end-symbolic", ""},
    SymbolSource{"chevron.up", "pan-up-symbolic", ""},
    SymbolSource{"chevron.up.chevron.down", "", ":/symbols/chevron.up.chevron.down.svg"},
    SymbolSource{"circle", "", ":/symbols/circle.svg"},
    SymbolSource{"dock.rectangle", "", ":/symbols/dock.rectangle.svg"},
    SymbolSource{"exclamationmark.triangle", "", ":/symbols/exclamationmark.triangle.svg"},
    SymbolSource{"exclamationmark.triangle.fill", "dialog-warning-symbolic", ""},
    SymbolSource{"film", "video-x-generic-symbolic", ""},
    SymbolSource{"folder", "folder-symbolic", ""},
    SymbolSource{"folder.badge.gearshape", "", ":/symbols/folder.badge.gearshape.svg"},
    SymbolSource{"forward.end.fill", "media-skip-forward-symbolic", ""},
    SymbolSource{"forward.frame.fill", "media-seek-forward-symbolic", ""},
    SymbolSource{"info.circle", "", ":/symbols/info.circle.svg"},
    SymbolSource{"list.bullet", "view-list-bullet-symbolic", ""},
    SymbolSource{"lock.fill", "changes-prevent-symbolic", ""},
    SymbolSource{"lock.open", "changes-allow-symbolic", ""},
    SymbolSource{"magnifyingglass", "system-search-symbolic", ""},
    SymbolSource{"minus.magnifyingglass", "zoom-out-symbolic", ""},
    SymbolSource{"moon.zzz", "weather-clear-night-symbolic", ""},
    SymbolSource{"music.note", "emblem-music-symbolic", ""},
    SymbolSource{"pause.fill", "media-playback-pause-symbolic", ""},
    SymbolSource{"photo", "image-x-generic-symbolic", ""},
    SymbolSource{"photo.badge.exclamationmark", "", ":/symbols/photo.badge.exclamationmark.svg"},
    SymbolSource{"photo.on.rectangle", "emblem-photos-symbolic", ""},
    SymbolSource{"photo.on.rectangle.angled", "insert-image-symbolic", ""},
    SymbolSource{"play.fill", "media-playback-start-symbolic", ""},
    SymbolSource{"play.rectangle", "", ":/symbols/play.rectangle.svg"},
    SymbolSource{"plus", "list-add-symbolic", ""},
    SymbolSource{"plus.magnifyingglass", "zoom-in-symbolic", ""},
    SymbolSource{"rectangle.dashed", "", ":/symbols/rectangle.dashed.svg"},
    SymbolSource{"rectangle.fill", "", ":/symbols/rectangle.fill.svg"},
    SymbolSource{"rectangle.on.rectangle.angled", "",
                 ":/symbols/rectangle.on.rectangle.angled.svg"},
    SymbolSource{"rectangle.portrait.rotate", "", ":/symbols/rectangle.portrait.rotate.svg"},
    SymbolSource{"repeat", "media-playlist-repeat-symbolic", ""},
    SymbolSource{"rotate.left", "object-rotate-left-symbolic", ""},
    SymbolSource{"rotate.right", "object-rotate-right-symbolic", ""},
    SymbolSource{"signature", "document-edit-symbolic", ""},
    SymbolSource{"speaker.slash", "audio-volume-muted-symbolic", ""},
    SymbolSource{"speaker.slash.fill", "audio-volume-muted-symbolic", ""},
    SymbolSource{"speaker.wave.2", "audio-volume-medium-symbolic", ""},
    SymbolSource{"speaker.wave.2.fill", "audio-volume-medium-symbolic", ""},
    SymbolSource{"speedometer", "", ":/symbols/speedometer.svg"},
    SymbolSource{"square.and.arrow.down", "document-save-symbolic", ""},
    SymbolSource{"square.and.arrow.up", "document-send-symbolic", ""},
    SymbolSource{"square.grid.2x2", "view-grid-symbolic", ""},
    SymbolSource{"square.on.square", "edit-copy-symbolic", ""},
    SymbolSource{"squareshape.dashed.squareshape", "",
                 ":/symbols/squareshape.dashed.squareshape.svg"},
    SymbolSource{"sun.horizon", "daytime-sunrise-symbolic", ""},
    SymbolSource{"textformat.size", "preferences-desktop-font-symbolic", ""},
    SymbolSource{"timer", "", ":/symbols/timer.svg"},
    SymbolSource{"trash", "user-trash-symbolic", ""},
    SymbolSource{"waveform", "", ":/symbols/waveform.svg"},
    SymbolSource{"xmark", "window-close-symbolic", ""},
    SymbolSource{"xmark.circle", "", ":/symbols/xmark.circle.svg"},
    SymbolSource{"xmark.circle.fill", "edit-clear-symbolic", ""},
};

// symbolSource() searches by halves, so a row out of order could go unfound; this stops the build
// instead. The order is by character with a prefix first: "arrow.left" comes before
// "arrow.left.and.right". Two rows with the same name would pass, and the lookup would find the
// first.
static_assert(std::ranges::is_sorted(table, {}, &SymbolSource::symbol));

// The untinted symbol at `side` device pixels: its alpha is all that is used.
QImage renderShape(const SymbolSource& source, int side) {
  // Premultiplied alpha is what QPainter composes fastest, and the tinting in symbolPixmap()
  // paints on this same image.
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, which would show wherever the symbol draws nothing.
  image.fill(Qt::transparent);
  // Each row names either a resource or a theme icon; if one ever named both, the resource would
  // win.
  if (!source.resource.empty()) {
    QSvgRenderer renderer(qtext(source.resource));
    QPainter painter(&image);
    // The explicit bounds scale the drawing to the whole square, whatever default size the SVG
    // declares.
    renderer.render(&painter, QRectF(0, 0, side, side));
  } else {
    const QIcon icon = QIcon::fromTheme(qtext(source.themeIcon));
    // QIcon may return a smaller pixmap than the size asked for, so it is drawn stretched to the
    // full square below, with smoothing to soften the enlarged edges.
    const QPixmap pixmap = icon.pixmap(QSize(side, side));
    // No theme in reach has the icon. The null image tells symbolPixmap() to give up without
    // caching anything.
    if (pixmap.isNull()) return {};
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(0, 0, side, side), pixmap);
  }
  return image;
}

}  // namespace

// The table is a compile-time constant, so the span and the texts it leads to stay valid for the
// whole run.
std::span<const SymbolSource> symbolTable() {
  return table;
}

std::optional<SymbolSource> symbolSource(std::string_view symbol) {
  // Gives the first row not less than the name, which need not be a match: "arrow.r" lands on
  // "arrow.right", and a name after the last row gives end(). Hence both tests on the next line.
  const auto it = std::ranges::lower_bound(table, symbol, {}, &SymbolSource::symbol);
  if (it == table.end() || it->symbol != symbol) return std::nullopt;
  return *it;
}

void installSymbolIconTheme() {
  // A local static is initialised once, even with several threads calling, so later calls cost
  // next to nothing. It also means the search paths and theme name are read at the first call and
  // not looked at again here.
  static const bool installed = [] {
    registerSymbolResources();
    // Some platforms (offscreen among them) search only Qt's resources for themes: add the
    // system's icon folders, keeping whatever the platform already names.
    QStringList paths = QIcon::themeSearchPaths();
    // Folders are appended, so those the platform names are searched first; the test keeps one
    // from being listed twice.
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory))
      if (!paths.contains(folder)) paths << folder;
    QIcon::setThemeSearchPaths(paths);
    // Without a desktop theme Qt consults no fallback at all; the freedesktop base theme
    // lets it reach Adwaita.
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
    // The fallback is asked when the current theme lacks an icon, so a desktop theme's own drawing
    // comes first.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // The value carries no meaning: the static needs something to be initialised with.
    return true;
  }();
  (void)installed;
}

QPixmap symbolPixmap(std::string_view symbol, double points, QColor tint, qreal devicePixelRatio) {
  installSymbolIconTheme();
  const auto source = symbolSource(symbol);
  // Written as !(points > 0) so that NaN is refused along with zero and negative sizes; infinity
  // needs its own test, since lround() can't turn it into a number.
  if (!source || !(points > 0) || !std::isfinite(points)) return {};
  // A ratio of zero, below zero or NaN counts as 1.
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  // 12 points at ratio 2 make 24 pixels. 0.3 points at ratio 1 would round to 0, and an image
  // without pixels is null, so the side is at least 1.
  const int side = std::max(1, static_cast<int>(std::lround(points * ratio)));

  static QHash<QString, QPixmap> cache;
  // "plus" at 12 points, ratio 2, in opaque (245, 165, 36) gives "plus|24|fff5a524|2". The ratio
  // is needed beside the side: 12 points at 2 and 24 points at 1 are both 24 pixels, but the
  // pixmaps report different sizes in points.
  const QString key = QStringLiteral("%1|%2|%3|%4")
                          .arg(qtext(symbol))
                          .arg(side)
                          .arg(tint.rgba(), 8, 16, QLatin1Char('0'))
                          .arg(ratio);
  if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;

  QImage image = renderShape(*source, side);
  // A failure isn't cached, so the next call looks the icon up again.
  if (image.isNull()) return {};
  {
    // The inner block ends the painter before the image is moved from; a painter must not outlive
    // its device.
    QPainter painter(&image);
    // SourceIn replaces the colour and multiplies the tint's alpha by the alpha already there: a
    // tint of alpha 128 gives 128 on a solid pixel and 0 on an empty one. The icon's own colours
    // are lost.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
  }
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  // Makes 24 pixels at ratio 2 count as 12 points when drawn or laid out.
  pixmap.setDevicePixelRatio(ratio);
  cache.insert(key, pixmap);
  return pixmap;
}

// Uses the same size rules as symbolPixmap() but keeps the SVG's colours and caches nothing, so
// each call with a usable size renders anew.
QPixmap applicationIconPixmap(double points, qreal devicePixelRatio) {
  installSymbolIconTheme();
  if (!(points > 0) || !std::isfinite(points)) return {};
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  const int side = std::max(1, static_cast<int>(std::lround(points * ratio)));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // As with the tint, the block finishes painting before the image is moved into the pixmap.
    QSvgRenderer renderer(QStringLiteral(":/icons/application.svg"));
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
  }
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

}  // namespace quorvale::app
