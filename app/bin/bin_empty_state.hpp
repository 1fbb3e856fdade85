#pragma once

// A centred symbol, title, message and one button: what the bin shows when it has no photos or
// when the search hides them all. The title and message are plain text.

#include <QWidget>
#include <string>

class QLabel;

namespace quorvale::app {

class BarButton;

class BinEmptyState : public QWidget {
  Q_OBJECT

 public:
  BinEmptyState(std::string symbol, const QString& title, const QString& buttonTitle,
                QWidget* parent = nullptr);
  void setMessage(const QString& message);
  QString title() const;
  QString message() const;
  BarButton* button() const { return button_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refreshFonts();
  std::string symbol_;
  QWidget* glyph_;
  QLabel* title_;
  QLabel* message_;
  BarButton* button_;
};

}  // namespace quorvale::app
