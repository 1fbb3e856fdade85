/*
 * Places the four panels and the handles between them, and turns handle drags into stored sizes. A
 * drag moves no pane itself: it writes the new size to the preferences, whose change signal runs
 * relayout, so other layouts on the same preferences follow too. Relayout also runs on a resize
 * and on a text scale change; it recomputes the whole geometry, which the next drag step then
 * reads.
 */
#include "app/shell/panels_layout.hpp"

#include <cmath>

#include "app/kit/split_handle.hpp"
#include "app/kit/text_scale.hpp"
#include "app/settings/preferences.hpp"

namespace quorvale::app {

PanelsLayout::PanelsLayout(Preferences& preferences, QWidget* bin, QWidget* monitor,
                           QWidget* inspector, QWidget* timeline, QWidget* parent)
    : QWidget(parent),
      preferences_(preferences),
      bin_(bin),
      monitor_(monitor),
      inspector_(inspector),
      timeline_(timeline),
      binHandle_(new SplitHandle(SplitHandle::Axis::vertical, this)),
      inspectorHandle_(new SplitHandle(SplitHandle::Axis::vertical, this)),
      timelineHandle_(new SplitHandle(SplitHandle::Axis::horizontal, this)) {
  setObjectName(QStringLiteral("panelsLayout"));
  for (QWidget* panel : {bin_, monitor_, inspector_, timeline_}) panel->setParent(this);

  // One drag origin serves all three handles: set by a drag's first step, cleared at its end.
  const auto drag = [this](double size, double translation, auto dragged, auto store) {
    // The translation counts from the start of the drag, so it is added to the size held then:
    // translations of 10 and then 20 from 300 give 310 and 320, where adding to the current size
    // would give 330.
    if (!dragOrigin_) dragOrigin_ = size;
    // The clamped result is a screen size, and dividing it by the scale gives stored units: 375 at
    // scale 1.25 is kept as 300.
    const double next = (geometry_.*dragged)(*dragOrigin_, translation);
    (preferences_.*store)(next / geometry_.scale);
  };
  binHandle_->onDrag = [this, drag](double t) {
    drag(geometry_.binWidth, t, &PanelsGeometry::draggedBin, &Preferences::setBinWidth);
  };
  inspectorHandle_->onDrag = [this, drag](double t) {
    drag(geometry_.inspectorWidth, t, &PanelsGeometry::draggedInspector,
         &Preferences::setInspectorWidth);
  };
  timelineHandle_->onDrag = [this, drag](double t) {
    drag(geometry_.timelineHeight, t, &PanelsGeometry::draggedTimeline,
         &Preferences::setTimelineHeight);
  };
  for (SplitHandle* handle : {binHandle_, inspectorHandle_, timelineHandle_}) {
    // Without the reset the next drag, perhaps of another pane, would start from this one's old
    // size.
    handle->onEnd = [this] { dragOrigin_.reset(); };
  }
  for (auto signal : {&Preferences::binWidthChanged, &Preferences::inspectorWidthChanged,
                      &Preferences::timelineHeightChanged}) {
    connect(&preferences_, signal, this, &PanelsLayout::relayout);
  }
  connect(&TextScale::shared(), &TextScale::changed, this, &PanelsLayout::relayout);
}

StoredPaneSizes PanelsLayout::stored() const {
  return {preferences_.binWidth(), preferences_.inspectorWidth(), preferences_.timelineHeight()};
}

void PanelsLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void PanelsLayout::relayout() {
  geometry_ = PanelsGeometry::make(width(), height(), stored(), TextScale::shared().scale());
  const PanelsGeometry& g = geometry_;
  // Positions are added up unrounded and rounded one by one, so rounding errors don't pile up
  // along the row: a bin of 300.5 is 301 wide from 4, and its gap starts at 304.5, rounded to 305.
  const auto round = [](double v) { return static_cast<int>(std::lround(v)); };
  const double pad = PanelsGeometry::padding;
  const double gap = PanelsGeometry::handle;
  const double row = g.rowHeight;
  double x = pad;
  bin_->setGeometry(round(x), round(pad), round(g.binWidth), round(row));
  x += g.binWidth;
  const QRect binGap(round(x), round(pad), round(gap), round(row));
  x += gap;
  monitor_->setGeometry(round(x), round(pad), round(g.monitorWidth), round(row));
  x += g.monitorWidth;
  const QRect inspectorGap(round(x), round(pad), round(gap), round(row));
  x += gap;
  inspector_->setGeometry(round(x), round(pad), round(g.inspectorWidth), round(row));
  // Row, gap and timeline add up to the height less both paddings, so the timeline ends one
  // padding above the bottom edge.
  const double timelineTop = pad + row + gap;
  const QRect timelineGap(round(pad), round(pad + row), round(width() - 2 * pad), round(gap));
  timeline_->setGeometry(round(pad), round(timelineTop), round(width() - 2 * pad),
                         round(g.timelineHeight));
  binHandle_->placeOver(binGap);
  inspectorHandle_->placeOver(inspectorGap);
  timelineHandle_->placeOver(timelineGap);
}

}  // namespace quorvale::app
