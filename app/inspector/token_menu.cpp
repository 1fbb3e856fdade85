/*
 * Builds a small button whose popup lists the entries of BurnIn::tokens, and passes the raw token
 * text to onInsert when one is chosen. sizeHint and paintEvent both lay out the row from
 * metrics(), so a changed gap, padding or font in one needs the same change in the other, or the
 * contents no longer fit the button.
 */
#include "app/inspector/token_menu.hpp"

#include <QMenu>
#include <QPainter>

#include "app/inspector/inspector_text.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "core/model/burn_in.hpp"

namespace quorvale::app {

namespace {

const QString insertTitle = QStringLiteral("Insert Token");

// Left to right: plus, title, chevron, 4 points apart inside 7 points of padding.
struct Metrics {
  double plus, chevron, title;
  int height;
};

// Read afresh on every call and not cached, so the next layout or paint uses the current text
// size.
Metrics metrics() {
  const Sizes sizes = currentSizes();
  return {sizes.font(9), sizes.font(7.5), sizes.font(10.5), sizes.length(18)};
}

}  // namespace

QString TokenMenu::title(std::string_view token) {
  if (token == "{filename}") return QStringLiteral("File Name");
  if (token == "{date}") return QStringLiteral("Date Taken");
  if (token == "{time}") return QStringLiteral("Time Taken");
  if (token == "{frame}") return QStringLiteral("Frame Number");
  if (token == "{timecode}") return QStringLiteral("Timecode");
  if (token == "{index}") return QStringLiteral("Clip Number");
  return qtext(token);
}

TokenMenu::TokenMenu(QWidget* parent) : QPushButton(parent), menu_(new QMenu(this)) {
  setObjectName(QStringLiteral("inspector.field.Insert token"));
  setAccessibleName(QStringLiteral("Insert token"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A click leaves the keyboard focus where it was, so an editor being typed in keeps it.
  setFocusPolicy(Qt::NoFocus);
  for (std::string_view token : BurnIn::tokens) {
    const QString text = qtext(token);
    QAction* action = menu_->addAction(title(token) + QStringLiteral("  ") + text);
    // The token text is captured by value because the lambda outlives the loop. onInsert is looked
    // at only when an entry is chosen, so it may be set after construction or left empty.
    connect(action, &QAction::triggered, this, [this, text] {
      if (onInsert) onInsert(text);
    });
  }
  assignMnemonics(menu_->actions());
  setMenu(menu_);
  followTextScale(this);
}

QSize TokenMenu::sizeHint() const {
  const Metrics m = metrics();
  const QFontMetricsF text(KitFonts::font(this, m.title, FontWeight::medium));
  // Rounded up, so that a fraction of a pixel is not cut off the row.
  const double width = 7 + m.plus + 4 + text.horizontalAdvance(insertTitle) + 4 + m.chevron + 7;
  return {static_cast<int>(std::ceil(width)), m.height};
}

void TokenMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Metrics m = metrics();
  // The half-pixel inset centres a one-pixel outline on the pixels, which keeps it sharp under
  // antialiasing.
  paintRoundedRect(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, Qt::transparent,
                   Theme::separator);
  double x = 7;
  paintSymbol(painter, this, "plus", QRectF(x, 0, m.plus, height()), m.plus, Theme::textSecondary);
  x += m.plus + 4;
  painter.setFont(KitFonts::font(this, m.title, FontWeight::medium));
  painter.setPen(Theme::textSecondary);
  const double titleWidth = painter.fontMetrics().horizontalAdvance(insertTitle);
  painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   insertTitle);
  x += titleWidth + 4;
  paintSymbol(painter, this, "chevron.down", QRectF(x, 0, m.chevron, height()), m.chevron,
              Theme::textSecondary);
}

}  // namespace quorvale::app
