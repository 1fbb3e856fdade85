/*
 * Stacks a symbol, a title, a message and a row of actions in one centred column. The constructor
 * builds all the parts once, then `refresh` applies whatever depends on the text scale, at once
 * and again on each change of scale. The action row stays hidden until `addAction` puts a widget
 * in it.
 */
#include "app/kit/empty_state_view.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/kit/styled_label.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

const LabelStyle titleStyle{
    .points = 13, .colour = Theme::textPrimary, .weight = FontWeight::semibold};
const LabelStyle messageStyle{.points = 11, .colour = Theme::textSecondary, .wrap = true};

}  // namespace

EmptyStateView::EmptyStateView(std::string systemImage, const QString& title,
                               const QString& message, QWidget* parent)
    : QWidget(parent),
      layout_(new QVBoxLayout(this)),
      symbol_(new SymbolView(std::move(systemImage), 28, Theme::textTertiary, this)),
      title_(styledLabel(title, titleStyle, this)),
      message_(styledLabel(message, messageStyle, this)),
      actions_(new QWidget(this)),
      actionsLayout_(new QHBoxLayout(actions_)) {
  layout_->setContentsMargins(20, 20, 20, 20);
  layout_->setSpacing(8);
  layout_->addWidget(symbol_, 0, Qt::AlignHCenter);
  layout_->addSpacing(2);  // under the symbol, on top of the spacing
  title_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  layout_->addWidget(title_, 0, Qt::AlignHCenter);
  layout_->addWidget(message_);
  actionsLayout_->setContentsMargins(0, 6, 0, 0);
  actionsLayout_->setSpacing(8);
  layout_->addWidget(actions_, 0, Qt::AlignHCenter);
  // A visible empty row would still add its top margin and the layout's spacing below the message.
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
  // The styles are given in unscaled points, so both labels need them applied again after a change
  // of scale.
  applyLabelStyle(title_, titleStyle);
  applyLabelStyle(message_, messageStyle);
  // The cap scales with the text, so 300 becomes 375 at a scale of 1.25.
  setMaximumWidth(sizes.length(300));
  symbol_->updateGeometry();
}

}  // namespace quorvale::app
