#pragma once

// The Clip tab: the settings of the inspected clips (the clip of a selected transition, else
// the selected clips), each edit applied to all of them as one step. Built once; a refresh
// runs once per event-loop turn after what it reads changed, and not while the tab is hidden.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "app/inspector/overlay_style_rows.hpp"
#include "app/inspector/tab_inspector.hpp"
#include "core/model/clip.hpp"

class QVBoxLayout;

namespace quorvale::app {

class DurationFields;
class IconToggle;
class InspectorContextHeader;
class InspectorEmptyState;
class InspectorMenu;
class InspectorNote;
class InspectorTextField;
class NumberField;
class OverlayStyleRows;
class SectionHost;
class SegmentedPicker;
class SliderField;
class Workspace;

class ClipInspector : public TabInspector {
  Q_OBJECT

 public:
  explicit ClipInspector(Workspace& workspace, QWidget* parent = nullptr);

  InspectorEmptyState* emptyState() const { return empty_; }
  InspectorContextHeader* header() const { return header_; }
  SectionHost* timing() const { return timing_; }
  SectionHost* framing() const { return framing_; }
  SectionHost* motion() const { return motion_; }
  SectionHost* colour() const { return colour_; }
  SectionHost* transition() const { return transition_; }
  SectionHost* caption() const { return caption_; }
  // Runs a pending refresh now.
  void refreshNow() override;

 protected:
 private:
  void refreshHeader(const std::vector<Clip>& clips);
  void refreshTiming(const std::vector<Clip>& clips);
  void refreshFraming(const std::vector<Clip>& clips);
  QWidget* makeTimingRows();
  QWidget* makeFramingRows();
  // Motion and colour, beside in their own file.
  void addMotionAndColour();
  QWidget* makeMotionRows();
  QWidget* makeColourRows();
  void refreshMotion(const std::vector<Clip>& clips);
  void refreshColour(const std::vector<Clip>& clips);
  // Transition and caption, beside in their own file.
  void addTransitionAndCaption();
  QWidget* makeTransitionRows();
  QWidget* makeCaptionRows();
  void refreshTransition(const std::vector<Clip>& clips, bool standalone);
  void refreshCaption(const std::vector<Clip>& clips);
  InspectorMenu* makeFitMenu();
  // A slider whose drag is one step under `name` and whose typed value is another.
  void wireSlider(SliderField* slider, const QString& name,
                  std::function<void(Clip&, double)> store);

  Workspace& workspace_;
  QVBoxLayout* layout_;
  InspectorEmptyState* empty_;
  InspectorContextHeader* header_;
  SectionHost* timing_;
  SectionHost* framing_;
  SectionHost* motion_ = nullptr;
  SectionHost* colour_ = nullptr;
  SectionHost* transition_ = nullptr;
  SectionHost* caption_ = nullptr;

  QPointer<DurationFields> duration_;
  QPointer<InspectorMenu> fit_;
  QPointer<SliderField> scale_;
  QPointer<SliderField> rotation_;
  QPointer<NumberField> positionX_;
  QPointer<NumberField> positionY_;
  QPointer<IconToggle> flipH_;
  QPointer<IconToggle> flipV_;
  QPointer<InspectorMenu> motionPreset_;
  QPointer<SliderField> amount_;
  QPointer<InspectorMenu> easing_;
  QPointer<QWidget> motionButtons_;
  QPointer<SliderField> exposure_;
  QPointer<SliderField> contrast_;
  QPointer<SliderField> saturation_;
  QPointer<InspectorMenu> look_;
  QPointer<InspectorNote> lastClipNote_;
  QPointer<InspectorMenu> transitionType_;
  QPointer<DurationFields> transitionDuration_;
  QPointer<SegmentedPicker> transitionDirection_;
  QPointer<InspectorNote> lengthNote_;
  QPointer<QWidget> removeTransition_;
  QPointer<InspectorTextField> captionText_;
  QPointer<OverlayStyleRows> captionStyle_;
};

}  // namespace quorvale::app
