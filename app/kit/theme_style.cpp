#include "app/kit/theme_style.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>
#include <QStyleOptionSlider>
#include <algorithm>

#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

// The handle's rectangle along the whole track, as QStyle places sliders.
QRect handleRect(const QStyleOptionSlider& bar, int minimumLength) {
  const bool horizontal = bar.orientation == Qt::Horizontal;
  const QRect track = bar.rect;
  const int length = horizontal ? track.width() : track.height();
  const int range = bar.maximum - bar.minimum;
  int handle = length;
  if (range > 0)
    handle = std::max(minimumLength, static_cast<int>(static_cast<qint64>(bar.pageStep) * length /
                                                      (static_cast<qint64>(range) + bar.pageStep)));
  handle = std::min(handle, length);
  const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                    length - handle, bar.upsideDown);
  return horizontal ? QRect(track.x() + start, track.y(), handle, track.height())
                    : QRect(track.x(), track.y() + start, track.width(), handle);
}

// The theme's focus ring, 2 points wide just inside `area`.
void paintRing(QPainter& painter, const QRectF& area) {
  const double width = 2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Theme::focusRing(), width));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(area.adjusted(width / 2, width / 2, -width / 2, -width / 2), 3, 3);
  painter.restore();
}

}  // namespace

ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
  switch (metric) {
    case PM_ScrollBarExtent:
      return scrollBarBreadth;
    case PM_ScrollBarSliderMin:
      return 24;
    case PM_ScrollView_ScrollBarSpacing:
    case PM_ScrollView_ScrollBarOverlap:
      return 0;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
      return currentSizes().length(checkBoxPoints);
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

QRect ThemeStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                 SubControl sub, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || bar == nullptr)
    return QProxyStyle::subControlRect(control, option, sub, widget);
  const QRect handle = handleRect(*bar, pixelMetric(PM_ScrollBarSliderMin, option, widget));
  const bool horizontal = bar->orientation == Qt::Horizontal;
  switch (sub) {
    case SC_ScrollBarSlider:
      return handle;
    case SC_ScrollBarGroove:
      return bar->rect;
    case SC_ScrollBarSubPage:
      return horizontal ? QRect(bar->rect.left(), bar->rect.top(), handle.left() - bar->rect.left(),
                                bar->rect.height())
                        : QRect(bar->rect.left(), bar->rect.top(), bar->rect.width(),
                                handle.top() - bar->rect.top());
    case SC_ScrollBarAddPage:
      return horizontal ? QRect(handle.right() + 1, bar->rect.top(),
                                bar->rect.right() - handle.right(), bar->rect.height())
                        : QRect(bar->rect.left(), handle.bottom() + 1, bar->rect.width(),
                                bar->rect.bottom() - handle.bottom());
    default:
      // No arrow buttons, no first and last buttons.
      return {};
  }
}

QStyle::SubControl ThemeStyle::hitTestComplexControl(ComplexControl control,
                                                     const QStyleOptionComplex* option,
                                                     const QPoint& point,
                                                     const QWidget* widget) const {
  if (control != CC_ScrollBar)
    return QProxyStyle::hitTestComplexControl(control, option, point, widget);
  for (SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
    if (subControlRect(control, option, sub, widget).contains(point)) return sub;
  }
  return SC_None;
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || bar == nullptr) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  painter->save();
  painter->fillRect(bar->rect, Theme::panel);
  if (bar->maximum > bar->minimum) {
    const QRectF handle = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                              .adjusted(handleInset, handleInset, -handleInset, -handleInset);
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider) &&
                        (bar->state & (State_MouseOver | State_Sunken));
    const double radius = std::min(handle.width(), handle.height()) / 2;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(active ? Theme::textTertiary : Theme::separator);
    painter->drawRoundedRect(handle, radius, radius);
  }
  painter->restore();
}

// An item with a shortcut grows by the inset and draws its shortcut that much further in, so
// the shortcut column keeps its distance from the item texts and gains it from the edge. (The
// menu hands its first items a shortcut column still being measured, so the item's own tab
// says whether it has a shortcut.)
namespace {

bool hasShortcut(const QStyleOptionMenuItem& item) {
  return item.menuItemType != QStyleOptionMenuItem::Separator && item.text.contains(u'\t');
}

}  // namespace

QSize ThemeStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
  QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (type == CT_MenuItem && item && hasShortcut(*item)) result.rwidth() += menuShortcutInset;
  return result;
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (element != CE_MenuItem || item == nullptr) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  QStyleOptionMenuItem shown = *item;
  if (hasShortcut(*item)) shown.reservedShortcutWidth += menuShortcutInset;
  // One mark for the current choice in every menu: the tick, also where the choices are a
  // group (the bin's order), which Fusion would mark with a dot.
  if (shown.checkType == QStyleOptionMenuItem::Exclusive)
    shown.checkType = QStyleOptionMenuItem::NonExclusive;
  QProxyStyle::drawControl(element, &shown, painter, widget);
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
  // Shown only once the keyboard has moved the focus, as Fusion does.
  const bool keyboardFocus =
      (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
  if (element == PE_PanelButtonCommand) {
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
      // The panel outlines neither the focus nor the default button: the one ring is the
      // theme's, on the focused button only.
      QStyleOptionButton plain = *button;
      plain.state &= ~State_HasFocus;
      plain.features &= ~QStyleOptionButton::DefaultButton;
      QProxyStyle::drawPrimitive(element, &plain, painter, widget);
      if (keyboardFocus) paintRing(*painter, QRectF(option->rect));
      return;
    }
  }
  if (element == PE_IndicatorCheckBox && qobject_cast<const QCheckBox*>(widget) != nullptr) {
    // The kit's check box, as the welcome page draws it, not Fusion's bare tick.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option->state & State_Enabled)) painter->setOpacity(0.4);
    const QRectF box(option->rect);
    const double side = std::min(box.width(), box.height());
    paintCheckBox(*painter, widget,
                  QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                  (option->state & State_On) != 0);
    painter->restore();
    return;
  }
  if (element == PE_FrameFocusRect) {
    if (!(option->state & State_KeyboardFocusChange)) return;
    // A button's ring is drawn with its panel.
    if (qobject_cast<const QAbstractButton*>(widget) != nullptr &&
        qobject_cast<const QCheckBox*>(widget) == nullptr &&
        qobject_cast<const QRadioButton*>(widget) == nullptr)
      return;
    paintRing(*painter, QRectF(option->rect));
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int ThemeStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
  if (hint == SH_MenuBar_AltKeyNavigation) return 1;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace quorvale::app
