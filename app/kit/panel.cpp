/*
 * Lays a title bar over a body in one column and frames both. The panel paints its background, the
 * children paint over that, and an overlay raised above them paints the corners and the outline,
 * asking the panel for their colours and width at each paint. A new title, active state or text
 * scale goes through refresh, which sizes the bar and restyles the title. For the keyboard,
 * takeFocusFrom remembers a control, the next Tab continues from it, and losing the focus forgets
 * it.
 */
#include "app/kit/panel.hpp"

#include <QApplication>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/accessibility.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

class TitleBar : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::raised);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::separator);
  }
};

// Paints the corners and the outline over the children; the pointer passes through it.
class PanelOverlay : public QWidget {
 public:
  // With no system background Qt erases nothing here, so the children show wherever paintEvent
  // leaves the pixels alone.
  explicit PanelOverlay(Panel* panel) : QWidget(panel), panel_(panel) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setKitAccessibleRole(this, KitRole::hidden);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const double r = Panel::cornerRadius;
    // Only the border band carries anything; a repaint inside the body costs nothing here.
    const QRect inner = rect().adjusted(int(r), int(r), -int(r), -int(r));
    if (inner.contains(event->rect())) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath outside;
    outside.addRect(bounds);
    QPainterPath rounded;
    rounded.addRoundedRect(bounds, r, r);
    // Taking the rounded shape out of the full rectangle leaves four corner slivers, which cover
    // whatever the children drew there.
    painter.fillPath(outside.subtracted(rounded), panel_->cornerColour());
    QPainterPath outline;
    const double half = panel_->outlineWidth() / 2;
    outline.addRoundedRect(bounds.adjusted(half, half, -half, -half), r - half, r - half);
    painter.setPen(QPen(panel_->outlineColour(), panel_->outlineWidth()));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
  }

 private:
  Panel* panel_;
};

}  // namespace

Panel::Panel(const QString& title, QWidget* parent)
    : QWidget(parent),
      title_(title),
      cornerColour_(Theme::background),
      layout_(new QVBoxLayout(this)),
      titleBar_(new TitleBar(this)),
      barLayout_(new QHBoxLayout(titleBar_)),
      titleLabel_(new QLabel(titleBar_)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addWidget(titleBar_);
  // setContent counts on item 1 being this stretch or the body, so nothing else may be laid at
  // that index.
  layout_->addStretch(1);
  barLayout_->setContentsMargins(10, 0, 10, 0);
  barLayout_->setSpacing(8);
  titleLabel_->setTextFormat(Qt::PlainText);
  titleLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  setKitAccessibleRole(titleLabel_, KitRole::heading);
  barLayout_->addWidget(titleLabel_, 0, Qt::AlignVCenter);
  barLayout_->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  overlay_ = new PanelOverlay(this);
  refresh();
  followTextScale(this, [this] { refresh(); });
}

void Panel::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  refresh();
}

void Panel::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  refresh();
  // refresh restyles only the bar and the title; the outline changes when the overlay paints
  // again.
  overlay_->update();
}

void Panel::setCornerColour(const QColor& colour) {
  if (colour == cornerColour_) return;
  cornerColour_ = colour;
  overlay_->update();
}

QColor Panel::outlineColour() const {
  // The whole accent, twice as wide: the active panel is told from the others at a glance.
  return active_ ? Theme::accent : Theme::separator;
}

double Panel::outlineWidth() const {
  return active_ ? 2.0 : 1.0;
}

void Panel::setAccessory(QWidget* accessory) {
  if (accessory == accessory_) return;
  delete accessory_;
  accessory_ = accessory;
  if (accessory_) barLayout_->addWidget(accessory_, 0, Qt::AlignVCenter);
}

void Panel::setContent(QWidget* content) {
  if (content == content_) return;
  // Deleting the old body also removes its layout item, so takeAt(1) then finds nothing; it finds
  // the stretch only when there was no body. Either branch below fills item 1 again for the next
  // call.
  delete content_;
  content_ = content;
  // The stretch holding the body's place goes while a body is there.
  if (QLayoutItem* item = layout_->takeAt(1)) delete item;
  if (content_)
    layout_->addWidget(content_, 1);
  else
    layout_->addStretch(1);
}

void Panel::refresh() {
  const Sizes sizes = currentSizes();
  titleBar_->setFixedHeight(sizes.length(30));
  // The font must be complete before the title is measured, because the letter spacing counts in
  // its width: the seven letters of PROGRAM gain about 6.3 pixels from it.
  QFont font = KitFonts::font(this, sizes.font(11), FontWeight::semibold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
  titleLabel_->setFont(font);
  const QString shown = title_.toUpper();
  titleLabel_->setText(shown);
  // Assistive tools get the title as it was given, not the capitals drawn in the bar.
  titleLabel_->setAccessibleName(title_);
  // Its natural width: never cut or wrapped by the bar.
  titleLabel_->setFixedWidth(
      static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(shown))) + 1);
  QPalette p = titleLabel_->palette();
  p.setColor(QPalette::WindowText, active_ ? Theme::textPrimary : Theme::textSecondary);
  titleLabel_->setPalette(p);
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::panel);
}

void Panel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The overlay is in no layout, so it has to be sized by hand to keep covering the whole panel.
  overlay_->setGeometry(rect());
}

void Panel::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // Whatever is added later stays under the corners and the outline.
  if (event->added() && overlay_ && event->child() != overlay_ && event->child()->isWidgetType())
    overlay_->raise();
}

void Panel::takeFocusFrom(QWidget* control) {
  // The control is stored after the focus has moved, so a focus event set off by the move cannot
  // clear it. It is held weakly and reads as null once deleted.
  setFocus(Qt::OtherFocusReason);
  resumeFrom_ = control;
}

void Panel::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  resumeFrom_ = nullptr;
}

bool Panel::focusNextPrevChild(bool next) {
  QWidget* focus = QApplication::focusWidget();
  if (QWidget* from = resumeFrom_.data(); focus == this && from != nullptr) {
    // The resume point serves one Tab; if the search finds no stop, the key falls through to Qt's
    // usual handling.
    resumeFrom_ = nullptr;
    const QWidget* shell = window();
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain();
         w != nullptr && w != from; w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
      // The focus chain is a ring through the window's widgets, labels and disabled fields
      // included, so each candidate must prove to be a usable Tab stop. With fields A, B and C,
      // resuming from A gives B on Tab, or C if B is disabled; coming back round to A ends the
      // search.
      if (w->window() == shell && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
          w->isVisibleTo(shell) && w->focusProxy() == nullptr) {
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
      }
    }
  }
  // Qt also asks for the next stop when the focused widget is hidden or disabled, and the request
  // climbs through the parents to here. Returning true ends it with the panel focused; an ordinary
  // Tab from a usable field goes on to the base class.
  if (focus != nullptr && focus != this && isAncestorOf(focus) &&
      (!focus->isVisible() || !focus->isEnabled())) {
    setFocus(Qt::OtherFocusReason);
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

}  // namespace quorvale::app
