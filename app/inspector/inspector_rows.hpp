#pragma once

// Row pieces several inspector tabs build alike: a toggle with its caption, a caption in the
// tertiary ink, and a slider whose drag is one undo step and whose typed value is another.

#include <QLabel>
#include <QString>
#include <functional>

class QWidget;

namespace quorvale::app {

class IconToggle;
class SliderField;
class Workspace;

// One line of text cut to the label's width (in the middle or at the end) whenever the width
// or the text changes; the whole text stays readable as its tooltip.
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

// A caption at the row caption size (10.5 points at the small text size), tertiary ink.
QLabel* rowCaption(const QString& text);

// `toggle` and its caption side by side, 8 points apart.
QWidget* toggleWithCaption(IconToggle* toggle, QLabel* caption);

// A drag opens a transaction under `name` and closes it at its end, so the drag is one step;
// every move and a typed value go through `apply`.
void wireSliderSteps(SliderField* slider, Workspace& workspace, const QString& name,
                     std::function<void(double)> apply);

}  // namespace quorvale::app
