#pragma once

// The guided tour over the real window: a layer over the window's content that dims
// everything but a rounded hole around the part being explained, rings the hole, and puts the
// step's card beside it with an arrow. The parts of the window register themselves as the
// steps' targets; the overlay follows `EditorState.tour` and changes nothing but the step (the
// card's buttons). Clicks in the hole reach the panel beneath; the dimmed area swallows them.
// While the tour shows, the keyboard focus is on its card, Tab goes round the card's buttons,
// and at the end the focus goes back where it was before the tour.

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>
#include <array>
#include <optional>

#include "app/workspace/welcome_flow.hpp"
#include "core/editor/tour_geometry.hpp"
#include "core/editor/tour_step.hpp"

class QGraphicsOpacityEffect;
class QLabel;

namespace quorvale::app {

class Workspace;
class BarButton;

// Which widget stands for each step, for one window.
class TourTargets {
 public:
  void set(TourStep step, QWidget* widget) { targets_[std::size_t(rawValue(step))] = widget; }
  QWidget* get(TourStep step) const { return targets_[std::size_t(rawValue(step))].data(); }

 private:
  std::array<QPointer<QWidget>, 5> targets_;
};

// The step's card.
class TourCallout : public QWidget {
  Q_OBJECT

 public:
  TourCallout(Workspace& workspace, QWidget* parent = nullptr);
  void setStep(TourStep step);
  TourStep step() const { return step_; }
  static QString counterText(TourStep step);
  static QString accessibleLabel(TourStep step);
  static int cardWidth();
  // The width fixed, the height of the content.
  QSize sizeHint() const override;

  // Puts the keyboard focus on the card's forward button (Next or Done).
  void takeFocus();

  // The actions, on the workspace's current step.
  void back();
  void next();
  void endTour();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void rebuild();

  Workspace& workspace_;
  TourStep step_ = TourStep::media;
  QWidget* body_ = nullptr;
};

class TourOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr double spotlightOutset = 6;
  static constexpr double holeRadius = 9;
  static constexpr double calloutGap = 16;
  static constexpr double calloutMargin = 12;
  static constexpr double dimOpacity = 0.62;
  static constexpr int stepGlideMilliseconds = 220;
  static constexpr int fadeMilliseconds = 180;

  // Covers `parent` entirely and follows its size; shown while the workspace's tour runs.
  TourOverlay(Workspace& workspace, const TourTargets& targets, QWidget* parent);

  TourCallout* callout() const { return callout_; }
  QWidget* decoration() const { return decoration_; }
  const QRectF& spotlight() const { return spotlight_; }
  const CalloutPlacement& placement() const { return placement_; }
  // Places everything again from the targets' current geometry.
  void relayout();

  // Where the ring and the arrow are drawn now: the spotlight and the placement's anchor, or a
  // point on the way to them while the stack glides to a new step.
  QRectF shownRing() const;
  std::optional<QPointF> shownArrowAnchor() const;
  // The whole layer's opacity while the tour fades in.
  double opacity() const { return opacity_; }
  // A new step glides the ring, arrow and card over (0 → 1); a tour starting fades the layer in.
  QVariantAnimation& glideAnimation() { return glide_; }
  QVariantAnimation& fadeAnimation() { return fade_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void tourChanged();
  void fadeOut();
  void applyGlide();
  QPointF finalCalloutOrigin() const;

  // Where a glide starts from: what was drawn when the step changed.
  struct Shown {
    QRectF ring;
    QPointF callout;
  };

  Workspace& workspace_;
  const TourTargets& targets_;
  QWidget* decoration_;  // ring, glow and arrow: above the dimming, never takes a click
  TourCallout* callout_;
  QSizeF calloutSize_;
  QRectF target_;
  QRectF spotlight_;
  CalloutPlacement placement_;
  std::optional<TourStep> shownStep_;
  Shown glideFrom_;
  double glideProgress_ = 1;
  double opacity_ = 1;
  QVariantAnimation glide_;
  QVariantAnimation fade_;
  QGraphicsOpacityEffect* calloutOpacity_;
  QPointer<QWidget> returnFocus_;  // where the keys were before the tour
};

}  // namespace quorvale::app
