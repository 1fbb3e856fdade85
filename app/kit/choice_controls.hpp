#pragma once

// Choice controls over options given by index: a pop-up menu for many options, a segmented
// picker for a few, and the 3 × 3 position grid. A selection comes in as a Mixed index; every
// click reports its option, also the one already chosen.

#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/placement_enums.hpp"
#include "core/editor/mixed.hpp"

namespace quorvale::app {

class InspectorMenu : public QPushButton {
  Q_OBJECT

 public:
  // Option titles by group; a divider stands before every group but the first, even an empty one.
  InspectorMenu(const QString& label, std::vector<std::vector<QString>> sections,
                QWidget* parent = nullptr);
  std::function<void(int)> onSelect;  // the option's index across all groups

  void setSelection(Mixed<int> selection);
  const Mixed<int>& selection() const { return selection_; }
  // Shows a choice the menu does not offer (a size no preset has, say): the face reads
  // `title` and no item is marked, until the next selection.
  void setUnlistedSelection(const QString& title);
  // New option titles by group, the selection kept by index.
  void setSections(std::vector<std::vector<QString>> sections);
  // The text on the face: the chosen or unlisted title, "Mixed" or an em dash.
  QString faceText() const;
  QMenu* popup() const { return menu_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  std::vector<QString> titles_;
  std::vector<std::vector<QString>> sections_;
  Mixed<int> selection_;
  std::optional<QString> unlisted_;
  QMenu* menu_;
};

class SegmentedPicker : public QWidget {
  Q_OBJECT

 public:
  // With symbols, segments show them and keep the titles as tooltips.
  SegmentedPicker(const QString& label, std::vector<QString> titles,
                  std::vector<std::string> symbols = {}, QWidget* parent = nullptr);
  std::function<void(int)> onSelect;

  void setSelection(Mixed<int> selection);
  QWidget* segment(int index) const { return segments_.at(static_cast<std::size_t>(index)); }
  bool isChosen(int index) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The arrows choose the segment before or after the chosen one; Space the next, round.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void place();
  std::vector<QString> titles_;
  std::vector<std::string> symbols_;
  std::vector<QWidget*> segments_;
  Mixed<int> selection_;
};

class PositionGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr OverlayPosition rows[3][3] = {
      {OverlayPosition::topLeft, OverlayPosition::top, OverlayPosition::topRight},
      {OverlayPosition::left, OverlayPosition::center, OverlayPosition::right},
      {OverlayPosition::bottomLeft, OverlayPosition::bottom, OverlayPosition::bottomRight}};
  static QString cellName(OverlayPosition position);

  explicit PositionGrid(const QString& label, QWidget* parent = nullptr);
  std::function<void(OverlayPosition)> onSelect;

  void setSelection(Mixed<OverlayPosition> selection);
  const Mixed<OverlayPosition>& selection() const { return selection_; }
  QWidget* cell(OverlayPosition position) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The arrows choose the neighbouring cell; Space chooses the chosen cell (the centre when
  // none is) again.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void place();
  std::vector<QWidget*> cells_;
  Mixed<OverlayPosition> selection_;
};

}  // namespace quorvale::app
