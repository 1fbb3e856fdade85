#pragma once

// An explanatory line of an inspector: an optional tinted symbol before text that wraps onto as
// many lines as it needs. The text is tertiary when the tint is, secondary otherwise.

#include <QColor>
#include <QWidget>
#include <string>

class QLabel;
class QVBoxLayout;

namespace quorvale::app {

class SymbolView;

class InspectorNote : public QWidget {
  Q_OBJECT

 public:
  InspectorNote(const QString& text, std::string systemImage, QColor tint,
                QWidget* parent = nullptr);

  void setText(const QString& text);
  QLabel* label() const { return label_; }
  SymbolView* symbol() const { return symbol_; }
  QColor textColour() const;

 private:
  void refresh();

  QColor tint_;
  QLabel* label_;
  SymbolView* symbol_ = nullptr;
  QVBoxLayout* symbolColumn_ = nullptr;
};

}  // namespace quorvale::app
