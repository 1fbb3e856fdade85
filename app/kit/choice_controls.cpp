/*
 * Three controls for picking one option: a drop-down menu, a row of segments and a three by three
 * grid of positions. A click or key press does not change the stored selection; it calls onSelect,
 * and the owner answers with setSelection, which updates the painting and what assistive
 * technology reads. setSelection never calls onSelect, so setting a value from outside causes no
 * echo. A selection may hold one value, be mixed or be empty. The segments and grid cells are
 * child buttons painted by functions of their owner, which keeps the keyboard focus and handles
 * the keys itself.
 */
#include "app/kit/choice_controls.hpp"

#include <QAbstractButton>
#include <QActionGroup>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/keys/focus_keys.hpp"
#include "app/kit/accessibility.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

// A child button painted by its owner's function, so each segment and cell is its own
// clickable, accessible element.
class PaintedCell : public QAbstractButton {
 public:
  using Painter = std::function<void(QPainter&, const QRectF&)>;
  // The cell refuses focus so that the keys stay with the picker or grid around it. The paint
  // function may use its owner freely, because the cell is the owner's child and goes with it.
  PaintedCell(QWidget* parent, Painter paint) : QAbstractButton(parent), paint_(std::move(paint)) {
    setFocusPolicy(Qt::NoFocus);
    setKitAccessibleRole(this, KitRole::cell);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter, QRectF(rect()));
  }

 private:
  Painter paint_;
};

}  // namespace

// Options are numbered straight through the sections, separators not counted: with {A, B} and {C},
// C is index 2. titles_ is that flat list, and the index given to onSelect and setSelection points
// into it.
InspectorMenu::InspectorMenu(const QString& label, std::vector<std::vector<QString>> sections,
                             QWidget* parent)
    : QPushButton(parent), sections_(std::move(sections)), menu_(new QMenu(this)) {
  setAccessibleName(label);
  setKitAccessibleRole(this, KitRole::comboBox);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  takeKeyboardFocus(this);
  // Space opens the menu; Return is the sheet's, for its default button, as a menu button is
  // no button to Return (keyboard_focus.hpp).
  setAutoDefault(false);
  // Qt would otherwise hide separators that lead, trail or follow one another, as an empty section
  // makes them.
  menu_->setSeparatorsCollapsible(false);
  for (const auto& group : sections_) titles_.insert(titles_.end(), group.begin(), group.end());
  setMenu(menu_);
  // The list opens on the chosen item, highlighted, as a drop-down list does: the arrows go on
  // from there.
  connect(menu_, &QMenu::aboutToShow, this, [this] {
    for (QAction* action : menu_->actions())
      if (action->isChecked()) menu_->setActiveAction(action);
  });
  rebuild();
  followTextScale(this);
}

// Makes the actions anew from sections_ and ticks the one the selection names. A mixed, empty or
// unlisted selection has no index, so nothing is ticked.
void InspectorMenu::rebuild() {
  menu_->clear();
  int index = 0;
  bool first = true;
  const auto chosen = selection_.value();
  for (const auto& group : sections_) {
    if (!first) menu_->addSeparator();
    first = false;
    for (const auto& title : group) {
      QAction* action = menu_->addAction(menuText(title));
      action->setCheckable(true);
      action->setChecked(chosen && *chosen == index);
      // The index is captured by value, since the counter goes on rising after this action is
      // made.
      connect(action, &QAction::triggered, this, [this, index] {
        if (onSelect) onSelect(index);
      });
      ++index;
    }
  }
}

// Takes an index into the flat list and forgets any unlisted title. With three options, -1 and 3
// both become an empty selection, which lets faceText index titles_ without a check of its own.
void InspectorMenu::setSelection(Mixed<int> selection) {
  // An index past the options names none of them.
  if (const auto chosen = selection.value();
      chosen && (*chosen < 0 || *chosen >= static_cast<int>(titles_.size())))
    selection = Mixed<int>::none();
  selection_ = selection;
  unlisted_.reset();
  rebuild();
  // An empty selection is given an empty value here, although the face paints a dash for it.
  setKitAccessibleValue(this, selection_.value() || unlisted_ ? faceText()
                              : selection_.isMixed()          ? QStringLiteral("Mixed")
                                                              : QString());
  updateGeometry();
  update();
}

// Shows a title that is not among the options. The order matters: setSelection clears unlisted_
// and the accessible value, so both are set after it.
void InspectorMenu::setUnlistedSelection(const QString& title) {
  setSelection(Mixed<int>::none());
  unlisted_ = title;
  setKitAccessibleValue(this, title);
  updateGeometry();
  update();
}

// Replaces the options but keeps the chosen index, not the chosen title. titles_ must be refilled
// before setSelection runs, as that checks the index against the new count: index 4 with three
// options left becomes empty. An unlisted title needs no such check and would be lost in
// setSelection, so then the menu alone is rebuilt.
void InspectorMenu::setSections(std::vector<std::vector<QString>> sections) {
  if (sections == sections_) return;
  sections_ = std::move(sections);
  titles_.clear();
  for (const auto& group : sections_) titles_.insert(titles_.end(), group.begin(), group.end());
  if (unlisted_) {
    rebuild();
    update();
  } else {
    setSelection(selection_);
  }
}

QString InspectorMenu::faceText() const {
  if (const auto chosen = selection_.value()) return titles_.at(static_cast<std::size_t>(*chosen));
  if (unlisted_) return *unlisted_;
  return selection_.isMixed() ? QStringLiteral("Mixed") : QStringLiteral("\u2014");
}

QSize InspectorMenu::sizeHint() const {
  // Room for the face text whole: the insets, the text, the gap and the chevron.
  const Sizes sizes = currentSizes();
  // Chosen as in paintEvent, so the text is measured in the font it is drawn with.
  const bool uniform = selection_.value().has_value() || unlisted_.has_value();
  const QFontMetricsF metrics(KitFonts::font(this, sizes.font(11), FontWeight::regular, !uniform));
  const double chevron = sizes.font(8);
  // With a text 150 wide and a chevron of 8 this gives 174; a text 40 wide gives 64, which the
  // minimum below raises to 120.
  const double width = 7 + std::ceil(metrics.horizontalAdvance(faceText())) + 2 + chevron + 7;
  return {std::max(120, static_cast<int>(std::ceil(width))), sizes.length(22)};
}

void InspectorMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.4);
  paintRoundedRect(painter, QRectF(rect()), 4, Theme::raised, Theme::separator);
  const Sizes sizes = currentSizes();
  const bool uniform = selection_.value().has_value() || unlisted_.has_value();
  const double chevron = sizes.font(8);
  // The same insets as in sizeHint: at a width of 120 with a chevron of 8, the text has 96, from 7
  // to 103. A layout may give less than the hint, hence the eliding.
  const QRectF text = QRectF(rect()).adjusted(7, 0, -7 - chevron - 2, 0);
  painter.setFont(KitFonts::font(this, sizes.font(11), FontWeight::regular, !uniform));
  painter.setPen(uniform ? Theme::textPrimary : Theme::textTertiary);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(faceText(), Qt::ElideRight, int(text.width())));
  paintSymbol(painter, this, "chevron.up.chevron.down",
              QRectF(width() - 7 - chevron, 0, chevron, height()), chevron, Theme::textTertiary);
  paintFocusRing(painter, this, QRectF(rect()), 4);
}

// Either `symbols` is empty and the titles are drawn, or it holds one symbol for each title, as
// both are read with the same index. The titles still serve as tooltips and accessible names when
// symbols are drawn.
SegmentedPicker::SegmentedPicker(const QString& label, std::vector<QString> titles,
                                 std::vector<std::string> symbols, QWidget* parent)
    : QWidget(parent), titles_(std::move(titles)), symbols_(std::move(symbols)) {
  setAccessibleName(label);
  setKitAccessibleRole(this, KitRole::group);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  takeKeyboardFocus(this);
  setFocusKind(this, FocusKind::chooser);
  for (std::size_t i = 0; i < titles_.size(); ++i) {
    const int index = static_cast<int>(i);
    auto* segment = new PaintedCell(this, [this, index](QPainter& painter, const QRectF& r) {
      // Read at each painting, so setSelection only has to ask the segments to update.
      const bool chosen = isChosen(index);
      if (chosen) paintRoundedRect(painter, r, 3, Theme::separator);
      const QColor ink = chosen ? Theme::textPrimary : Theme::textSecondary;
      const Sizes sizes = currentSizes();
      if (!symbols_.empty()) {
        const double side = sizes.font(10.5);
        paintSymbol(painter, segments_[static_cast<std::size_t>(index)],
                    symbols_[static_cast<std::size_t>(index)], r, side, ink);
        return;
      }
      QFont font =
          KitFonts::font(this, sizes.font(11), chosen ? FontWeight::semibold : FontWeight::regular);
      const QString& title = titles_[static_cast<std::size_t>(index)];
      const double natural = QFontMetricsF(font).horizontalAdvance(title);
      // Two pixels stay free on each side. A title 100 wide in a segment of 94 is scaled by 0.9;
      // the scale stops at 0.85 to stay readable, even if the title is still too wide.
      if (natural > r.width() - 4)
        font.setPointSizeF(font.pointSizeF() * std::max(0.85, (r.width() - 4) / natural));
      painter.setFont(font);
      painter.setPen(ink);
      painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, title);
    });
    segment->setToolTip(titles_[i]);
    segment->setAccessibleName(titles_[i]);
    connect(segment, &QAbstractButton::clicked, this, [this, index] {
      if (onSelect) onSelect(index);
    });
    segments_.push_back(segment);
  }
  followTextScale(this, [this] { place(); });
}

bool SegmentedPicker::isChosen(int index) const {
  const auto chosen = selection_.value();
  return chosen && *chosen == index;
}

void SegmentedPicker::setSelection(Mixed<int> selection) {
  selection_ = selection;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    setKitAccessibleSelected(segments_[i], isChosen(static_cast<int>(i)));
    segments_[i]->update();
  }
}

QSize SegmentedPicker::sizeHint() const {
  // Every segment gets the width of the widest title as the chosen one draws it, so no title
  // has to shrink or be cut while the row has room.
  const Sizes sizes = currentSizes();
  double widest = sizes.font(10.5) + 12;
  if (symbols_.empty()) {
    const QFontMetricsF metrics(KitFonts::font(this, sizes.font(11), FontWeight::semibold));
    for (const QString& title : titles_)
      widest = std::max(widest, metrics.horizontalAdvance(title) + 16);
  }
  const int n = static_cast<int>(titles_.size());
  // The 4 is the margin of two pixels at either end, and n - 1 the one-pixel gaps: three segments
  // of 60 ask for 186.
  return {static_cast<int>(std::ceil(widest * n)) + 4 + std::max(0, n - 1), sizes.length(22)};
}

void SegmentedPicker::resizeEvent(QResizeEvent*) {
  place();
}

void SegmentedPicker::place() {
  const int n = static_cast<int>(segments_.size());
  // The division by n below needs at least one segment.
  if (n == 0) return;
  const double inner = width() - 4 - (n - 1);
  const int h = currentSizes().length(22) - 4;
  for (int i = 0; i < n; ++i) {
    // Edges are rounded from the exact position rather than adding up rounded widths, so the error
    // does not grow along the row. At width 106 with three segments, inner is 100 and they span 2
    // to 35, 36 to 70 and 71 to 104: widths of 33, 34 and 33, gaps of one, and two pixels left at
    // the end.
    const int x0 = 2 + static_cast<int>(std::round(i * (inner / n + 1)));
    const int x1 = 2 + static_cast<int>(std::round((i + 1) * (inner / n + 1) - 1));
    segments_[static_cast<std::size_t>(i)]->setGeometry(x0, (height() - h) / 2, x1 - x0, h);
  }
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintRoundedRect(painter, QRectF(rect()), 4, Theme::background, Theme::separator);
  // In the margin around the segments, so they never cover it.
  paintFocusRing(painter, this, QRectF(rect()), 4);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
  const int n = static_cast<int>(titles_.size());
  // With nothing chosen or a mixed selection, -1 makes each of the handled keys land on the first
  // segment.
  const int chosen = selection_.value().value_or(-1);
  int next = 0;
  // A picker without segments sends every key to the default branch, which also keeps the
  // remainder by n from dividing by zero.
  switch (n > 0 ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      next = std::max(0, chosen - 1);
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      next = std::min(n - 1, chosen + 1);
      break;
    case Qt::Key_Space:
      // The next segment, round to the first: a two-segment picker flips.
      next = (chosen + 1) % n;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  // An arrow at the end of the row reports the same segment again, so onSelect must bear a
  // repeated index.
  if (onSelect) onSelect(next);
}

QString PositionGrid::cellName(OverlayPosition position) {
  switch (position) {
    case OverlayPosition::topLeft:
      return QStringLiteral("Top Left");
    case OverlayPosition::top:
      return QStringLiteral("Top");
    case OverlayPosition::topRight:
      return QStringLiteral("Top Right");
    case OverlayPosition::left:
      return QStringLiteral("Left");
    case OverlayPosition::center:
      return QStringLiteral("Centre");
    case OverlayPosition::right:
      return QStringLiteral("Right");
    case OverlayPosition::bottomLeft:
      return QStringLiteral("Bottom Left");
    case OverlayPosition::bottom:
      return QStringLiteral("Bottom");
    case OverlayPosition::bottomRight:
      return QStringLiteral("Bottom Right");
  }
  return {};
}

PositionGrid::PositionGrid(const QString& label, QWidget* parent) : QWidget(parent) {
  setAccessibleName(label);
  setKitAccessibleRole(this, KitRole::group);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  takeKeyboardFocus(this);
  setFocusKind(this, FocusKind::chooser);
  // Cells are appended in the order of `rows`, while cell() and setSelection treat the number of a
  // position as its place in cells_. So `rows` must list the positions in the order of their
  // numbers, starting from zero.
  for (const auto& row : rows)
    for (const OverlayPosition position : row) {
      auto* cell = new PaintedCell(this, [this, position](QPainter& painter, const QRectF& r) {
        // One shared position gets the large accent dot. A mixed selection marks the cell of its
        // first value with a small dot in the tertiary text colour, and the other cells keep the
        // separator colour.
        const bool uniform = selection_.value() == position;
        const bool mixedFirst = selection_.isMixed() && selection_.firstValue() == position;
        const QSizeF dot = uniform ? QSizeF(12, 6) : QSizeF(8, 4);
        const QColor colour = uniform      ? Theme::accent
                              : mixedFirst ? Theme::textTertiary
                                           : Theme::separator;
        paintRoundedRect(painter,
                         QRectF(r.center() - QPointF(dot.width() / 2, dot.height() / 2), dot), 1.5,
                         colour);
      });
      cell->setToolTip(cellName(position));
      cell->setAccessibleName(cellName(position));
      connect(cell, &QAbstractButton::clicked, this, [this, position] {
        if (onSelect) onSelect(position);
      });
      cells_.push_back(cell);
    }
  followTextScale(this, [this] { place(); });
}

QWidget* PositionGrid::cell(OverlayPosition position) const {
  return cells_.at(static_cast<std::size_t>(position));
}

void PositionGrid::setSelection(Mixed<OverlayPosition> selection) {
  selection_ = selection;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    setKitAccessibleSelected(cells_[i], selection_.value() == static_cast<OverlayPosition>(i));
    cells_[i]->update();
  }
}

QSize PositionGrid::sizeHint() const {
  const Sizes sizes = currentSizes();
  // Three cells each way and a margin of 3 on every side, as place() lays them out: cells of 22 by
  // 14 make 72 by 48.
  return {3 * sizes.length(22) + 6, 3 * sizes.length(14) + 6};
}

void PositionGrid::resizeEvent(QResizeEvent*) {
  place();
}

void PositionGrid::place() {
  const Sizes sizes = currentSizes();
  const int w = sizes.length(22), h = sizes.length(14);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) cell(rows[r][c])->setGeometry(3 + c * w, 3 + r * h, w, h);
  // The size policy is fixed and the hint follows the text size, so the layout has to ask for it
  // again after a change of scale.
  updateGeometry();
}

void PositionGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintRoundedRect(painter, QRectF(rect()), 4, Theme::background, Theme::separator);
  // In the margin around the cells, so they never cover it.
  paintFocusRing(painter, this, QRectF(rect()), 4);
}

// Arrows move one cell and stop at the edges, where the same position is reported again. With no
// single position chosen, Right starts from the centre and picks the right cell.
void PositionGrid::keyPressEvent(QKeyEvent* event) {
  // From the chosen cell, or the centre while the selection names none.
  const auto from = selection_.value().value_or(OverlayPosition::center);
  int row = 1, column = 1;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (rows[r][c] == from) row = r, column = c;
  switch (event->key()) {
    case Qt::Key_Left:
      column = std::max(0, column - 1);
      break;
    case Qt::Key_Right:
      column = std::min(2, column + 1);
      break;
    case Qt::Key_Up:
      row = std::max(0, row - 1);
      break;
    case Qt::Key_Down:
      row = std::min(2, row + 1);
      break;
    // Picks the starting cell itself, which is how the centre can be chosen by key while the
    // selection is empty or mixed.
    case Qt::Key_Space:
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  if (onSelect) onSelect(rows[row][column]);
}

}  // namespace quorvale::app
