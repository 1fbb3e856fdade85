/*
 * Draws a button as an outlined title with a chevron and opens its own menu on a press. Measuring
 * and painting build on the same font, gap and padding, so the width asked for in the size hint is
 * the width the painting fills; a change to one needs the same change in the other. A new title
 * alters both, so it asks for a new layout as well as a repaint.
 */
#include "app/panels/monitor_menu.hpp"

#include <QMenu>
#include <QPainter>
#include <cmath>

#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

constexpr double titlePoints = 11;
constexpr double heightPoints = 22;
constexpr double padding = 7;
constexpr double radius = 4;

// The title, two spaces and the chevron, as the label reads.
const QString gap = QStringLiteral("  ");

}  // namespace

MonitorMenu::MonitorMenu(const QString& title, const QString& help, QWidget* parent)
    : QToolButton(parent), title_(title), menu_(new QMenu(this)) {
  setPopupMode(QToolButton::InstantPopup);
  setMenu(menu_);
  // Runs at every opening, so items the owner adds after construction are covered too. The menu is
  // also the connection's context, so the captured pointer cannot outlive it.
  connect(menu_, &QMenu::aboutToShow, menu_, [menu = menu_] { assignMnemonicsThroughout(*menu); });
  setToolTip(help);
  setAccessibleName(help);
  setAccessibleDescription(title);
  takeKeyboardFocus(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  followTextScale(this);
}

void MonitorMenu::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  setAccessibleDescription(title);
  updateGeometry();
  update();
}

QSize MonitorMenu::sizeHint() const {
  const Sizes sizes = currentSizes();
  const QFont& font = KitFonts::font(this, sizes.font(titlePoints), FontWeight::medium);
  const double chevron = sizes.font(titlePoints);
  // The chevron's box is as wide as the font is tall in points. The sum is rounded up because a
  // widget's width is whole: 63.2 asks for 64, where 63 would be too narrow for the content.
  const double width = QFontMetricsF(font).horizontalAdvance(title_ + gap) + chevron + 2 * padding;
  return {static_cast<int>(std::ceil(width)), sizes.length(heightPoints)};
}

void MonitorMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Sizes sizes = currentSizes();
  const QRectF bounds(rect());
  paintRoundedRect(painter, bounds, radius, underMouse() ? Theme::hover : Qt::transparent,
                   Theme::separator);
  const QFont& font = KitFonts::font(this, sizes.font(titlePoints), FontWeight::medium);
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  painter.setPen(Theme::textSecondary);
  // Centres the box of ascent plus descent: with a centre of 11, an ascent of 10 and a descent of
  // 4 the baseline is 14, and the text spans 4 to 18.
  const double baseline = bounds.center().y() + (metrics.ascent() - metrics.descent()) / 2;
  painter.drawText(QPointF(padding, baseline), title_);
  const double chevron = sizes.font(titlePoints);
  const double x = padding + metrics.horizontalAdvance(title_ + gap);
  paintSymbol(painter, this, "chevron.down", QRectF(x, bounds.top(), chevron, bounds.height()),
              chevron * 0.8, Theme::textSecondary);
  paintFocusRing(painter, this, bounds, radius);
}

}  // namespace quorvale::app
