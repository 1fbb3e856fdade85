/*
 * Keeps the fonts that controls paint with in one map that fills on demand, so a repeated request
 * gets the same QFont back. Resolution comes from the widget, else the primary screen, else 96.
 * The application font is built afresh on each call, so it follows the current text scale.
 */
#include "app/kit/kit_fonts.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <map>
#include <tuple>

#include "app/kit/text_scale.hpp"

namespace quorvale::app::KitFonts {

namespace {

using Key = std::tuple<int, int, bool, int, int>;  // half points, weight, italic, face, dpi

double dpiOf(const QWidget* widget) {
  if (widget) return widget->logicalDpiY();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchY() : 96.0;
}

}  // namespace

const QFont& font(const QWidget* widget, double points, FontWeight weight, bool italic,
                  FontFace face) {
  static std::map<Key, QFont> cache;
  const double dpi = dpiOf(widget);
  // Rounded integers keep float noise from splitting entries: 11.5 points gives 23, 96 dpi gives
  // 1536.
  const Key key{static_cast<int>(points * 2.0 + 0.5), static_cast<int>(weight), italic,
                static_cast<int>(face), static_cast<int>(dpi * 16.0 + 0.5)};
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, makeFont(face, points, weight, italic, dpi)).first;
  return it->second;
}

QFont applicationFont() {
  return makeFont(FontFace::interface, currentSizes().font(bodyPoints), FontWeight::regular, false,
                  dpiOf(nullptr));
}

}  // namespace quorvale::app::KitFonts
