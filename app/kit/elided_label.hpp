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
  // `prefix` and `text` as one text, of which only `text` is cut: the prefix names what the
  // rest is ("Now in " a folder) and stays whole.
  void setFullText(const QString& prefix, const QString& text);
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
  qsizetype kept_ = 0;  // the length of the prefix never cut
};

}  // namespace quorvale::app
