#pragma once

// The Sequence tab: the canvas, timing, framing, fades and new-clip defaults of the sequence,
// edited through the workspace, and a read-only summary with the export size estimate.
// Built once and refreshed once per event-loop turn after what it reads changed, not while
// the tab is hidden.

#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

#include "app/inspector/tab_inspector.hpp"
#include "core/model/sequence_settings.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quorvale::app {

class ColorSwatches;
class DurationFields;
class ElidedLabel;
class IconToggle;
class InspectorButton;
class InspectorMenu;
class InspectorNote;
class InspectorTextField;
class NumberField;
class PropertyRow;
class SectionHost;
class SegmentedPicker;
class SliderField;
class Workspace;

class SequenceInspector : public TabInspector {
  Q_OBJECT

 public:
  explicit SequenceInspector(Workspace& workspace, QWidget* parent = nullptr);

  SectionHost* canvas() const { return canvas_; }
  SectionHost* timing() const { return timing_; }
  SectionHost* framing() const { return framing_; }
  SectionHost* fades() const { return fades_; }
  SectionHost* newClips() const { return newClips_; }
  SectionHost* summary() const { return summary_; }
  void refreshNow() override;

  // "Fit · solid background", "In 12 f · out 0 f" (or "None"), "Cross Dissolve (auto)".
  static QString framingSummary(const SequenceSettings& sequence);
  static QString fadesSummary(const SequenceSettings& sequence);
  static QString newClipsSummary(const SequenceSettings& sequence);
  // The Summary's label and value pairs; the export estimate is made once per call.
  std::vector<std::pair<QString, QString>> summaryRows() const;
  // The values the Summary shows, in row order (empty while it is collapsed).
  std::vector<QString> summaryShown() const;

 protected:
 private:
  QWidget* makeCanvasRows();
  QWidget* makeTimingRows();
  void refreshCanvas();
  void refreshTiming();
  void commitFit();
  // Framing, Fades, New Clips and Summary, beside in their own file.
  void addDefaultsSections();
  QWidget* makeFramingRows();
  QWidget* makeFadesRows();
  QWidget* makeNewClipsRows();
  QWidget* makeSummaryRows();
  void refreshFraming();
  void refreshFades();
  void refreshNewClips();
  void refreshSummary();

  Workspace& workspace_;
  QVBoxLayout* layout_;
  SectionHost* canvas_;
  SectionHost* timing_;
  SectionHost* framing_ = nullptr;
  SectionHost* fades_ = nullptr;
  SectionHost* newClips_ = nullptr;
  SectionHost* summary_ = nullptr;

  QPointer<InspectorMenu> preset_;
  QPointer<NumberField> width_;
  QPointer<NumberField> height_;
  QPointer<IconToggle> lock_;
  QPointer<InspectorNote> sizeNote_;
  QPointer<InspectorMenu> rate_;
  QPointer<PropertyRow> customRow_;
  QPointer<NumberField> customRate_;
  QPointer<SegmentedPicker> retime_;
  QPointer<InspectorNote> retimeNote_;
  QPointer<DurationFields> stills_;
  QPointer<InspectorButton> applyStills_;
  QPointer<QLineEdit> fitText_;
  QPointer<InspectorTextField> fitField_;
  QPointer<InspectorButton> fit_;
  QPointer<SegmentedPicker> defaultFit_;
  QPointer<SegmentedPicker> backgroundKind_;
  QPointer<SliderField> blur_;
  QPointer<SliderField> darken_;
  QPointer<ColorSwatches> backgroundColour_;
  QPointer<DurationFields> fadeIn_;
  QPointer<DurationFields> fadeOut_;
  QPointer<InspectorMenu> defaultTransition_;
  QPointer<DurationFields> transitionLength_;
  QPointer<SegmentedPicker> autoTransition_;
  QPointer<InspectorMenu> autoMotion_;
  std::vector<QPointer<ElidedLabel>> summaryValues_;
};

}  // namespace quorvale::app
