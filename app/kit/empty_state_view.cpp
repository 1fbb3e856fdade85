#include "app/kit/empty_state_view.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/kit/kit_fonts.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

void setInk(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

QLabel* makeLabel(const QString& text, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setInk(label, colour);
  return label;
}

}  // namespace

EmptyStateView::EmptyStateView(std::string systemImage, const QString& title,
                               const QString& message, QWidget* parent)
    : QWidget(parent),
      layout_(new QVBoxLayout(this)),
      symbol_(new SymbolView(std::move(systemImage), 28, Theme::textTertiary, this)),
      title_(makeLabel(title, Theme::textPrimary, this)),
      message_(makeLabel(message, Theme::textSecondary, this)),
      actions_(new QWidget(this)),
      actionsLayout_(new QHBoxLayout(actions_)) {
  layout_->setContentsMargins(20, 20, 20, 20);
  layout_->setSpacing(8);
  layout_->addWidget(symbol_, 0, Qt::AlignHCenter);
  layout_->addSpacing(2);  // under the symbol, on top of the spacing
  layout_->addWidget(title_, 0, Qt::AlignHCenter);
  message_->setWordWrap(true);
  layout_->addWidget(message_);
  actionsLayout_->setContentsMargins(0, 6, 0, 0);
  actionsLayout_->setSpacing(8);
  layout_->addWidget(actions_, 0, Qt::AlignHCenter);
  actions_->hide();  // until it holds something
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  refresh();
  followTextScale(this, [this] { refresh(); });
}

void EmptyStateView::addAction(QWidget* action) {
  actionsLayout_->addWidget(action);
  actions_->show();
}

void EmptyStateView::setTitle(const QString& title) {
  title_->setText(title);
}

void EmptyStateView::setMessage(const QString& message) {
  message_->setText(message);
}

void EmptyStateView::refresh() {
  const Sizes sizes = currentSizes();
  title_->setFont(KitFonts::font(this, sizes.font(13), FontWeight::semibold));
  message_->setFont(KitFonts::font(this, sizes.font(11)));
  setMaximumWidth(sizes.length(300));
  symbol_->updateGeometry();
}

}  // namespace quorvale::app
