/*
 * Draws the bin as a table whose geometry is plain arithmetic: a row lies at its number times one
 * row height, and the delegate paints it from a row-local layout shifted to the row's corner.
 * BinList::follow() picks the columns from the whole widget's width and hands the same set to the
 * header and the rows, so titles and cells agree. Sort headers hold no sort state; a click writes
 * the preferences, whose change signals trigger the repaint. Sizes come from BinMetrics, which
 * must be built again when the text scale changes.
 */
#include "app/bin/bin_list.hpp"

#include <QDateTime>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "core/base/byte_count_text.hpp"

namespace quorvale::app {

namespace {

constexpr double thumbnailRadius = 2;
const QString emDash = QStringLiteral("—");

// Cuts in the middle, so that the start of a file name and its extension both stay readable.
QString elided(const QFont& font, const QString& text, int width) {
  const QFontMetrics fm(font);
  return fm.horizontalAdvance(text) <= width ? text : fm.elidedText(text, Qt::ElideMiddle, width);
}

}  // namespace

QString binTakenText(const MediaAsset& asset) {
  if (!asset.dateTaken) return emDash;
  // Multiplies before the cast so that fractions of a second survive: 1.5 seconds becomes 1500 ms.
  // The resulting QDateTime is in local time.
  const auto millis = static_cast<qint64>(asset.dateTaken->unixSeconds() * 1000.0);
  return QLocale().toString(QDateTime::fromMSecsSinceEpoch(millis), QLocale::ShortFormat);
}

// With Size active and ascending, a click on Size makes it descending; a click on Name then orders
// by name, ascending again, whatever the direction was.
void binSortClick(Preferences& preferences, BinOrder order) {
  if (preferences.binOrder() == order) {
    preferences.setBinAscending(!preferences.binAscending());
    return;
  }
  preferences.setBinOrder(order);
  preferences.setBinAscending(true);
}

// --- Rows ---------------------------------------------------------------------------------

BinListDelegate::BinListDelegate(BinListView& view) : QAbstractItemDelegate(&view), view_(view) {}

// Uses the same width and row height as BinListView::itemRect(), and the two must stay equal.
QSize BinListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(view_.viewport()->width(), view_.metrics().rowHeight);
}

// Shared by paint() and helpEvent(), so the tooltip's hit area is exactly the badge as drawn. The
// width grows with the number shown, which is why the badge is placed from the column's right
// edge.
QRectF BinListDelegate::usageBadgeRect(const QRect& row, std::int64_t usage) const {
  const BinListRowLayout layout = view_.rowLayout();
  const QSizeF size = BinItemPainting::usageBadgeSize(view_.viewport(), usage, view_.metrics());
  const QRect uses = layout.uses.translated(row.topLeft());
  // QRect::right() is the last pixel inside the rectangle, so the 1 gives the true edge.
  return QRectF(uses.right() + 1 - size.width(), uses.center().y() + 0.5 - size.height() / 2,
                size.width(), size.height());
}

// Paints from back to front: row background, thumbnail, then text. The layout is relative to the
// row, so each rectangle is translated by the row's top left corner before use.
void BinListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  const BinItemModel& model = view_.binModel();
  const int row = index.row();
  const MediaAsset* asset = model.asset(row);
  // The model may have no asset for the row; then nothing is drawn, not even the background.
  if (!asset) return;
  const BinMetrics& m = view_.metrics();
  const QWidget* widget = view_.viewport();
  const bool selected = model.isSelected(row);
  const bool offline = model.isOffline(row);
  const QRect rect = option.rect;

  // Selection replaces the stripe rather than lying over it. Otherwise odd rows get a barely
  // visible white tint, with an alpha of 5 out of 255.
  if (selected) {
    painter->fillRect(rect, Theme::withOpacity(Theme::accent, 0.16));
    painter->fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), Theme::accent);
  } else if (row % 2 == 1) {
    painter->fillRect(rect, QColor(255, 255, 255, qRound(255 * 0.018)));
  }

  const BinListRowLayout layout = view_.rowLayout();
  const QPoint origin = rect.topLeft();
  BinItemPainting::paintThumbnail(*painter, widget, view_.tiles(), *asset,
                                  ThumbnailStore::Size::small, offline,
                                  QRectF(layout.thumbnail.translated(origin)), thumbnailRadius, m);

  // Name over pixel size, centred as a pair.
  const QFont& nameFont = KitFonts::font(widget, m.itemFont);
  const QFont& dimensionsFont =
      KitFonts::font(widget, m.dimensionsFont, FontWeight::regular, false, FontFace::digits);
  const QFontMetrics nameMetrics(nameFont);
  const QFontMetrics dimensionsMetrics(dimensionsFont);
  const QRect name = layout.name.translated(origin);
  // Centres both lines as one block: in a row 30 high, lines of 14 and 12 make 26, so the name
  // starts 2 below the top. If the fonts outgrow the row, the offset turns negative and the block
  // spills over both edges.
  const int stack = nameMetrics.height() + dimensionsMetrics.height();
  const int top = name.top() + (name.height() - stack) / 2;
  painter->setFont(nameFont);
  painter->setPen(offline ? Theme::danger : Theme::textPrimary);
  painter->drawText(QRect(name.left(), top, name.width(), nameMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    elided(nameFont, QString::fromStdString(asset->fileName), name.width()));
  painter->setFont(dimensionsFont);
  painter->setPen(Theme::textTertiary);
  painter->drawText(
      QRect(name.left(), top + nameMetrics.height(), name.width(), dimensionsMetrics.height()),
      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
      QStringLiteral("%1 × %2")
          .arg(static_cast<qlonglong>(asset->pixelWidth))
          .arg(static_cast<qlonglong>(asset->pixelHeight)));

  // Sizes and dates carry units and month names: words, so the interface face.
  const QFont& figures = KitFonts::font(widget, m.itemFont);
  painter->setFont(figures);
  painter->setPen(Theme::textSecondary);
  const BinListColumns columns = view_.columns();
  // The layout leaves the rectangle of a hidden column unset, so the same column flags must guard
  // the drawing here and for the date.
  if (columns.size) {
    painter->drawText(layout.size.translated(origin),
                      Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      QString::fromStdString(byteCountText(asset->fileSize)));
  }
  if (columns.date) {
    const QRect taken = layout.taken.translated(origin);
    painter->drawText(taken, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      elided(figures, binTakenText(*asset), taken.width()));
  }
  const std::int64_t usage = model.usage(row);
  if (usage >= 1) {
    BinItemPainting::paintUsageBadge(*painter, widget, usageBadgeRect(rect, usage), usage, m);
  } else {
    painter->setPen(Theme::textTertiary);
    painter->drawText(layout.uses.translated(origin),
                      Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, emDash);
  }
}

// Returns false for anything but a tooltip request over a valid row. Over a row but off its badge
// the tip is hidden and the event still counts as handled, so a stale tip can't linger.
bool BinListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView*,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid()) return false;
  const std::int64_t usage = view_.binModel().usage(index.row());
  if (usage >= 1 && usageBadgeRect(option.rect, usage).contains(event->pos())) {
    QToolTip::showText(event->globalPos(), BinItemPainting::usageHelp(usage), view_.viewport());
  } else {
    QToolTip::hideText();
  }
  return true;
}

// The delegate is a member and also, through its constructor, a QObject child of the view. That is
// sound because members are destroyed before the QObject base deletes its children, and a dying
// child takes itself off its parent's list.
BinListView::BinListView(BinItemModel& model, BinServices services, QWidget* parent)
    : BinItemView(model, std::move(services), parent), delegate_(*this), metrics_(currentSizes()) {
  setObjectName(QStringLiteral("bin.list"));
  setAccessibleName(QStringLiteral("Media list"));
  setItemDelegate(&delegate_);
  // A permanent bar keeps the viewport's width independent of the number of rows, and lets BinList
  // reserve a fixed strip for it in the header.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Only the sizes that depend on the text scale are cached. Width is read from the viewport
// whenever a row is laid out, so a resize needs nothing more here.
void BinListView::relayout() {
  metrics_ = BinMetrics(currentSizes());
}

// Columns affect neither row height nor content height, so a repaint is enough and the scroll
// range stays valid.
void BinListView::setColumns(BinListColumns columns) {
  if (columns == columns_) return;
  columns_ = columns;
  viewport()->update();
}

BinListRowLayout BinListView::rowLayout() const {
  return BinListRowLayout::make(metrics_, viewport()->width(), columns_);
}

QRect BinListView::itemRect(int row) const {
  return QRect(0, row * metrics_.rowHeight, viewport()->width(), metrics_.rowHeight);
}

int BinListView::itemAt(QPoint point) const {
  // Negative y must be refused before dividing: integer division rounds toward zero, so -5 / 30
  // would give row 0.
  if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return -1;
  const int row = point.y() / metrics_.rowHeight;
  return row < binModel().rowCount() ? row : -1;
}

int BinListView::contentHeight() const {
  return binModel().rowCount() * metrics_.rowHeight;
}

// With rows 30 high, the band 45…100 gives {1, 4}, which is rows 1, 2 and 3. The row holding y1 is
// included, and clamping makes an empty model give {0, 0}.
std::pair<int, int> BinListView::rowsIn(int y0, int y1) const {
  const int count = binModel().rowCount();
  const int first = std::clamp(y0 / metrics_.rowHeight, 0, count);
  const int last = std::clamp(y1 / metrics_.rowHeight + 1, first, count);
  return {first, last};
}

// --- Header -------------------------------------------------------------------------------

BinSortHeader::BinSortHeader(Preferences& preferences, QString title, BinOrder order,
                             Qt::Alignment alignment, QWidget* parent)
    : QAbstractButton(parent), preferences_(preferences), order_(order), alignment_(alignment) {
  setText(title);
  setToolTip(QStringLiteral("Sort by ") + title);
  setAccessibleName(QStringLiteral("Sort by ") + title);
  setObjectName(QStringLiteral("bin.sort.") + title);
  // Clicking a title must not take the keyboard focus away from where it was.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  connect(this, &QAbstractButton::clicked, this, [this] { binSortClick(preferences_, order_); });
  // Every header listens, not just the clicked one, so the column that loses the order also drops
  // its chevron, and a change made elsewhere shows up too.
  connect(&preferences, &Preferences::binOrderChanged, this, qOverload<>(&QWidget::update));
  connect(&preferences, &Preferences::binAscendingChanged, this, qOverload<>(&QWidget::update));
}

bool BinSortHeader::isActive() const {
  return preferences_.binOrder() == order_;
}

// Leaves room for the chevron even while inactive, so that becoming active doesn't change the size
// asked for.
QSize BinSortHeader::sizeHint() const {
  const BinMetrics m(currentSizes());
  const QFontMetrics fm(KitFonts::font(this, m.headerFont, FontWeight::semibold));
  return QSize(fm.horizontalAdvance(text()) + 3 + static_cast<int>(m.chevronFont) + 2,
               m.headerHeight);
}

void BinSortHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const BinMetrics m(currentSizes());
  const QFont& font = KitFonts::font(this, m.headerFont, FontWeight::semibold);
  const QFontMetrics fm(font);
  const bool active = isActive();
  const QColor colour = active ? Theme::textPrimary : Theme::textSecondary;
  const int titleWidth = fm.horizontalAdvance(text());
  const int chevron = active ? static_cast<int>(std::ceil(m.chevronFont)) : 0;
  // The chevron counts only while active, so a right-aligned title moves left to make room: in a
  // width of 64, a title of 30 starts at 34, or at 24 with a chevron of 7 and its gap of 3.
  const int total = titleWidth + (active ? 3 + chevron : 0);
  int x = alignment_ & Qt::AlignRight ? width() - total : 0;
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QRect(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
  if (active) {
    x += titleWidth + 3;
    paintSymbol(painter, this, preferences_.binAscending() ? "chevron.up" : "chevron.down",
                QRectF(x, 0, chevron, height()), m.chevronFont, colour);
  }
}

BinListHeader::BinListHeader(Preferences& preferences, QWidget* parent)
    : QWidget(parent),
      name_(new BinSortHeader(preferences, QStringLiteral("Name"), BinOrder::name, Qt::AlignLeft,
                              this)),
      size_(new BinSortHeader(preferences, QStringLiteral("Size"), BinOrder::fileSize,
                              Qt::AlignRight, this)),
      taken_(new BinSortHeader(preferences, QStringLiteral("Taken"), BinOrder::dateTaken,
                               Qt::AlignLeft, this)) {
  setObjectName(QStringLiteral("bin.listHeader"));
  // Height and positions both depend on the scale, so the callback redoes both; the two calls
  // after it set up the first state.
  followTextScale(this, [this] {
    setFixedHeight(BinMetrics(currentSizes()).headerHeight);
    place();
  });
  setFixedHeight(BinMetrics(currentSizes()).headerHeight);
  place();
}

QSize BinListHeader::sizeHint() const {
  return QSize(200, BinMetrics(currentSizes()).headerHeight);
}

// follow() calls this on each resize, so unchanged values return early; a mere change of width is
// handled by resizeEvent().
void BinListHeader::setColumns(BinListColumns columns, int trailingExtra) {
  if (columns == columns_ && trailingExtra == trailingExtra_) return;
  columns_ = columns;
  trailingExtra_ = trailingExtra;
  place();
  update();
}

// `trailingExtra_` is the strip beside the rows taken by the scroll bar. The header spans that
// strip too, so it must be subtracted to keep Uses above its column.
QRect BinListHeader::usesRect() const {
  const BinMetrics m(currentSizes());
  const int right = width() - 10 - trailingExtra_;
  return QRect(right - m.usesColumn, 0, m.usesColumn, height());
}

// Works from right to left like BinListRowLayout::make(), and the two must change together or the
// titles drift off their columns. With width 500, a strip of 15 and columns of 36, 122 and 64,
// Uses starts at 439, Taken at 317 and Size at 243; a thumbnail of 30 puts Name at 40, with the
// remaining 203.
void BinListHeader::place() {
  const BinMetrics m(currentSizes());
  const int h = m.headerHeight;
  int right = usesRect().left();
  taken_->setVisible(columns_.date);
  if (columns_.date) {
    taken_->setGeometry(right - m.takenColumn, 0, m.takenColumn, h);
    right -= m.takenColumn + 10;
  }
  size_->setVisible(columns_.size);
  if (columns_.size) {
    size_->setGeometry(right - m.sizeColumn, 0, m.sizeColumn, h);
    right -= m.sizeColumn;
  }
  const int left = m.listThumbWidth + 10;
  name_->setGeometry(left, 0, std::max(0, right - left), h);
}

void BinListHeader::resizeEvent(QResizeEvent*) {
  place();
}

void BinListHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const BinMetrics m(currentSizes());
  painter.fillRect(rect(), Theme::panel);
  // Translucent, so it needs the panel colour painted beneath it first.
  painter.fillRect(rect(), Theme::withOpacity(Theme::raised, 0.6));
  painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::separator);
  painter.setFont(KitFonts::font(this, m.headerFont, FontWeight::semibold));
  painter.setPen(Theme::textSecondary);
  // Painted text rather than a button, because the bin can't be sorted by this column from here.
  painter.drawText(usesRect(), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Uses"));
}

BinList::BinList(BinItemModel& model, BinServices services, QWidget* parent)
    : QWidget(parent),
      header_(new BinListHeader(model.workspace().preferences(), this)),
      view_(new BinListView(model, std::move(services), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header_);
  layout->addWidget(view_, 1);
  // Gives the header and rows their columns before the first resize event arrives.
  follow();
}

void BinList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  follow();
}

// Chooses by the full width, not the viewport's, so header and rows can't disagree near a
// threshold. The bar's sizeHint() is used because its actual width isn't settled until it has been
// laid out.
void BinList::follow() {
  const BinListColumns columns = BinListColumns::forWidth(width());
  view_->setColumns(columns);
  const QScrollBar* bar = view_->verticalScrollBar();
  header_->setColumns(columns, view_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                                   ? 0
                                   : bar->sizeHint().width());
}

}  // namespace quorvale::app
