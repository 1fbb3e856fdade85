/*
 * Paints one tinted symbol in a fixed-size widget. The stored size stays unscaled and is scaled
 * afresh for each measure and paint, so a new text scale needs only the layout and repaint that
 * followTextScale asks for.
 */
#include "app/kit/symbol_view.hpp"

#include <QPainter>
#include <cmath>

#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"

namespace quorvale::app {

SymbolView::SymbolView(std::string symbol, double points, QColor colour, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), points_(points), colour_(colour) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Clicks reach the widget underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  followTextScale(this);
}

void SymbolView::setSymbol(std::string symbol) {
  if (symbol == symbol_) return;
  symbol_ = std::move(symbol);
  update();
}

void SymbolView::setColour(QColor colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

double SymbolView::side() const {
  return currentSizes().font(points_);
}

QSize SymbolView::sizeHint() const {
  // Rounded up so the widget is not smaller than the symbol.
  const int s = static_cast<int>(std::ceil(side()));
  return {s, s};
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintSymbol(painter, this, symbol_, QRectF(rect()), side(), colour_);
}

}  // namespace quorvale::app
