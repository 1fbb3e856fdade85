#pragma once

// A symbol standing on its own in a layout: a square of its (scaled) font size, tinted.

#include <QColor>
#include <QWidget>
#include <string>

namespace quorvale::app {

class SymbolView : public QWidget {
  Q_OBJECT

 public:
  // `points` is the size at the small text size; the view scales it.
  SymbolView(std::string symbol, double points, QColor colour, QWidget* parent = nullptr);

  void setSymbol(std::string symbol);
  void setColour(QColor colour);
  const std::string& symbol() const { return symbol_; }
  QColor colour() const { return colour_; }
  // The side at the current text size.
  double side() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  double points_;
  QColor colour_;
};

}  // namespace quorvale::app
