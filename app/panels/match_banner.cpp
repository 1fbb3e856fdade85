/*
 * Shows the offer to change the sequence to the shape of the photos, and slides it in and out. A
 * suggestion goes through refresh() into the glyph, the texts and the tooltips, while restyle()
 * sets what depends on the text size. The two buttons pass the answer to the workspace; they don't
 * hide the banner, which leaves when slideOut() is called. slideIn() and slideOut() share leaving_
 * and the current animation, so either can interrupt the other, and left() is emitted for a
 * departure that ran to its end.
 */
#include "app/panels/match_banner.hpp"

#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

constexpr double maxFrameWidth = 620;
constexpr double titlePoints = 12;
constexpr double explanationPoints = 11;

QString sizeText(PixelSize size) {
  return QString::number(size.width) + QStringLiteral(" × ") + QString::number(size.height);
}

// Infinities and NaN from dividing by odd sizes become 0, which the glyph then doesn't paint.
double finiteOrZero(double value) {
  return std::isfinite(value) ? value : 0.0;
}

// The banner's rounded, outlined background; the drop shadow is this widget's effect.
class BannerFrame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintRoundedRect(painter, QRectF(rect()), 8, Theme::raised,
                     Theme::withOpacity(Theme::accent, 0.45));
  }
};

constexpr double shadowBlur = 12;
constexpr double shadowOffset = 4;
constexpr double shadowOpacity = 0.45;

// The frame's shadow, blurred once per size. Qt cannot nest graphics effects (the banner's
// fade is one), so the shadow is drawn as a picture under the frame instead of as an effect.
QImage makeShadow(QSize frame, int margin, qreal ratio) {
  // The margin on every side gives the blur room to spread; without it the shadow would be cut off
  // at the frame's edge.
  const QSize size = frame + QSize(2 * margin, 2 * margin);
  QImage shape(size * ratio, QImage::Format_ARGB32_Premultiplied);
  shape.setDevicePixelRatio(ratio);
  // A new QImage has undefined contents, so it is cleared before anything is blended onto it.
  shape.fill(Qt::transparent);
  {
    QPainter painter(&shape);
    paintRoundedRect(painter, QRectF(QPointF(margin, margin + shadowOffset), QSizeF(frame)), 8,
                     Theme::withOpacity(Qt::black, shadowOpacity));
  }
  QGraphicsScene scene;
  auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(shape));
  auto* blur = new QGraphicsBlurEffect;
  blur->setBlurRadius(shadowBlur * ratio);
  blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
  item->setGraphicsEffect(blur);
  // The scene owns the item and the item owns its blur, so both go when the local scene does.
  scene.addItem(item);
  QImage shadow(size * ratio, QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::transparent);
  {
    QPainter painter(&shadow);
    scene.render(&painter, QRectF(QPointF(), QSizeF(size * ratio)),
                 QRectF(QPointF(), QSizeF(size * ratio)));
  }
  shadow.setDevicePixelRatio(ratio);
  return shadow;
}

}  // namespace

ShapeGlyph::ShapeGlyph(QWidget* parent) : QWidget(parent) {
  setFixedSize(static_cast<int>(glyphWidth), static_cast<int>(glyphHeight));
}

void ShapeGlyph::setShapes(PixelSize image, PixelSize canvas) {
  if (image == image_ && canvas == canvas_) return;
  image_ = image;
  canvas_ = canvas;
  update();
}

// Fits the canvas into the glyph, then the image into the canvas, both centred on the same point.
// A zero height counts as a ratio of 1. It uses no member state, so the geometry can be checked
// without a widget.
std::pair<QRectF, QRectF> ShapeGlyph::shapes(PixelSize image, PixelSize canvas) {
  const double ca = canvas.height == 0
                        ? 1.0
                        : static_cast<double>(canvas.width) / static_cast<double>(canvas.height);
  double boxWidth = 0, boxHeight = 0;
  // A canvas relatively wider than the glyph takes its full width, any other its full height, so
  // the box stays inside the glyph.
  if (canvas.height != 0 && ca >= glyphWidth / glyphHeight) {
    boxWidth = glyphWidth;
    boxHeight = glyphWidth / ca;
  } else {
    boxWidth = glyphHeight * ca;
    boxHeight = glyphHeight;
  }
  boxWidth = finiteOrZero(boxWidth);
  boxHeight = finiteOrZero(boxHeight);
  const double ia = image.height == 0
                        ? 1.0
                        : static_cast<double>(image.width) / static_cast<double>(image.height);
  double imageWidth = 0, imageHeight = 0;
  // For a 16:9 box and a 3:2 image, 1.78 > 1.5: the image takes the full height and is 1.5 times
  // as wide, leaving bars at the sides. Otherwise it takes the full width.
  if (boxHeight > 0 && boxWidth / boxHeight > ia) {
    imageWidth = ia * boxHeight;
    imageHeight = boxHeight;
  } else {
    imageWidth = boxWidth;
    imageHeight = ia > 0 ? boxWidth / ia : 0;
  }
  // Taking 4 off each dimension leaves 2 on each side, so the canvas outline stays visible when
  // the ratios match. A very thin image stops at 0 instead of going negative.
  imageWidth = std::max(0.0, finiteOrZero(imageWidth) - 4);
  imageHeight = std::max(0.0, finiteOrZero(imageHeight) - 4);
  const QPointF centre(glyphWidth / 2, glyphHeight / 2);
  auto centred = [&](double w, double h) {
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
  };
  return {centred(boxWidth, boxHeight), centred(imageWidth, imageHeight)};
}

QSize ShapeGlyph::sizeHint() const {
  return {static_cast<int>(glyphWidth), static_cast<int>(glyphHeight)};
}

void ShapeGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const auto [box, picture] = shapes(image_, canvas_);
  if (box.width() > 0 && box.height() > 0)
    paintRoundedRect(painter, box, 2, Qt::transparent, Theme::textTertiary);
  if (picture.width() > 0 && picture.height() > 0)
    paintRoundedRect(painter, picture, 1.5, Theme::withOpacity(Theme::accent, 0.85));
}

MatchBanner::MatchBanner(Workspace* workspace, const AspectMatchSuggestion& suggestion,
                         QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      suggestion_(suggestion),
      frame_(new BannerFrame(this)),
      glyph_(new ShapeGlyph(frame_)),
      title_(new QLabel(QStringLiteral("Match the sequence to your photos?"), frame_)),
      explanation_(new QLabel(frame_)),
      matchButton_(new BarButton(QString(), true, frame_)),
      closeButton_(new IconButton("xmark", QString(), 22, frame_)),
      opacity_(new QGraphicsOpacityEffect(this)) {
  setObjectName(QStringLiteral("MatchBanner"));
  setAccessibleName(QStringLiteral("Sequence shape suggestion"));
  frame_->setObjectName(QStringLiteral("MatchBanner.frame"));

  auto* outer = new QVBoxLayout(this);
  const int margin = static_cast<int>(outerMargin);
  // The frame is inset by the margin that makeShadow() also gets, so the shadow has space inside
  // this widget.
  outer->setContentsMargins(margin, margin, margin, margin);
  outer->addWidget(frame_);

  auto* row = new QHBoxLayout(frame_);
  row->setContentsMargins(12, 9, 8, 9);
  row->setSpacing(12);
  row->addWidget(glyph_, 0, Qt::AlignVCenter);
  auto* message = new QVBoxLayout;
  message->setSpacing(2);
  // A narrow monitor gives the title more lines rather than cutting it mid-letter.
  title_->setWordWrap(true);
  message->addWidget(title_);
  explanation_->setWordWrap(true);
  message->addWidget(explanation_);
  row->addLayout(message, 1);
  // At least 4 points between the text and the buttons, with the row's spacing either side
  // (Qt adds no spacing next to a spacer).
  row->addSpacerItem(new QSpacerItem(12 + 4 + 12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  row->addWidget(matchButton_, 0, Qt::AlignVCenter);
  row->addWidget(closeButton_, 0, Qt::AlignVCenter);
  // Fixed to its size hint, so a narrow banner wraps the text and doesn't squeeze the button.
  matchButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  opacity_->setOpacity(1);
  // The effect covers the whole widget, so the shadow painted under the frame fades together with
  // the frame and its contents.
  setGraphicsEffect(opacity_);

  connect(matchButton_, &QAbstractButton::clicked, this, &MatchBanner::match);
  connect(closeButton_, &QAbstractButton::clicked, this, &MatchBanner::close);
  restyle();
  // Repeats the styling when the text scale changes; the texts don't depend on it, so refresh()
  // isn't needed then.
  followTextScale(this, [this] { restyle(); });
  refresh();
}

void MatchBanner::restyle() {
  const Sizes sizes = currentSizes();
  title_->setFont(KitFonts::font(this, sizes.font(titlePoints), FontWeight::semibold));
  explanation_->setFont(KitFonts::font(this, sizes.font(explanationPoints), FontWeight::regular));
  QPalette primary = title_->palette();
  // QLabel draws its text in the WindowText role.
  primary.setColor(QPalette::WindowText, Theme::textPrimary);
  title_->setPalette(primary);
  QPalette secondary = explanation_->palette();
  secondary.setColor(QPalette::WindowText, Theme::textSecondary);
  explanation_->setPalette(secondary);
  // The limit grows with the text; widthFor() uses the same length, so the two must change
  // together.
  frame_->setMaximumWidth(sizes.length(maxFrameWidth));
}

void MatchBanner::setSuggestion(const AspectMatchSuggestion& suggestion) {
  if (suggestion == suggestion_) return;
  suggestion_ = suggestion;
  refresh();
}

void MatchBanner::refresh() {
  const QString imageRatio = QString::fromStdString(suggestion_.imageAspectName());
  const QString canvasRatio = QString::fromStdString(suggestion_.canvasAspectName());
  glyph_->setShapes(suggestion_.imageSize, suggestion_.currentCanvas);
  // With 3:2 photos and a 16:9 sequence this reads: They're 3:2; the sequence is 16:9, so they'd
  // show with bars.
  explanation_->setText(QStringLiteral("They're ") + imageRatio +
                        QStringLiteral("; the sequence is ") + canvasRatio +
                        QStringLiteral(", so they'd show with bars."));
  const QString suggested = sizeText(suggestion_.suggestedCanvas);
  matchButton_->setText(QStringLiteral("Match ") + suggested);
  matchButton_->setAccessibleName(matchButton_->text());
  matchButton_->setToolTip(QStringLiteral("Change the sequence to ") + suggested +
                           QStringLiteral(" (") + imageRatio +
                           QStringLiteral("). You can undo this."));
  closeButton_->setToolTip(QStringLiteral("Keep ") + canvasRatio);
  closeButton_->setAccessibleName(closeButton_->toolTip());
  // The label's length has changed and the button's size policy is fixed, so the layout has to ask
  // for its size hint again.
  matchButton_->updateGeometry();
}

void MatchBanner::match() {
  // The pointer is tested because the workspace may be gone while the banner is still there.
  Workspace* ws = workspace_.data();
  if (!ws) return;
  // The editor's offer now, not this banner's copy: it may have been withdrawn meanwhile.
  ws->acceptMatchSuggestion();
}

void MatchBanner::close() {
  if (Workspace* ws = workspace_.data()) ws->dismissMatchSuggestion();
}

void MatchBanner::paintEvent(QPaintEvent*) {
  const int margin = static_cast<int>(outerMargin);
  const qreal ratio = devicePixelRatioF();
  // The blur is costly, so its picture is kept while the frame's size and the pixel ratio stay the
  // same. The slide and fade can then repaint from it; a new text size or a screen with another
  // ratio makes a new one.
  if (shadow_.isNull() || shadowSize_ != frame_->size() || shadow_.devicePixelRatio() != ratio) {
    shadow_ = makeShadow(frame_->size(), margin, ratio);
    shadowSize_ = frame_->size();
  }
  QPainter painter(this);
  // The picture is larger than the frame by the margin on each side, so it starts that far up and
  // to the left.
  painter.drawImage(frame_->pos() - QPoint(margin, margin), shadow_);
}

int MatchBanner::widthFor(int available) const {
  const int margin = static_cast<int>(outerMargin);
  // The frame's limit plus both margins, or the available width if that is less: at scale 1 a wide
  // monitor gives 620 + 2 × margin. A negative width becomes 0.
  return std::max(0, std::min(available, currentSizes().length(maxFrameWidth) + 2 * margin));
}

void MatchBanner::animate(QPoint from, QPoint to, double fromOpacity, double toOpacity) {
  if (animation_) {
    // Stopping early doesn't emit finished(), so a departure replaced here doesn't report left().
    animation_->stop();
    animation_->deleteLater();
  }
  animation_ = new QParallelAnimationGroup(this);
  auto* slide = new QPropertyAnimation(this, "pos", animation_);
  slide->setStartValue(from);
  slide->setEndValue(to);
  auto* fade = new QPropertyAnimation(opacity_, "opacity", animation_);
  fade->setStartValue(fromOpacity);
  fade->setEndValue(toOpacity);
  for (QPropertyAnimation* part : {slide, fade}) {
    part->setDuration(animationMilliseconds);
    part->setEasingCurve(QEasingCurve::OutCubic);
    animation_->addAnimation(part);
  }
  animation_->start();
}

void MatchBanner::slideIn(QPoint target) {
  // Read before show() and before leaving_ is cleared, as both change the answer.
  const bool entering = leaving_ || !isVisible();
  leaving_ = false;
  show();
  if (entering) {
    // Starts just above the parent's top edge. An interrupted fade goes on from its opacity, say
    // 0.4; a full opacity, as on first showing, starts from 0.
    animate(QPoint(target.x(), -height()), target,
            opacity_->opacity() < 1 ? opacity_->opacity() : 0.0, 1.0);
  } else if (!animation_ || animation_->state() != QAbstractAnimation::Running) {
    // Already in place, so it follows the target directly. During an animation the move is left
    // out, as the next frame would overwrite it.
    move(target);
  }
}

void MatchBanner::slideOut() {
  // A second call while leaving would restart the slide and connect left() again.
  if (leaving_) return;
  leaving_ = true;
  animate(pos(), QPoint(x(), -height()), opacity_->opacity(), 0.0);
  // Connected after animate(), which has just replaced animation_. leaving_ is tested again at the
  // end because slideIn() may have called the banner back.
  connect(animation_, &QAbstractAnimation::finished, this, [this] {
    if (leaving_) emit left();
  });
}

}  // namespace quorvale::app
