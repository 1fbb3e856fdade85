#pragma once

// The Sequence tab: the canvas size and the sequence's timing, edited through the workspace.
// Built once and refreshed once per event-loop turn after what it reads changed, not while
// the tab is hidden.

#include <QPointer>
#include <QWidget>

#include "app/inspector/tab_inspector.hpp"

class QLineEdit;
class QVBoxLayout;

namespace quorvale::app {

class DurationFields;
class IconToggle;
class InspectorButton;
class InspectorMenu;
class InspectorNote;
class NumberField;
class PropertyRow;
class SectionHost;
class SegmentedPicker;
class Workspace;

class SequenceInspector : public TabInspector {
  Q_OBJECT

 public:
  explicit SequenceInspector(Workspace& workspace, QWidget* parent = nullptr);

  SectionHost* canvas() const { return canvas_; }
  SectionHost* timing() const { return timing_; }
  void refreshNow() override;

 protected:

 private:
  QWidget* makeCanvasRows();
  QWidget* makeTimingRows();
  void refreshCanvas();
  void refreshTiming();
  void commitFit();

  Workspace& workspace_;
  QVBoxLayout* layout_;
  SectionHost* canvas_;
  SectionHost* timing_;

  QPointer<InspectorMenu> preset_;
  QPointer<NumberField> width_;
  QPointer<NumberField> height_;
  QPointer<IconToggle> lock_;
  QPointer<InspectorNote> sizeNote_;
  QPointer<QWidget> rateHolder_;
  QPointer<InspectorMenu> rate_;
  QPointer<PropertyRow> customRow_;
  QPointer<NumberField> customRate_;
  QPointer<SegmentedPicker> retime_;
  QPointer<InspectorNote> retimeNote_;
  QPointer<DurationFields> stills_;
  QPointer<InspectorButton> applyStills_;
  QPointer<QLineEdit> fitText_;
  QPointer<InspectorButton> fit_;
};

}  // namespace quorvale::app
