/*
 * Lays out the bin's footer: a count on the left and, in grid mode, a thumbnail slider between two
 * photo glyphs on the right. The footer holds no counts or settings of its own. It reads them from
 * the model, the workspace and the preferences, and the refresh methods run when those signal a
 * change. The slider writes to the preferences, whose change signal sets the slider in turn, so a
 * size changed elsewhere shows here too.
 */
#include "app/bin/bin_footer.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <functional>

#include "app/bin/bin_count_text.hpp"
#include "app/bin/bin_item_model.hpp"
#include "app/bin/bin_metrics.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/kit/themed_slider.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

// A "photo" symbol at a font size the metrics give.
class PhotoGlyph : public QWidget {
 public:
  // The size comes as a function of the metrics, not a number, so it is worked out again at the
  // current text scale.
  PhotoGlyph(std::function<double(const BinMetrics&)> points, QWidget* parent)
      : QWidget(parent), points_(std::move(points)) {}
  QSize sizeHint() const override {
    // Rounds up and adds a pixel of room: a font size of 9.5 gives a side of 11.
    const int side = static_cast<int>(std::ceil(points_(BinMetrics(currentSizes())))) + 1;
    return {side, side};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintSymbol(painter, this, "photo", QRectF(rect()), points_(BinMetrics(currentSizes())),
                Theme::textTertiary);
  }

 private:
  std::function<double(const BinMetrics&)> points_;
};

}  // namespace

BinFooter::BinFooter(Workspace& workspace, const BinItemModel& model, QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      model_(model),
      count_(new QLabel(this)),
      smallGlyph_(new PhotoGlyph([](const BinMetrics& m) { return m.smallFooterGlyphFont; }, this)),
      slider_(new ThemedSlider(this)),
      largeGlyph_(
          new PhotoGlyph([](const BinMetrics& m) { return m.largeFooterGlyphFont; }, this)) {
  setObjectName(QStringLiteral("bin.footer"));
  count_->setObjectName(QStringLiteral("bin.footer.count"));
  count_->setTextFormat(Qt::PlainText);
  QPalette palette = count_->palette();
  palette.setColor(QPalette::WindowText, Theme::textSecondary);
  count_->setPalette(palette);
  slider_->setObjectName(QStringLiteral("bin.thumbnailSize"));
  slider_->setAccessibleName(QStringLiteral("Thumbnail size"));
  // The range is set before the first value is given further down.
  slider_->setRange(Preferences::minBinThumbnailSize, Preferences::maxBinThumbnailSize);
  slider_->setFixedWidth(80);
  slider_->onChange = [this](double value) { workspace_.preferences().setBinThumbnailSize(value); };

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 0, 10, 0);
  layout->setSpacing(8);
  layout->addWidget(count_, 0, Qt::AlignVCenter);
  // The stretch takes the spare width, holding the count at the left edge and the slider at the
  // right.
  layout->addStretch(1);
  layout->addWidget(smallGlyph_, 0, Qt::AlignVCenter);
  layout->addWidget(slider_, 0, Qt::AlignVCenter);
  layout->addWidget(largeGlyph_, 0, Qt::AlignVCenter);

  Preferences& preferences = workspace.preferences();
  EditorState& editor = workspace.editor();
  // The count text has three inputs, the total, the visible rows and the selection, and each has
  // its own signal here.
  connect(&workspace, &Workspace::assetsChanged, this, &BinFooter::refreshCount);
  connect(&model, &QAbstractItemModel::modelReset, this, &BinFooter::refreshCount);
  connect(&editor, &EditorState::binSelectionChanged, this, &BinFooter::refreshCount);
  connect(&preferences, &Preferences::binViewModeChanged, this, &BinFooter::refreshMode);
  connect(&preferences, &Preferences::binThumbnailSizeChanged, this, [this] {
    slider_->setValue(Mixed<double>::uniform(workspace_.preferences().binThumbnailSize()));
  });
  // The signals report later changes only, so the starting value, fonts, count and mode are set by
  // hand from here on.
  slider_->setValue(Mixed<double>::uniform(preferences.binThumbnailSize()));
  refreshFonts();
  followTextScale(this, [this] { refreshFonts(); });
  refreshCount();
  refreshMode();
}

QString BinFooter::countText() const {
  return count_->text();
}

// Asks whether the slider was hidden explicitly; isVisible() would also be false while the
// footer's window isn't shown.
bool BinFooter::showsSlider() const {
  return !slider_->isHidden();
}

// Rows in the model are the visible photos and the workspace's assets are the total, so a search
// leaving 3 rows of 12 reads "3 of 12".
void BinFooter::refreshCount() {
  const std::int64_t visible = model_.rowCount();
  count_->setText(
      binCountText(visible, static_cast<std::int64_t>(workspace_.assets().size()),
                   static_cast<std::int64_t>(workspace_.editor().binSelection().size())));
}

// The glyphs are hidden together with the slider, since they only label its two ends.
void BinFooter::refreshMode() {
  const bool grid = workspace_.preferences().binViewMode() == BinViewMode::grid;
  smallGlyph_->setVisible(grid);
  slider_->setVisible(grid);
  largeGlyph_->setVisible(grid);
}

void BinFooter::refreshFonts() {
  const BinMetrics m(currentSizes());
  count_->setFont(KitFonts::font(this, m.footerCountFont));
  // The height follows the text scale, so it is fixed anew along with the font.
  setFixedHeight(m.footerHeight);
  smallGlyph_->updateGeometry();
  largeGlyph_->updateGeometry();
}

QSize BinFooter::sizeHint() const {
  return QSize(200, BinMetrics(currentSizes()).footerHeight);
}

void BinFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::raised);
  // Drawn after the background, which would otherwise cover this one-pixel line along the top
  // edge.
  painter.fillRect(QRect(0, 0, width(), 1), Theme::separator);
}

}  // namespace quorvale::app
