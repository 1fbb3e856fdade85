/*
 * Turns mouse, keyboard and accessibility presses on the welcome sheet's controls into one
 * `action` callback held by a shared base widget. Cards, rows and options derive from that base
 * and paint themselves from the theme and the current text size. A press only runs `action`: which
 * choice is selected or ticked changes through `setSelected` or `setOn`, which also update the
 * accessible checked state. The step indicator stands apart from the buttons and glides a
 * fractional position towards the current page.
 */
#include "app/onboarding/welcome_controls.hpp"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/keys/focus_keys.hpp"
#include "app/kit/accessibility.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/onboarding/welcome_art.hpp"
#include "app/platform/qt_text.hpp"
#include "core/timeline/project_setup.hpp"

namespace quorvale::app {

namespace {
// Draws `text` elided into `rect`, vertically centred, left aligned.
void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
              const QColor& colour, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  // The font that paints also measures, so text wider than `rect` is cut with an ellipsis to fit
  // it.
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(rect, align, QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
}
}  // namespace

// Sets up what the button kinds share. The role set here is a default; derived constructors run
// afterwards and replace it where they are radio buttons or check boxes.
WelcomeButton::WelcomeButton(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setKitAccessibleRole(this, KitRole::button);
  // `action` is looked up at each press, so it may be assigned after construction, replaced later
  // or left empty.
  setKitAccessiblePress(this, [this] {
    if (action) action();
  });
  takeKeyboardFocus(this);
  // Space and Return are its own, also where the window's keys are served.
  setFocusKind(this, FocusKind::button);
  // Size hints of the derived controls depend on the text size, so the layout has to ask for them
  // again when it changes.
  followTextScale(this, [this] { updateGeometry(); });
}

void WelcomeButton::mousePressEvent(QMouseEvent* event) {
  // Pressing another button while the left one is held clears the flag, which cancels the click.
  pressed_ = event->button() == Qt::LeftButton;
}

void WelcomeButton::mouseReleaseEvent(QMouseEvent* event) {
  // A click must start and end on this widget: dragging off before the release cancels it.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared before `action` runs, so the button's own state is settled by the time outside code is
  // called.
  pressed_ = false;
  if (click && action) action();
}

void WelcomeButton::enterEvent(QEnterEvent*) {
  hovering_ = true;
  update();
}

void WelcomeButton::leaveEvent(QEvent*) {
  hovering_ = false;
  update();
}

// Finds the button `step` places away among the parent's children, in child-list order, or null if
// there is none. It does not wrap round.
WelcomeButton* WelcomeButton::neighbour(int step) const {
  if (parentWidget() == nullptr) return nullptr;
  std::vector<WelcomeButton*> kind;
  for (QObject* child : parentWidget()->children()) {
    auto* button = qobject_cast<WelcomeButton*>(child);
    // Only siblings with the same meta-object count, so arrows do not cross to another kind of
    // button. `isVisibleTo` looks at visibility relative to the parent, so it also works while the
    // parent itself is not shown.
    if (button != nullptr && button->metaObject() == metaObject() &&
        button->isVisibleTo(parentWidget()) && button->isEnabled())
      kind.push_back(button);
  }
  const auto at = std::find(kind.begin(), kind.end(), this);
  // This button is absent from the list when it is itself hidden or disabled.
  if (at == kind.end()) return nullptr;
  // The sum stays signed until it has been range checked: stepping -1 from index 0 gives -1, and
  // +1 from index 2 of three gives 3, and both return null.
  const auto index = (at - kind.begin()) + step;
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(kind.size())) return nullptr;
  return kind[static_cast<std::size_t>(index)];
}

void WelcomeButton::keyPressEvent(QKeyEvent* event) {
  // Keys of the numeric keypad carry this modifier; dropping it lets keypad Enter work like
  // Return. Any other modifier hands the key to the base class.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return on a button not yet chosen runs its action. Once `isChosen()` is true the ignored
      // event travels on to the parent, while Space still runs the action.
      if (isChosen()) {
        event->ignore();  // the sheet's default button
        return;
      }
      [[fallthrough]];
    case Qt::Key_Space:
      event->accept();
      if (action) action();
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
      // At either end the focus stays, and the key goes no further.
      event->accept();
      const bool back = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
      // Arrows move only the focus and run no action, so moving through the choices does not
      // choose one.
      if (WelcomeButton* next = neighbour(back ? -1 : 1)) next->setFocus(Qt::TabFocusReason);
      return;
    }
    default:
      QWidget::keyPressEvent(event);
  }
}

void WelcomeButton::paintFocusRing(QPainter& painter, const QRectF& rect, double radius,
                                   bool onAccent) const {
  // The ring lies 3 inside the edge, where the widget's bounds cannot clip it, and its radius
  // shrinks equally to stay parallel to the corner: 10 becomes 7, and 7 becomes 4. The floor of 2
  // keeps small corners rounded.
  constexpr double inset = 3;
  // The call is qualified because this member hides the free function of the same name.
  quorvale::app::paintFocusRing(painter, this, rect.adjusted(inset, inset, -inset, -inset),
                                std::max(2.0, radius - inset), onAccent);
}

// --- Step indicator -------------------------------------------------------------------------

StepIndicator::StepIndicator(QWidget* parent) : QWidget(parent) {
  animation_.setDuration(200);
  animation_.setEasingCurve(QEasingCurve::OutCubic);
  // `progress_` is measured in pages, so 1.25 means a quarter of the way from page value 1 to 2.
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    progress_ = value.toDouble();
    update();
  });
  setAccessibleName(text(page_));
  followTextScale(this, [this] { updateGeometry(); });
}

QString StepIndicator::text(WelcomePage page) {
  // Page values count from zero: value 2 reads "Step 3 of 4".
  return QStringLiteral("Step %1 of %2").arg(static_cast<int>(page) + 1).arg(4);
}

void StepIndicator::setPage(WelcomePage page, bool animated) {
  // An animated call for the current page leaves a running glide alone. An unanimated one returns
  // only if the drawing has already arrived: with page value 2 and progress 1.4 it goes on and
  // snaps to 2.
  if (page_ == page && (animated || progress_ == static_cast<int>(page))) return;
  page_ = page;
  setAccessibleName(text(page));
  // Stopped before `progress_` is set directly, or a glide still running would overwrite it at its
  // next tick.
  animation_.stop();
  if (!animated) {
    progress_ = static_cast<int>(page);
    update();
    return;
  }
  // Starting from the drawn position lets a page change in mid-glide continue without a jump.
  animation_.setStartValue(progress_);
  // Converted to double because the animation interpolates only between two values of the same
  // type.
  animation_.setEndValue(double(static_cast<int>(page)));
  animation_.start();
}

// Gives the settled layout for `page_`, not the frame being drawn during a glide. With page value
// 1 the capsules start at x 0, 18, 48 and 66.
std::vector<QRectF> StepIndicator::capsuleFrames() const {
  std::vector<QRectF> frames;
  double x = 0;
  const double y = height() / 2.0 - 2;
  for (int i = 0; i < 4; ++i) {
    const double width = i == static_cast<int>(page_) ? 26 : 14;
    frames.emplace_back(x, y, width, 4);
    x += width + 4;
  }
  return frames;
}

QSize StepIndicator::sizeHint() const {
  const Sizes sizes = currentSizes();
  const QFont& font = KitFonts::font(this, sizes.font(11), FontWeight::medium);
  // One wide capsule, three narrow ones and three gaps make 80; the label follows 10 further on.
  const double marks = 26 + 3 * 14 + 3 * 4;
  return {
      int(std::ceil(marks + 10 + QFontMetricsF(font).horizontalAdvance(text(WelcomePage::start)))),
      int(std::ceil(std::max(4.0, QFontMetricsF(font).height())))};
}

void StepIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  double x = 0;
  const double y = height() / 2.0 - 2;
  for (int i = 0; i < 4; ++i) {
    // Width is shared between the two capsules nearest the position. At 1.25 the second is 23 wide
    // and the third 17, together 40 as at rest, so the label does not shift during the glide.
    const double nearness = std::clamp(1 - std::abs(progress_ - i), 0.0, 1.0);
    const double width = 14 + 12 * nearness;
    // Steps already passed stay filled, and the next one takes the accent once the glide is
    // halfway to it.
    const bool filled = i <= progress_ + 0.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(filled ? Theme::accent : Theme::separator);
    painter.drawRoundedRect(QRectF(x, y, width, 4), 2, 2);
    x += width + 4;
  }
  const QFont& font = KitFonts::font(this, currentSizes().font(11), FontWeight::medium);
  // After the loop `x` includes a trailing gap of 4, which is taken off so that the text starts 10
  // after the last capsule, at 90. The label follows `page_` and so changes at once.
  drawLine(painter, QRectF(x - 4 + 10, 0, width() - x, height()), text(page_), font,
           Theme::textTertiary);
}

// --- Intent card ----------------------------------------------------------------------------

QString IntentCard::name(ProjectTemplate t) {
  return qtext(quorvale::title(t));
}

QString IntentCard::description(ProjectTemplate t) {
  switch (t) {
    case ProjectTemplate::timelapse:
      return QStringLiteral("Hundreds of photos from a tripod, played fast so time races by.");
    case ProjectTemplate::stopMotion:
      return QStringLiteral(
          "Poses shot one at a time, each held for two frames \u2014 the classic \u201Con "
          "twos\u201D.");
    case ProjectTemplate::slideshow:
      return QStringLiteral(
          "A few dozen photos, a few seconds each, with dissolves and gentle zooms.");
  }
  // Reached only by a value outside the cases above.
  return {};
}

QString IntentCard::summaryText(ProjectTemplate t) {
  // The text comes from a temporary setup in landscape, so it does not follow a shape picked
  // elsewhere.
  return QString::fromStdString(ProjectSetup(t, CanvasShape::landscape).summary());
}

IntentCard::IntentCard(ProjectTemplate t, QWidget* parent)
    : WelcomeButton(parent), template_(t), art_(new IntentArt(t, this)) {
  // Presses and hover over the drawing must go to the card, since the child covers much of it.
  art_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(name(t) + QStringLiteral(": ") + description(t));
  setAccessibleDescription(summaryText(t));
  // One of the page's choices, of which one is chosen.
  setKitAccessibleRole(this, KitRole::radioButton);
  setKitAccessibleChecked(this, false);
}

void IntentCard::setSelected(bool selected) {
  // An unchanged value causes no repaint and no accessibility update. `action` is not run from
  // here, so a caller can set the state from within it.
  if (selected_ == selected) return;
  selected_ = selected;
  art_->setSelected(selected);
  setKitAccessibleChecked(this, selected);
  update();
}

void IntentCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Sizes sizes = currentSizes();
  const QRectF bounds = rect();
  // Hover tints only an unselected card.
  const QColor fill = isHovering() && !selected_ ? Theme::withOpacity(Theme::hover, 0.6)
                                                 : Theme::withOpacity(Theme::raised, 0.55);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPath(roundedPath(bounds, 10));
  // The outline is centred on its path, so the path moves in by half the line width to keep the
  // whole stroke inside the widget. Selected, that is an inset of 1 with radius 9; otherwise 0.5
  // with 9.5.
  const double line = selected_ ? 2 : 1;
  painter.setPen(QPen(selected_ ? Theme::accent : Theme::separator, line));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(
      roundedPath(bounds.adjusted(line / 2, line / 2, -line / 2, -line / 2), 10 - line / 2));

  const QRectF inner = bounds.adjusted(12, 12, -12, -12);
  // The drawing is placed during painting and follows the card's width at a fixed height of 160.
  // Setting unchanged geometry does nothing, so this does not keep causing repaints.
  art_->setGeometry(QRect(int(inner.left()), int(inner.top()), int(inner.width()), 160));
  double y = inner.top() + 160 + 14;
  const QFont& titleFont = KitFonts::font(this, sizes.font(15), FontWeight::semibold);
  const double titleHeight = QFontMetricsF(titleFont).height();
  // A square as wide as the title is high is left free at the right for the selection mark.
  drawLine(painter, QRectF(inner.left(), y, inner.width() - titleHeight, titleHeight),
           name(template_), titleFont, Theme::textPrimary);
  paintSymbol(painter, this, selected_ ? "checkmark.circle.fill" : "circle",
              QRectF(inner.right() - titleHeight, y, titleHeight, titleHeight), sizes.font(15),
              selected_ ? Theme::accent : Theme::textTertiary);
  y += titleHeight + 4;
  const QFont& bodyFont = KitFonts::font(this, sizes.font(12));
  painter.setFont(bodyFont);
  painter.setPen(Theme::textSecondary);
  const QRectF body(inner.left(), y, inner.width(), inner.bottom() - y);
  painter.drawText(body, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, description(template_));

  const QFont& summaryFont = KitFonts::font(this, sizes.font(10.5), FontWeight::medium);
  const double summaryHeight = QFontMetricsF(summaryFont).height();
  // Anchored to the bottom edge rather than placed after the description, so the summary's
  // position does not depend on how many lines the description takes.
  drawLine(painter,
           QRectF(inner.left(), inner.bottom() - summaryHeight, inner.width(), summaryHeight),
           summaryText(template_), summaryFont, selected_ ? Theme::accent : Theme::textTertiary);
  paintFocusRing(painter, bounds, 10);
}

// --- Shape row ------------------------------------------------------------------------------

ShapeRow::ShapeRow(CanvasShape shape, QWidget* parent)
    : WelcomeButton(parent),
      shape_(shape),
      glyph_(new AspectGlyph(quorvale::size(shape), false, this)) {
  glyph_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(accessibleLabel(shape));
  setKitAccessibleRole(this, KitRole::radioButton);
  setKitAccessibleChecked(this, false);
}

QString ShapeRow::accessibleLabel(CanvasShape shape) {
  const PixelSize pixels = quorvale::size(shape);
  // Each `arg` fills the lowest-numbered markers left, so the calls must keep this order: ratio
  // with title, width, height, summary.
  return QStringLiteral("%1 %2, %3 by %4: %5")
      .arg(qtext(ratioText(shape)), qtext(title(shape)))
      .arg(pixels.width)
      .arg(pixels.height)
      .arg(qtext(summary(shape)));
}

void ShapeRow::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  glyph_->setSelected(selected);
  setKitAccessibleChecked(this, selected);
  update();
}

QSize ShapeRow::sizeHint() const {
  return {300, currentSizes().length(42)};
}

void ShapeRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Sizes sizes = currentSizes();
  const QRectF bounds = rect();
  // Selection takes precedence over hover; a row with neither gets no background.
  if (selected_) {
    paintRoundedRect(painter, bounds, 7, Theme::withOpacity(Theme::accent, 0.1),
                     Theme::withOpacity(Theme::accent, 0.8));
  } else if (isHovering()) {
    paintRoundedRect(painter, bounds, 7, Theme::withOpacity(Theme::hover, 0.6));
  }
  double x = 10;
  // The glyph keeps its 26 points while the row height follows the text size, so it is centred
  // again at each paint.
  glyph_->move(int(x), (height() - 26) / 2);
  x += 26 + 12;
  const QString ratio = qtext(ratioText(shape_));
  const QFont& ratioFont =
      KitFonts::font(this, sizes.font(13), FontWeight::semibold, false, FontFace::digits);
  // The ratio has a column of fixed, scaled width, so names line up from row to row whatever the
  // ratio's length.
  drawLine(painter, QRectF(x, 0, sizes.length(36), height()), ratio, ratioFont,
           selected_ ? Theme::accent : Theme::textPrimary);
  x += sizes.length(36) + 12;
  const QFont& nameFont = KitFonts::font(this, sizes.font(12.5), FontWeight::medium);
  const QFont& detailFont = KitFonts::font(this, sizes.font(11));
  const double nameHeight = QFontMetricsF(nameFont).height(),
               detailHeight = QFontMetricsF(detailFont).height();
  // Name and detail are centred as one block with a gap of 1 between them.
  const double top = (height() - nameHeight - 1 - detailHeight) / 2;
  const PixelSize pixels = quorvale::size(shape_);
  const QString sizeText = QStringLiteral("%1 \u00D7 %2").arg(pixels.width).arg(pixels.height);
  const QFont& sizeFont =
      KitFonts::font(this, sizes.font(11), FontWeight::regular, false, FontFace::digits);
  const double sizeWidth = QFontMetricsF(sizeFont).horizontalAdvance(sizeText);
  // The names get what is left between the ratio column and the size at the right. In a row 300
  // wide with `x` at 96 and a size text of 60, that is 300 - 10 - 60 - 12 - 96 = 122.
  const double textWidth = width() - 10 - sizeWidth - 12 - x;
  drawLine(painter, QRectF(x, top, textWidth, nameHeight), qtext(title(shape_)), nameFont,
           Theme::textPrimary);
  drawLine(painter, QRectF(x, top + nameHeight + 1, textWidth, detailHeight),
           qtext(summary(shape_)), detailFont, Theme::textTertiary);
  // The extra 1 keeps rounding from eliding text measured to exactly this width.
  drawLine(painter, QRectF(width() - 10 - sizeWidth, 0, sizeWidth + 1, height()), sizeText,
           sizeFont, Theme::textSecondary);
  paintFocusRing(painter, bounds, 7);
}

// --- Start option ---------------------------------------------------------------------------

StartOption::StartOption(std::string icon, QString title, QString detail, bool prominent,
                         QWidget* parent)
    : WelcomeButton(parent),
      icon_(std::move(icon)),
      title_(std::move(title)),
      detail_(std::move(detail)),
      prominent_(prominent) {
  // Read from the members, because the parameters have been moved from by now.
  setAccessibleName(title_);
  setAccessibleDescription(detail_);
}

QSize StartOption::sizeHint() const {
  return {400, currentSizes().length(68)};
}

void StartOption::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Sizes sizes = currentSizes();
  paintRoundedRect(painter, rect(), 10,
                   isHovering() ? Theme::withOpacity(Theme::hover, 0.7)
                                : Theme::withOpacity(Theme::raised, 0.55),
                   prominent_ ? Theme::withOpacity(Theme::accent, 0.7) : Theme::separator);
  // The icon box grows with the text size while the margins around it stay fixed.
  const double box = sizes.length(38);
  const QRectF iconBox(16, (height() - box) / 2, box, box);
  paintRoundedRect(painter, iconBox, 8, prominent_ ? Theme::accent : Theme::hover);
  paintSymbol(painter, this, icon_, iconBox, sizes.font(16),
              prominent_ ? Theme::onAccent : Theme::textPrimary);
  const double x = iconBox.right() + 14;
  const double chevron = sizes.font(11);
  const QFont& titleFont = KitFonts::font(this, sizes.font(13.5), FontWeight::semibold);
  const QFont& detailFont = KitFonts::font(this, sizes.font(12));
  const double th = QFontMetricsF(titleFont).height(), dh = QFontMetricsF(detailFont).height();
  const double top = (height() - th - 2 - dh) / 2;
  // Room is kept for the chevron, its margin of 16 and a gap of 14. At 400 wide, with a box of 38
  // and a chevron of 11, `x` is 68 and the text gets 291.
  const double textWidth = width() - 16 - chevron - 14 - x;
  drawLine(painter, QRectF(x, top, textWidth, th), title_, titleFont, Theme::textPrimary);
  drawLine(painter, QRectF(x, top + th + 2, textWidth, dh), detail_, detailFont,
           Theme::textSecondary);
  paintSymbol(painter, this, "chevron.right",
              QRectF(width() - 16 - chevron, (height() - chevron) / 2, chevron, chevron), chevron,
              isHovering() ? Theme::textPrimary : Theme::textTertiary);
  paintFocusRing(painter, rect(), 10);
}

// --- Check row ------------------------------------------------------------------------------

CheckRow::CheckRow(QString title, QWidget* parent)
    : WelcomeButton(parent), title_(std::move(title)) {
  setAccessibleName(title_);
  setKitAccessibleRole(this, KitRole::checkBox);
  setKitAccessibleChecked(this, false);
}

void CheckRow::setOn(bool on) {
  // A click does not flip the tick by itself; it runs `action`, and the tick changes only through
  // this method.
  if (on_ == on) return;
  on_ = on;
  setKitAccessibleChecked(this, on);
  update();
}

// The focus ring goes around the box, `ringRoom` outside it, so that it shows apart from the
// box's own fill and edge whether the box is ticked or not.
namespace {
// The size hint and the painting share this value; the box must start this far in, or the ring
// would be cut off at the widget's left edge.
constexpr double ringRoom = 3;
}

QSize CheckRow::sizeHint() const {
  const Sizes sizes = currentSizes();
  const QFont& font = KitFonts::font(this, sizes.font(12));
  const double box = sizes.length(checkBoxPoints) + 2 * ringRoom;
  // Painting starts the text 8 after the box itself, not after the ring's room, so with the added
  // 2 at least 5 points are spare and the title is not elided at its hinted size.
  return {int(std::ceil(box + 8 + QFontMetricsF(font).horizontalAdvance(title_))) + 2,
          int(std::ceil(std::max<double>(box, QFontMetricsF(font).height())))};
}

void CheckRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Sizes sizes = currentSizes();
  const double side = sizes.length(checkBoxPoints);
  const QRectF box(ringRoom, (height() - side) / 2, side, side);
  paintCheckBox(painter, this, box, on_);
  const double textLeft = box.right() + 8;
  drawLine(painter, QRectF(textLeft, 0, width() - textLeft, height()), title_,
           KitFonts::font(this, sizes.font(12)), Theme::textPrimary);
  // Uses the free function because the member would draw inside the given rectangle, whereas this
  // ring goes outside the box. The radius grows with the distance, from 4 to 7.
  quorvale::app::paintFocusRing(
      painter, this, box.adjusted(-ringRoom, -ringRoom, ringRoom, ringRoom), 4 + ringRoom);
}

}  // namespace quorvale::app
