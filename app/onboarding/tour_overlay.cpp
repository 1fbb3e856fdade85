#include "app/onboarding/tour_overlay.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/keys/key_router.hpp"
#include "app/kit/accessibility.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/onboarding/welcome_art.hpp"
#include "app/onboarding/welcome_controls.hpp"
#include "app/platform/qt_text.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

Rect toRect(const QRectF& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}
QRectF toQRect(const Rect& r) {
  return {r.x, r.y, r.width, r.height};
}

// The open triangle joining the card to the spotlight.
QPainterPath arrowPath(CalloutEdge edge, const QRectF& r) {
  QPainterPath path;
  switch (edge) {
    case CalloutEdge::top:
      path.moveTo(r.left(), r.top());
      path.lineTo(r.center().x(), r.bottom());
      path.lineTo(r.right(), r.top());
      break;
    case CalloutEdge::bottom:
      path.moveTo(r.left(), r.bottom());
      path.lineTo(r.center().x(), r.top());
      path.lineTo(r.right(), r.bottom());
      break;
    case CalloutEdge::leading:
      path.moveTo(r.left(), r.top());
      path.lineTo(r.right(), r.center().y());
      path.lineTo(r.left(), r.bottom());
      break;
    case CalloutEdge::trailing:
      path.moveTo(r.right(), r.top());
      path.lineTo(r.left(), r.center().y());
      path.lineTo(r.right(), r.bottom());
      break;
    case CalloutEdge::inside:
      break;
  }
  return path;
}

QRectF arrowFrame(CalloutEdge edge, QPointF anchor) {
  switch (edge) {
    case CalloutEdge::top:
      return {anchor.x() - 9, anchor.y(), 18, 9};
    case CalloutEdge::bottom:
      return {anchor.x() - 9, anchor.y() - 9, 18, 9};
    case CalloutEdge::leading:
      return {anchor.x(), anchor.y() - 9, 9, 18};
    case CalloutEdge::trailing:
      return {anchor.x() - 9, anchor.y() - 9, 9, 18};
    case CalloutEdge::inside:
      return {};
  }
  return {};
}

// Ring, glow and arrow, painted over the dimming by a layer that takes no mouse events.
class TourDecoration : public QWidget {
 public:
  TourDecoration(const TourOverlay& overlay, QWidget* parent) : QWidget(parent), overlay_(overlay) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(overlay_.opacity());
    const QRectF spot = overlay_.shownRing();
    if (!spot.isEmpty()) {
      for (int i = 8; i >= 1; i -= 2) {  // the glow: widening, fading strokes
        painter.setPen(QPen(Theme::withOpacity(Theme::accent, 0.45 * (1.0 - i / 9.0) / 3), i));
        painter.drawPath(roundedPath(spot, TourOverlay::holeRadius));
      }
      painter.setPen(QPen(Theme::accent, 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(roundedPath(spot.adjusted(1, 1, -1, -1), TourOverlay::holeRadius - 1));
    }
    const auto& placement = overlay_.placement();
    if (const auto anchor = overlay_.shownArrowAnchor()) {
      const QRectF frame = arrowFrame(placement.edge, *anchor);
      const QPainterPath path = arrowPath(placement.edge, frame);
      painter.setPen(Qt::NoPen);
      painter.setBrush(Theme::raised);
      painter.drawPath(path);
      painter.setPen(QPen(Theme::withOpacity(Theme::accent, 0.55), 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(path);
    }
  }

 private:
  const TourOverlay& overlay_;
};

// The layer as it last looked, fading away over the window after the tour ended. The tour's
// own widgets are gone at once, so nothing of it takes a click or a key while this fades.
class FadingPicture : public QWidget {
 public:
  FadingPicture(QImage picture, double opacity, QWidget* parent)
      : QWidget(parent), picture_(std::move(picture)), opacity_(opacity) {
    setObjectName(QStringLiteral("tourOverlay.fadingOut"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(TourOverlay::fadeMilliseconds);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(opacity_);
    fade->setEndValue(0.0);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      opacity_ = value.toDouble();
      update();
    });
    connect(fade, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    setGeometry(parent->rect());
    show();
    raise();
    fade->start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawImage(QRectF(rect()), picture_);
  }

 private:
  QImage picture_;
  double opacity_;
};

QPointF lerp(QPointF a, QPointF b, double t) {
  return a + (b - a) * t;
}

}  // namespace

// --- Callout --------------------------------------------------------------------------------

TourCallout::TourCallout(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("tour.callout"));
  markTourCard(this);
  followTextScale(this, [this] { rebuild(); });
  rebuild();
}

void TourCallout::takeFocus() {
  if (body_ == nullptr) return;
  if (auto* forward = body_->findChild<QWidget*>(QStringLiteral("tour.next")))
    forward->setFocus(Qt::OtherFocusReason);
}

bool TourCallout::focusNextPrevChild(bool next) {
  // A card going away lets the focus go on through the window, as any widget does.
  if (isHidden()) return QWidget::focusNextPrevChild(next);
  // Tab goes round the card's buttons: the focus stays in the card while the tour shows.
  std::vector<QWidget*> stops;
  if (body_ != nullptr)
    for (QWidget* w : body_->findChildren<QWidget*>())
      if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled())
        stops.push_back(w);
  if (stops.empty()) return QWidget::focusNextPrevChild(next);
  // In the card's reading order: top to bottom, then left to right.
  std::stable_sort(stops.begin(), stops.end(), [this](QWidget* a, QWidget* b) {
    const QPoint pa = a->mapTo(this, QPoint(0, 0)), pb = b->mapTo(this, QPoint(0, 0));
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  const auto at = std::find(stops.begin(), stops.end(), focusWidget());
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  std::ptrdiff_t index = at == stops.end()
                             ? (next ? 0 : count - 1)
                             : ((at - stops.begin()) + (next ? 1 : count - 1)) % count;
  stops[static_cast<std::size_t>(index)]->setFocus(next ? Qt::TabFocusReason
                                                        : Qt::BacktabFocusReason);
  return true;
}

QString TourCallout::counterText(TourStep step) {
  return QStringLiteral("Tour \u00B7 %1 of %2")
      .arg(number(step))
      .arg(allTourSteps.size())
      .toUpper();
}

QString TourCallout::accessibleLabel(TourStep step) {
  return QStringLiteral("Tour, step %1 of %2: %3")
      .arg(number(step))
      .arg(allTourSteps.size())
      .arg(qtext(title(step)));
}

int TourCallout::cardWidth() {
  return currentSizes().length(304);
}

void TourCallout::setStep(TourStep step) {
  if (step_ == step) return;
  step_ = step;
  rebuild();
}

QSize TourCallout::sizeHint() const {
  const int width = cardWidth();
  return {width, height()};
}

void TourCallout::rebuild() {
  delete layout();
  QWidget* const old = body_;
  // The button the keys were on: its like on the new card takes them.
  QString focused;
  if (QWidget* had = focusWidget(); old != nullptr && had != nullptr && old->isAncestorOf(had))
    focused = had->objectName();
  body_ = new QWidget(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(body_);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  // Each step's card is a group of its own, named by the step and described by its text, so a
  // reader hears the step where the focus lands in it.
  setKitAccessibleRole(body_, KitRole::group);
  body_->setObjectName(QStringLiteral("tour.card"));
  body_->setAccessibleName(accessibleLabel(step_));
  body_->setAccessibleDescription(qtext(quorvale::text(step_)));

  auto* header = new QHBoxLayout;
  QLabel* counter = styledLabel(
      counterText(step_),
      {.points = 10.5, .colour = Theme::accent, .weight = FontWeight::semibold, .tracking = 0.4},
      body_);
  counter->setObjectName(QStringLiteral("tour.counter"));
  header->addWidget(counter);
  header->addStretch(1);
  auto* skip = new WelcomeButton(body_);
  skip->setObjectName(QStringLiteral("tour.skip"));
  {
    auto* skipLayout = new QHBoxLayout(skip);
    skipLayout->setContentsMargins(0, 0, 0, 0);
    auto* skipLabel = styledLabel(
        QStringLiteral("Skip Tour"),
        {.points = 11, .colour = Theme::textTertiary, .weight = FontWeight::medium}, skip);
    skipLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    skipLayout->addWidget(skipLabel);
  }
  skip->setAccessibleName(QStringLiteral("Skip Tour"));
  skip->setToolTip(QStringLiteral("End the tour (Esc). Help \u25B8 Take the Tour replays it."));
  skip->action = [this] { endTour(); };
  setTourButtonAction(skip, TourKeyAction::end);
  header->addWidget(skip);
  column->addLayout(header);
  column->addSpacing(8);
  QLabel* heading = styledLabel(
      qtext(title(step_)),
      {.points = 15, .colour = Theme::textPrimary, .weight = FontWeight::semibold}, body_);
  heading->setObjectName(QStringLiteral("tour.title"));
  column->addWidget(heading);
  column->addSpacing(5);
  QLabel* text = styledLabel(qtext(quorvale::text(step_)),
                             {.points = 12, .colour = Theme::textSecondary, .wrap = true}, body_);
  text->setObjectName(QStringLiteral("tour.text"));
  text->setFixedWidth(cardWidth() - 32);
  column->addWidget(text);
  column->addSpacing(14);

  auto* controls = new QHBoxLayout;
  controls->setSpacing(8);
  auto* dots = new QWidget(body_);
  dots->setFixedSize(5 * 6 + 4 * 5, 6);
  dots->setObjectName(QStringLiteral("tour.dots"));
  const int current = rawValue(step_);
  struct Dots : QObject {
    int current;
    Dots(int c, QObject* parent) : QObject(parent), current(c) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::Paint) return false;
      QPainter painter(static_cast<QWidget*>(watched));
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      for (int i = 0; i < 5; ++i) {
        painter.setBrush(i == current  ? Theme::accent
                         : i < current ? Theme::textSecondary
                                       : Theme::separator);
        painter.drawEllipse(QRectF(i * 11, 0, 6, 6));
      }
      return true;
    }
  };
  dots->installEventFilter(new Dots(current, dots));
  controls->addWidget(dots);
  controls->addStretch(1);
  if (previous(step_)) {
    auto* backButton = new BarButton(QStringLiteral("Back"), false, body_);
    backButton->setObjectName(QStringLiteral("tour.back"));
    backButton->setToolTip(QStringLiteral("Previous tip (\u2190)"));
    // Return presses the focused button of the card.
    backButton->setAutoDefault(true);
    backButton->setAccessibleDescription(qtext(quorvale::text(step_)));
    connect(backButton, &QPushButton::clicked, this, &TourCallout::back);
    setTourButtonAction(backButton, TourKeyAction::back);
    controls->addWidget(backButton);
  }
  auto* forward =
      new BarButton(isLast(step_) ? QStringLiteral("Done") : QStringLiteral("Next"), true, body_);
  forward->setObjectName(QStringLiteral("tour.next"));
  forward->setAutoDefault(true);
  forward->setAccessibleDescription(qtext(quorvale::text(step_)));
  forward->setToolTip(isLast(step_) ? QStringLiteral("Finish the tour (Return)")
                                    : QStringLiteral("Next tip (\u2192 or Return)"));
  connect(forward, &QPushButton::clicked, this, &TourCallout::next);
  setTourButtonAction(forward, TourKeyAction::next);
  controls->addWidget(forward);
  column->addLayout(controls);

  body_->show();
  if (!focused.isEmpty()) {
    auto* same = body_->findChild<QWidget*>(focused);
    auto* target = same != nullptr ? same : body_->findChild<QWidget*>(QStringLiteral("tour.next"));
    target->setFocus(Qt::TabFocusReason);
  }
  if (old != nullptr) {
    // Out of the tree once the focus has moved to the new card, so it never passes through
    // the window on the way; deleted later, since a click inside it may have asked.
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  setFixedWidth(cardWidth());
  column->activate();
  const int height = column->hasHeightForWidth() ? column->heightForWidth(cardWidth())
                                                 : column->sizeHint().height();
  setFixedHeight(std::max(height, column->sizeHint().height()));
  updateGeometry();
}

void TourCallout::back() {
  WelcomeFlow::of(workspace_).previousTourStep();
}

void TourCallout::next() {
  WelcomeFlow::of(workspace_).nextTourStep();
}

void TourCallout::endTour() {
  WelcomeFlow::of(workspace_).endTour();
}

void TourCallout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setBrush(Theme::raised);
  painter.setPen(QPen(Theme::withOpacity(Theme::accent, 0.55), 1));
  painter.drawPath(roundedPath(card, 12));
}

// --- Overlay --------------------------------------------------------------------------------

TourOverlay::TourOverlay(Workspace& workspace, const TourTargets& targets, QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      targets_(targets),
      decoration_(new TourDecoration(*this, parent)),
      callout_(new TourCallout(workspace, parent)),
      calloutSize_(currentSizes().length(304), 170),
      calloutOpacity_(new QGraphicsOpacityEffect) {
  setObjectName(QStringLiteral("tourOverlay"));
  setAttribute(Qt::WA_NoSystemBackground);
  // The card fades with the layer; the effect is off the rest of the time, so the card paints
  // straight to the window.
  calloutOpacity_->setEnabled(false);
  callout_->setGraphicsEffect(calloutOpacity_);

  glide_.setDuration(stepGlideMilliseconds);
  glide_.setEasingCurve(QEasingCurve::InOutCubic);
  glide_.setStartValue(0.0);
  glide_.setEndValue(1.0);
  connect(&glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    glideProgress_ = value.toDouble();
    applyGlide();
  });
  fade_.setDuration(fadeMilliseconds);
  fade_.setEasingCurve(QEasingCurve::OutCubic);
  fade_.setStartValue(0.0);
  fade_.setEndValue(1.0);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    opacity_ = value.toDouble();
    calloutOpacity_->setOpacity(opacity_);
    calloutOpacity_->setEnabled(opacity_ < 1);
    update();
    decoration_->update();
  });

  parent->installEventFilter(this);
  connect(&workspace_.editor(), &EditorState::tourChanged, this, &TourOverlay::tourChanged);
  // A tour already running when the window is made shows at once, without fading in.
  const auto step = workspace_.editor().tour();
  setVisible(step.has_value());
  decoration_->setVisible(step.has_value());
  callout_->setVisible(step.has_value());
  if (step) {
    shownStep_ = step;
    callout_->setStep(*step);
    relayout();
  }
}

void TourOverlay::tourChanged() {
  const auto step = workspace_.editor().tour();
  if (!step) {
    fadeOut();
    calloutSize_ =
        QSizeF(currentSizes().length(304), 170);  // the next tour starts from the estimate
    return;
  }
  if (!shownStep_) {
    // A new tour: the previous one's picture, if still fading, gives way to it.
    for (auto* picture : parentWidget()->findChildren<QWidget*>(
             QStringLiteral("tourOverlay.fadingOut"), Qt::FindDirectChildrenOnly))
      delete picture;
    glide_.stop();
    glideProgress_ = 1;
    opacity_ = 0;
    calloutOpacity_->setOpacity(0);
    calloutOpacity_->setEnabled(true);
    show();
    decoration_->show();
    callout_->show();
    fade_.stop();
    fade_.start();
  } else if (*shownStep_ != *step) {
    glideFrom_ = {shownRing(), QPointF(callout_->pos())};
    glide_.stop();
    glideProgress_ = 0;
    glide_.start();
  }
  shownStep_ = step;
  callout_->setStep(*step);
  relayout();
  // While the tour shows, the keys are on its card.
  // The window's own focus, also while another window (the welcome sheet) is in front.
  if (QWidget* had = window()->focusWidget(); had == nullptr || !callout_->isAncestorOf(had)) {
    returnFocus_ = had;
    callout_->takeFocus();
  }
}

void TourOverlay::fadeOut() {
  if (!shownStep_) return;
  shownStep_.reset();
  glide_.stop();
  fade_.stop();
  glideProgress_ = 1;
  QWidget* host = parentWidget();
  if (host && isVisible() && !host->size().isEmpty()) {
    // The three layers as they look now, composed into one picture that fades alone.
    const qreal ratio = host->devicePixelRatioF();
    QImage picture(host->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // Drawn whole; a layer still fading in fades out from where it had got to.
    const double reached = opacity_;
    opacity_ = 1;
    calloutOpacity_->setEnabled(false);
    for (QWidget* layer :
         {static_cast<QWidget*>(this), decoration_, static_cast<QWidget*>(callout_)})
      layer->render(&picture, layer->pos(), QRegion(), QWidget::DrawChildren);
    new FadingPicture(std::move(picture), reached, host);
  }
  // The keys go back where they were before the tour, if that is still there.
  if (QWidget* back = returnFocus_.data();
      back != nullptr && back->isVisible() && back->isEnabled() && back->window() == window())
    back->setFocus(Qt::OtherFocusReason);
  returnFocus_ = nullptr;
  hide();
  decoration_->hide();
  callout_->hide();
  opacity_ = 1;
  calloutOpacity_->setEnabled(false);
}

QPointF TourOverlay::finalCalloutOrigin() const {
  return {placement_.frame.x, placement_.frame.y};
}

QRectF TourOverlay::shownRing() const {
  if (glideProgress_ >= 1) return spotlight_;
  const QRectF& a = glideFrom_.ring;
  const QRectF& b = spotlight_;
  // An empty end has no place of its own to glide from or to: the ring grows from, or shrinks
  // into, the other end's centre.
  const QRectF from = a.isEmpty() ? QRectF(b.center(), QSizeF(0, 0)) : a;
  const QRectF to = b.isEmpty() ? QRectF(a.center(), QSizeF(0, 0)) : b;
  const double t = glideProgress_;
  return {lerp(from.topLeft(), to.topLeft(), t),
          QSizeF(from.width() + (to.width() - from.width()) * t,
                 from.height() + (to.height() - from.height()) * t)};
}

std::optional<QPointF> TourOverlay::shownArrowAnchor() const {
  if (!placement_.arrowAnchor) return std::nullopt;
  const QPointF end(placement_.arrowAnchor->x, placement_.arrowAnchor->y);
  if (glideProgress_ >= 1) return end;
  // The arrow takes the new edge's shape at once, so it rides along with the card at the new
  // edge's place on it rather than drifting across the card between the two edges.
  return end +
         (lerp(glideFrom_.callout, finalCalloutOrigin(), glideProgress_) - finalCalloutOrigin());
}

void TourOverlay::applyGlide() {
  const QPointF origin = glideProgress_ >= 1
                             ? finalCalloutOrigin()
                             : lerp(glideFrom_.callout, finalCalloutOrigin(), glideProgress_);
  callout_->move(origin.toPoint());
  decoration_->update();
}

bool TourOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() &&
      (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
    relayout();
  return QWidget::eventFilter(watched, event);
}

void TourOverlay::relayout() {
  QWidget* host = parentWidget();
  const auto step = workspace_.editor().tour();
  if (!host || !step) return;
  const QRectF container(0, 0, host->width(), host->height());
  setGeometry(host->rect());
  decoration_->setGeometry(host->rect());
  target_ = QRectF();
  if (QWidget* widget = targets_.get(*step);
      widget && widget->isVisible() && host->isAncestorOf(widget))
    target_ = QRectF(QRectF(widget->mapTo(host, QPoint(0, 0)), QSizeF(widget->size())));
  spotlight_ =
      toQRect(TourGeometry::spotlight(toRect(target_), toRect(container), spotlightOutset));
  const QSize measured = callout_->size();
  if (measured.isValid() && measured.height() > 1) calloutSize_ = QSizeF(measured);
  placement_ =
      TourGeometry::placeCallout({calloutSize_.width(), calloutSize_.height()}, toRect(spotlight_),
                                 toRect(container), calloutEdges(*step), calloutGap, calloutMargin);
  const QRectF callout(placement_.frame.x, placement_.frame.y, calloutSize_.width(),
                       calloutSize_.height());
  // A glide under way heads for the new place; anything else moves there at once.
  applyGlide();

  // The hole belongs to the window beneath: clicks there reach the panel.
  QRegion mask(host->rect());
  if (!spotlight_.isEmpty())
    mask -= QRegion(roundedPath(spotlight_, holeRadius).toFillPolygon().toPolygon());
  setMask(mask);

  const TourLayoutRecord::Entry entry{*step,      container, target_,
                                      spotlight_, callout,   placement_.edge};
  auto& record = WelcomeFlow::of(workspace_).tourLayout();
  if (record.latest != entry) record.latest = entry;
  raise();
  decoration_->raise();
  callout_->raise();
  update();
  decoration_->update();
}

void TourOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath dim;
  dim.addRect(rect());
  if (!spotlight_.isEmpty()) dim.addPath(roundedPath(spotlight_, holeRadius));
  dim.setFillRule(Qt::OddEvenFill);
  painter.fillPath(dim, QColor::fromRgbF(0, 0, 0, float(dimOpacity * opacity_)));
}

void TourOverlay::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

}  // namespace quorvale::app
