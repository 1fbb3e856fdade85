/*
 * Draws the guide frames, their labels and a centre cross over the picture. The frames are
 * computed for the picture's size and then shifted to its place in the view; the labels are
 * positioned from those shifted frames, and painting hands its own frames and font metrics on so
 * that neither is worked out twice. Frames are painted first, then the labels, then the cross, so
 * labels cover any line they meet. The setters repaint only when a value differs.
 */
#include "app/panels/safe_area_guides_view.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/kit/kit_fonts.hpp"
#include "app/kit/sizes.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

constexpr double labelPointsBase = 9.5;
constexpr double crossArm = 7;

QColor white(double opacity) {
  return Theme::withOpacity(Qt::white, opacity);
}

}  // namespace

SafeAreaGuidesView::SafeAreaGuidesView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SafeAreaGuidesView"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // The view covers the canvas, so whatever it leaves unpainted has to let the picture show
  // through.
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
}

void SafeAreaGuidesView::setCanvasSize(PixelSize size) {
  if (size == canvasSize_) return;
  canvasSize_ = size;
  update();
}

void SafeAreaGuidesView::setTextScale(double scale) {
  // Any inequality counts, so a NaN pushed twice still redraws.
  if (scale == textScale_) return;
  textScale_ = scale;
  update();
}

QRectF SafeAreaGuidesView::picture() const {
  // The fallback is computed on each call, so it follows the view's size until a picture is set.
  return picture_ ? *picture_ : QRectF(QPointF(0, 0), QSizeF(size()));
}

void SafeAreaGuidesView::setPicture(const QRectF& picture) {
  // An unset picture differs from every rectangle, so the first call is stored even if it equals
  // the whole view; from then on the picture no longer follows the view's size.
  if (picture_ == picture) return;
  picture_ = picture;
  update();
}

std::vector<MonitorGeometry::GuideFrame> SafeAreaGuidesView::guideFrames() const {
  const QRectF area = picture();
  auto frames = MonitorGeometry::guideFrames(area.size(), canvasSize_);
  // The geometry works from a picture at the origin: with the picture at (100, 50), a frame
  // starting at (30, 20) moves to (130, 70).
  for (auto& frame : frames) frame.second.translate(area.topLeft());
  return frames;
}

double SafeAreaGuidesView::labelPoints() const {
  // A NaN, infinite, zero or negative scale is stored as given but measured as 1, so the font size
  // stays usable.
  const double scale = std::isfinite(textScale_) && textScale_ > 0 ? textScale_ : 1.0;
  return Sizes{scale}.font(labelPointsBase);
}

std::vector<SafeAreaGuidesView::Label> SafeAreaGuidesView::labels() const {
  return labels(guideFrames(),
                QFontMetricsF(KitFonts::font(this, labelPoints(), FontWeight::semibold)));
}

std::vector<SafeAreaGuidesView::Label> SafeAreaGuidesView::labels(
    const std::vector<MonitorGeometry::GuideFrame>& frames, const QFontMetricsF& metrics) const {
  const QSizeF area = picture().size();
  // Written as negated comparisons because a NaN side fails them and ends here; it would slip
  // through the plain less-than tests on the next line.
  if (!(area.width() > minimumSide) || !(area.height() > minimumSide)) return {};
  if (area.width() < labelMinimumWidth || area.height() < labelMinimumHeight) return {};
  const QRectF view(QPointF(0, 0), QSizeF(size()));
  std::vector<Label> labels;
  auto add = [&](const QString& text, QPointF origin, const QColor& colour) {
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    // The plate reaches 3 beyond the text on either side and 1 above and below, and the room
    // checks further down count that 1.
    labels.push_back({text, origin, QRectF(origin, size).adjusted(-3, -1, 3, 1), colour});
  };
  for (const auto& [kind, r] : frames) {
    switch (kind) {
      case SafeAreaGuide::Kind::action: {
        // Title safe lies a few points inside action safe, closer than a label is tall, so
        // the label of the outer frame stands outside it, right-aligned on its corner: above
        // it, or below where the view has no room above (a picture shown at its actual size
        // may reach past the view). Its backing keeps two points clear of the line.
        const QString text = QStringLiteral("Action safe");
        const double x = r.right() - 5 - metrics.horizontalAdvance(text);
        const QPointF above(x, r.top() - 3 - metrics.height());
        const QPointF below(x, r.bottom() + 3);
        // With a label 12 high, a frame top of 16 puts the text at 1 and its plate at 0, which
        // just fits. A top of 10 would put the plate at -6, so the place below is tried, and if
        // that does not fit either the label is dropped.
        if (above.y() - 1 >= view.top())
          add(text, above, white(0.7));
        else if (below.y() + metrics.height() + 1 <= view.bottom())
          add(text, below, white(0.7));
        break;
      }
      case SafeAreaGuide::Kind::title:
        add(QStringLiteral("Title safe"), QPointF(r.left() + 5, r.top() + 4), white(0.9));
        break;
      case SafeAreaGuide::Kind::interface:
        add(QStringLiteral("App interface"), QPointF(r.left() + 5, r.bottom() - 17), Theme::accent);
        break;
    }
  }
  return labels;
}

void SafeAreaGuidesView::paintEvent(QPaintEvent*) {
  const QRectF area = picture();
  if (!(area.width() > minimumSide) || !(area.height() > minimumSide)) return;

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  auto stroke = [&](const QRectF& r, const QColor& colour, bool dashed) {
    // Flat caps keep each dash at its stated length; square or round ones would eat into the gaps.
    QPen pen(colour, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (dashed) pen.setDashPattern({5.0, 4.0});  // in units of the one-point width
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
  };
  const auto frames = guideFrames();
  for (const auto& [kind, r] : frames) {
    switch (kind) {
      case SafeAreaGuide::Kind::action:
        stroke(r, white(0.42), false);
        break;
      case SafeAreaGuide::Kind::title:
        stroke(r, white(0.75), false);
        break;
      case SafeAreaGuide::Kind::interface: {
        QPainterPath outside;
        // Points inside both rectangles are crossed twice and stay unfilled, so the tint covers
        // only the part of the picture outside the frame.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(area);
        outside.addRect(r);
        painter.fillPath(outside, Theme::withOpacity(Theme::accent, 0.16));
        stroke(r, Theme::withOpacity(Theme::accent, 0.9), true);
        break;
      }
    }
  }

  // Each label on a dark backing so it reads on any frame, over every line.
  const QFont& font = KitFonts::font(this, labelPoints(), FontWeight::semibold);
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  for (const Label& label : labels(frames, metrics)) {
    QPainterPath path;
    path.addRoundedRect(label.backing, 2.5, 2.5);
    painter.fillPath(path, Theme::withOpacity(Qt::black, 0.45));
    painter.setPen(label.colour);
    // Text is drawn from its baseline while the label stores its top-left corner, hence the added
    // ascent.
    painter.drawText(QPointF(label.origin.x(), label.origin.y() + metrics.ascent()), label.text);
  }

  // The half puts a line one unit wide onto a single pixel column at a scale of 1: a centre of
  // 480.3 becomes 480.5, and the line covers 480 to 481 instead of blurring across two columns.
  const double cx = std::round(area.center().x()) + 0.5;
  const double cy = std::round(area.center().y()) + 0.5;
  QPainterPath cross;
  cross.moveTo(cx - crossArm, cy);
  cross.lineTo(cx + crossArm, cy);
  cross.moveTo(cx, cy - crossArm);
  cross.lineTo(cx, cy + crossArm);
  // One outline for both arms, so the centre is covered once, not twice.
  QPainterPathStroker stroker;
  stroker.setWidth(1.0);
  stroker.setCapStyle(Qt::FlatCap);
  stroker.setJoinStyle(Qt::MiterJoin);
  painter.fillPath(stroker.createStroke(cross).simplified(), white(0.6));
}

}  // namespace quorvale::app
