#pragma once

#include <QLabel>
#include <QString>

namespace quorvale::app {

// One line of text cut to the label's width (at the start, in the middle or at the end)
// whenever the width or the text changes; the whole text stays readable as its tooltip.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);
  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }
  // As wide as the whole text, and willing to shrink to nothing.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  Qt::TextElideMode mode_;
  QString full_;
};

}  // namespace quorvale::app
