#pragma once

// The four panels of a document window: the bin, the monitor and the inspector in a row, the
// timeline below, with split handles between them. Pane sizes come from the preferences,
// scaled by the text size and clamped by PanelsGeometry; only a divider drag stores them.

#include <QPointer>
#include <QWidget>
#include <optional>

#include "app/shell/panels_geometry.hpp"

namespace quorvale::app {

class Preferences;
class SplitHandle;

class PanelsLayout : public QWidget {
  Q_OBJECT

 public:
  // The four panels become children of the layout.
  PanelsLayout(Preferences& preferences, QWidget* bin, QWidget* monitor, QWidget* inspector,
               QWidget* timeline, QWidget* parent = nullptr);

  const PanelsGeometry& geometry() const { return geometry_; }
  SplitHandle* binHandle() const { return binHandle_; }
  SplitHandle* inspectorHandle() const { return inspectorHandle_; }
  SplitHandle* timelineHandle() const { return timelineHandle_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();
  StoredPaneSizes stored() const;

  Preferences& preferences_;
  QWidget* bin_;
  QWidget* monitor_;
  QWidget* inspector_;
  QWidget* timeline_;
  SplitHandle* binHandle_;
  SplitHandle* inspectorHandle_;
  SplitHandle* timelineHandle_;
  PanelsGeometry geometry_;
  std::optional<double> dragOrigin_;  // the dragged pane's size on screen when the drag began
};

}  // namespace quorvale::app
