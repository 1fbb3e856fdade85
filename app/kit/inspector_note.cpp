/*
 * Lays out an optional symbol beside a wrapping label. The constructor picks the text colour from
 * the tint once, while `refresh` sets the font and lines the symbol up with the first line, at
 * construction and after each change of text scale.
 */
#include "app/kit/inspector_note.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/kit_fonts.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

InspectorNote::InspectorNote(const QString& text, std::string systemImage, QColor tint,
                             QWidget* parent)
    : QWidget(parent), tint_(tint), label_(new QLabel(text, this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  // Without a symbol name both symbol pointers stay null, which `refresh` checks before it aligns
  // anything.
  if (!systemImage.empty()) {
    symbol_ = new SymbolView(std::move(systemImage), 9.5, tint_, this);
    symbolColumn_ = new QVBoxLayout;
    symbolColumn_->setSpacing(0);
    symbolColumn_->addWidget(symbol_);
    // The stretch takes the spare height of a wrapped note, so the symbol stays at the top and is
    // not centred on all the lines.
    symbolColumn_->addStretch(1);
    row->addLayout(symbolColumn_);
  }
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  QPalette p = label_->palette();
  p.setColor(QPalette::WindowText, textColour());
  label_->setPalette(p);
  row->addWidget(label_, 1);
  refresh();
  followTextScale(this, [this] { refresh(); });
}

QColor InspectorNote::textColour() const {
  return tint_ == Theme::textTertiary ? Theme::textTertiary : Theme::textSecondary;
}

void InspectorNote::setText(const QString& text) {
  label_->setText(text);
}

void InspectorNote::refresh() {
  const Sizes sizes = currentSizes();
  const QFont& font = KitFonts::font(this, sizes.font(10.5));
  label_->setFont(font);
  if (symbol_) {
    // The symbol sits on the first line: centred on it, as a baseline alignment of a symbol
    // with its text looks.
    const double line = QFontMetricsF(font).height();
    const int top = std::max(0, static_cast<int>(std::lround((line - symbol_->side()) / 2)));
    symbolColumn_->setContentsMargins(0, top, 0, 0);
  }
}

}  // namespace quorvale::app
