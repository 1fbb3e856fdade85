/*
 * Shows a symbol, a title, a message and a button in a centred column on the panel colour. The
 * constructor builds the column once; refreshFonts() then sets fonts and colours, at the start and
 * again when the text scale changes. The title is fixed at construction, while setMessage() can
 * replace the message later.
 */
#include "app/bin/bin_empty_state.hpp"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

// Draws one symbol, reading the current sizes at each paint and each size request, so it holds no
// scaled value that could go stale.
class Glyph : public QWidget {
 public:
  Glyph(std::string symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {}
  QSize sizeHint() const override {
    const int side = currentSizes().length(34);
    return {side, side};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintSymbol(painter, this, symbol_, QRectF(rect()), currentSizes().font(30),
                Theme::textTertiary);
  }

 private:
  std::string symbol_;
};

}  // namespace

BinEmptyState::BinEmptyState(std::string symbol, const QString& title, const QString& buttonTitle,
                             QWidget* parent)
    : QWidget(parent),
      symbol_(std::move(symbol)),
      glyph_(new Glyph(symbol_, this)),
      title_(new QLabel(title, this)),
      message_(new QLabel(this)),
      button_(new BarButton(buttonTitle, false, this)) {
  // Plain text keeps a message containing markup characters from being read as rich text.
  for (QLabel* label : {title_, message_}) {
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
  }
  title_->setObjectName(QStringLiteral("bin.emptyState.title"));
  message_->setObjectName(QStringLiteral("bin.emptyState.message"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(8);
  // This stretch and the equal one at the end share the spare height, which centres the column.
  layout->addStretch(1);
  layout->addWidget(glyph_, 0, Qt::AlignHCenter);
  layout->addWidget(title_);
  layout->addWidget(message_);
  layout->addSpacing(4);
  layout->addWidget(button_, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  refreshFonts();
  followTextScale(this, [this] { refreshFonts(); });
}

void BinEmptyState::refreshFonts() {
  const Sizes sizes = currentSizes();
  title_->setFont(KitFonts::font(this, sizes.font(13), FontWeight::semibold));
  message_->setFont(KitFonts::font(this, sizes.font(11)));
  // One palette copy serves both labels, so the text colour must be set again before the message
  // takes it.
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, Theme::textPrimary);
  title_->setPalette(palette);
  palette.setColor(QPalette::WindowText, Theme::textSecondary);
  message_->setPalette(palette);
  // The glyph's size hint depends on the scale, and the layout won't ask for it again unless told.
  glyph_->updateGeometry();
}

void BinEmptyState::setMessage(const QString& message) {
  message_->setText(message);
}
QString BinEmptyState::title() const {
  return title_->text();
}
QString BinEmptyState::message() const {
  return message_->text();
}

void BinEmptyState::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::panel);
}

}  // namespace quorvale::app
