/*
 * Handles scrolling, painting, clicks, drags and menus for a bin view, and leaves the geometry to
 * the subclass through itemRect(), itemAt(), contentHeight(), rowsIn() and relayout(). The
 * subclass works in content coordinates while events and painting use viewport coordinates;
 * verticalOffset() converts between them. A left-button gesture lives in `press_` from the press
 * until a release, a drag or a double click ends it. The selection is the editor state's and not
 * Qt's: a click goes to the workspace, and the result returns through the model's change notices.
 */
#include "app/bin/bin_item_view.hpp"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "app/bin/bin_accessible.hpp"
#include "app/bin/bin_context_menu.hpp"
#include "app/keys/focus_keys.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/asset_drag_payload.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

BinItemView::BinItemView(BinItemModel& model, BinServices services, QWidget* parent)
    : QAbstractItemView(parent),
      model_(model),
      services_(std::move(services)),
      tiles_(model.workspace().thumbnails()) {
  setModel(&model);
  // Qt's own selection stays off, so it cannot compete with the one in the editor state.
  setSelectionMode(NoSelection);
  setEditTriggers(NoEditTriggers);
  // A Tab stop as well as a click's: the keyboard reaches the photos as it does any panel.
  setFocusPolicy(Qt::StrongFocus);
  // The window's single keys act on the bin; its own keys are the catalog's.
  setFocusKind(this, FocusKind::canvas);
  setFrameShape(QFrame::NoFrame);
  // Qt's built-in drag is off because mouseMoveEvent() starts the drag itself.
  setDragEnabled(false);
  setAcceptDrops(false);
  // Makes the scroll bar's value a pixel offset, which verticalOffset() depends on.
  setVerticalScrollMode(ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  // Promises Qt that every exposed pixel gets painted, which paintEvent() keeps by filling the
  // area first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&model, &QAbstractItemModel::modelReset, this, &BinItemView::layoutChanged);
  // Thumbnails arrive after the first paint, so each new generation in the store needs a repaint
  // to appear.
  connect(&model.workspace().thumbnails(), &ThumbnailStore::generationChanged, viewport(),
          qOverload<>(&QWidget::update));
  connect(&TextScale::shared(), &TextScale::changed, this, &BinItemView::layoutChanged);
  // The photo the selection keys (or a click) last chose stays in view.
  connect(&model.workspace().editor(), &EditorState::binCursorChanged, this, [this] {
    // A cursor on an asset the search hides gives row -1 and so an invalid index, which scrollTo()
    // ignores.
    if (const auto& cursor = model_.workspace().editor().binCursor())
      scrollTo(model_.index(model_.rowOf(*cursor)));
  });
  watchBinAccessibility(this);
}

// With both keys held, Control wins over Shift. On macOS, Qt reports the Command key as Control.
SelectionLogic::Modifier BinItemView::modifierFor(Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) return SelectionLogic::Modifier::toggle;
  if (modifiers & Qt::ShiftModifier) return SelectionLogic::Modifier::extend;
  return SelectionLogic::Modifier::none;
}

int BinItemView::verticalOffset() const {
  return verticalScrollBar()->value();
}

// An item at content y 500 with the view scrolled by 300 lies at 200 here. indexAt() goes the
// other way and adds the offset.
QRect BinItemView::visualRect(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  return itemRect(index.row()).translated(0, -verticalOffset());
}

QModelIndex BinItemView::indexAt(const QPoint& point) const {
  const int row = itemAt(point + QPoint(0, verticalOffset()));
  return row < 0 ? QModelIndex() : model_.index(row);
}

// Scrolls by the least that brings the item in, and ignores the hint. QRect::bottom() is the last
// pixel inside, hence the + 1: an item from 900 to 1099 in a viewport 600 high sets 1099 - 600 + 1
// = 500, showing 500 to 1099.
void BinItemView::scrollTo(const QModelIndex& index, ScrollHint) {
  if (!index.isValid()) return;
  const QRect rect = itemRect(index.row());
  const int top = verticalOffset();
  const int height = viewport()->height();
  if (rect.top() < top) {
    verticalScrollBar()->setValue(rect.top());
  } else if (rect.bottom() > top + height) {
    verticalScrollBar()->setValue(rect.bottom() - height + 1);
  }
}

void BinItemView::updateGeometries() {
  const int height = viewport()->height();
  // Content 1500 high in a viewport of 600 scrolls from 0 to 900; shorter content gives 0 and no
  // scrolling. setRange() also pulls an offset that is now too large back into range.
  verticalScrollBar()->setRange(0, std::max(0, contentHeight() - height));
  verticalScrollBar()->setPageStep(std::max(1, height));
  verticalScrollBar()->setSingleStep(20);
}

void BinItemView::layoutChanged() {
  // relayout() must come first, because the scroll range is computed from the new content height.
  relayout();
  updateGeometries();
  viewport()->update();
}

void BinItemView::resizeEvent(QResizeEvent* event) {
  QAbstractItemView::resizeEvent(event);
  layoutChanged();
}

void BinItemView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect exposed = event->rect();
  painter.fillRect(exposed, Theme::panel);
  const int offset = verticalOffset();
  const auto [first, last] = rowsIn(exposed.top() + offset, exposed.bottom() + offset);
  QAbstractItemDelegate* delegate = itemDelegate();
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  for (int row = first; row < last; ++row) {
    // Only the rectangle differs from row to row; selection and the rest the delegate looks up
    // itself.
    option.rect = itemRect(row).translated(0, -offset);
    // rowsIn() narrows by height alone, so in a grid some of its cells can lie beside the exposed
    // area.
    if (!option.rect.intersects(exposed)) continue;
    delegate->paint(&painter, option, model_.index(row));
  }
}

// Dragging a selected item takes the whole visible selection along, while dragging an unselected
// one takes only itself.
std::vector<Uuid> BinItemView::dragIdentifiers(int row) const {
  const MediaAsset* asset = model_.asset(row);
  if (!asset) return {};
  if (model_.isSelected(row)) return model_.visibleSelection();
  return {asset->id};
}

QMenu* BinItemView::contextMenuFor(int row) {
  const MediaAsset* asset = model_.asset(row);
  if (!asset) return nullptr;
  return BinContextMenu::make(model_.workspace(), *asset, services_, this);
}

void BinItemView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // Other buttons pass on to the parent; the context menu has its own event.
    event->ignore();
    return;
  }
  const QPoint position = event->position().toPoint();
  // Nothing is selected yet, since the press may become a drag. Row and modifiers are fixed now,
  // so scrolling or letting go of a key before the release does not change what the click means.
  press_ = Press{position, itemAt(position + QPoint(0, verticalOffset())), event->modifiers()};
  event->accept();
}

void BinItemView::mouseMoveEvent(QMouseEvent* event) {
  if (!press_ || !(event->buttons() & Qt::LeftButton)) return;
  // Sums both axes: with a start distance of 10, moving 6 across and 3 down is still a click, and
  // 6 and 4 starts the drag.
  if ((event->position().toPoint() - press_->position).manhattanLength() <
      QApplication::startDragDistance()) {
    return;
  }
  const int row = press_->row;
  // Cleared before the drag starts, so neither a later move nor the release acts on it again. A
  // drag from empty space therefore ends without selecting anything.
  press_.reset();
  if (row < 0) return;
  // The drag leaves the selection and the active panel as they are.
  QMimeData* mime = makeAssetDragMimeData(dragIdentifiers(row));
  // When set, the launcher receives the data in place of a QDrag, which would otherwise take
  // ownership of it.
  if (dragLauncher) {
    dragLauncher(mime);
    return;
  }
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void BinItemView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !press_) return;
  const Press press = *press_;
  press_.reset();
  // Stays empty for a click on empty space, and the workspace is still told.
  std::optional<Uuid> id;
  if (const MediaAsset* asset = model_.asset(press.row)) id = asset->id;
  model_.workspace().selectBinAsset(id, modifierFor(press.modifiers));
}

void BinItemView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The first click already selected; the second press is not a tap of its own.
  press_.reset();
  // Clearing the press above makes the release that follows return early, so a double click with
  // Control held does not toggle twice.
  const int row = itemAt(event->position().toPoint() + QPoint(0, verticalOffset()));
  if (const MediaAsset* asset = model_.asset(row)) model_.workspace().addClips({asset->id});
}

void BinItemView::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Keyboard) {
    // From the keyboard, the menu is about the first selected photo, shown where it is.
    const auto& selected = model_.workspace().editor().binSelection();
    // Goes by row because the selection is a set without display order. If no selected photo is
    // visible, no menu opens.
    for (int row = 0; row < model_.rowCount(); ++row) {
      const MediaAsset* asset = model_.asset(row);
      if (asset == nullptr || !selected.contains(asset->id)) continue;
      const QRect cell = visualRect(model_.index(row, 0));
      if (QMenu* menu = contextMenuFor(row)) menu->popup(viewport()->mapToGlobal(cell.center()));
      return;
    }
    return;
  }
  const int row = itemAt(event->pos() + QPoint(0, verticalOffset()));
  if (QMenu* menu = contextMenuFor(row)) menu->popup(event->globalPos());
}

void BinItemView::keyPressEvent(QKeyEvent* event) {
  // Ignored keys travel on to the parent widget; the base class would use them for its own
  // navigation and type-to-find.
  event->ignore();
}

}  // namespace quorvale::app
