#pragma once

// The offer over the monitor to give the sequence the photos' shape: a glyph comparing the two
// shapes, the question and why it is asked, a Match button and a close button that keeps the
// current shape. It slides in from the top edge while fading in and leaves the same way.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "core/editor/aspect_match_suggestion.hpp"

class QGraphicsOpacityEffect;
class QLabel;
class QParallelAnimationGroup;
class QPropertyAnimation;

namespace quorvale::app {

class BarButton;
class IconButton;
class Workspace;

// The photo's shape drawn inside the canvas's shape, 34 × 26 points.
class ShapeGlyph : public QWidget {
  Q_OBJECT

 public:
  static constexpr double glyphWidth = 34;
  static constexpr double glyphHeight = 26;

  explicit ShapeGlyph(QWidget* parent = nullptr);
  void setShapes(PixelSize image, PixelSize canvas);

  // The canvas outline and the photo's fill, centred in the glyph; an empty rectangle on an axis
  // whose side comes out below zero, and never a NaN.
  static std::pair<QRectF, QRectF> shapes(PixelSize image, PixelSize canvas);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PixelSize image_;
  PixelSize canvas_;
};

class MatchBanner : public QWidget {
  Q_OBJECT

 public:
  static constexpr double outerMargin = 12;
  static constexpr int animationMilliseconds = 200;

  MatchBanner(Workspace* workspace, const AspectMatchSuggestion& suggestion,
              QWidget* parent = nullptr);

  const AspectMatchSuggestion& suggestion() const { return suggestion_; }
  void setSuggestion(const AspectMatchSuggestion& suggestion);

  // Takes the offer as it stands in the editor at this moment; nothing when it was withdrawn.
  void match();
  // Keeps the current shape.
  void close();

  // The banner's width for an area `available` points wide, outer margins included.
  int widthFor(int available) const;
  // Slides in to `target` (its top-left corner in the parent) or out above the top edge, fading.
  void slideIn(QPoint target);
  void slideOut();
  bool isLeaving() const { return leaving_; }

  QWidget* frame() const { return frame_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* explanationLabel() const { return explanation_; }
  BarButton* matchButton() const { return matchButton_; }
  IconButton* closeButton() const { return closeButton_; }
  ShapeGlyph* glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 signals:
  // The slide out has ended; the owner may delete the banner.
  void left();

 private:
  void refresh();
  void restyle();
  void animate(QPoint from, QPoint to, double fromOpacity, double toOpacity);

  QPointer<Workspace> workspace_;
  AspectMatchSuggestion suggestion_;
  QWidget* frame_;
  ShapeGlyph* glyph_;
  QLabel* title_;
  QLabel* explanation_;
  BarButton* matchButton_;
  IconButton* closeButton_;
  QGraphicsOpacityEffect* opacity_;
  QImage shadow_;
  QSize shadowSize_;
  QParallelAnimationGroup* animation_ = nullptr;
  bool leaving_ = false;
};

}  // namespace quorvale::app
