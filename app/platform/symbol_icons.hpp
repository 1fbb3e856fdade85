#pragma once

// The symbols the interface names, drawn from the freedesktop icon theme (Adwaita as the
// fallback theme) or, where the theme has no fitting icon, from small SVGs of our own. Every
// symbol is drawn tinted in one colour.

#include <QColor>
#include <QPixmap>
#include <optional>
#include <span>
#include <string_view>

namespace quorvale::app {

struct SymbolSource {
  std::string_view symbol;     // the name the views use ("plus")
  std::string_view themeIcon;  // a freedesktop icon name, or empty
  std::string_view resource;   // a Qt resource path of our own SVG, or empty
};

// Every symbol, one row each, sorted by name.
std::span<const SymbolSource> symbolTable();
std::optional<SymbolSource> symbolSource(std::string_view symbol);

// Makes the icon theme and our resources reachable; idempotent.
void installSymbolIconTheme();

// The symbol filling a `points` × `points` square, every opaque pixel in `tint` (its alpha
// scales the symbol's own), at the given device pixel ratio. Cached per name, size, colour and
// ratio. A null pixmap for a name the table lacks.
QPixmap symbolPixmap(std::string_view symbol, double points, QColor tint, qreal devicePixelRatio);

// The application's own icon filling a `points` × `points` square, in its colours, at the
// given device pixel ratio.
QPixmap applicationIconPixmap(double points, qreal devicePixelRatio);

}  // namespace quorvale::app
