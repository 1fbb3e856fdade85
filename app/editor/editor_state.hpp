#pragma once

// app/editor: the editor state of one window (selection, zoom, playhead, panels).
//
// The UI state of one document window: selections, inspector tab, playhead, timeline
// viewport, status message, the sheets to show and the tour step. Never saved and never
// undoable; every field has its own change signal, emitted only when the value differs.

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>

#include "app/editor/editor_values.hpp"
#include "app/settings/text_size.hpp"
#include "core/base/uuid.hpp"
#include "core/editor/aspect_match_suggestion.hpp"
#include "core/editor/inspector_tab.hpp"
#include "core/editor/timeline_layout.hpp"
#include "core/editor/tour_step.hpp"
#include "core/timeline/retime_mode.hpp"

namespace quorvale::app {

using IDSet = std::unordered_set<Uuid>;

class EditorState : public QObject {
  Q_OBJECT

 public:
  explicit EditorState(QObject* parent = nullptr);

  const IDSet& selection() const { return selection_; }
  const std::optional<Uuid>& selectionAnchor() const { return selectionAnchor_; }
  // The clip last chosen by a click or a selection key, selected or not: where the keys that
  // extend or toggle the selection act.
  const std::optional<Uuid>& selectionCursor() const { return selectionCursor_; }
  const std::optional<Uuid>& selectedTransitionClipID() const { return selectedTransitionClipID_; }
  const InspectorTabPolicy& inspectorTabs() const { return inspectorTabs_; }
  const std::optional<RetimeMode>& retimeMode() const { return retimeMode_; }
  bool aspectLocked() const { return aspectLocked_; }
  bool showsCustomFrameRate() const { return showsCustomFrameRate_; }
  bool sequenceSizeChosen() const { return sequenceSizeChosen_; }
  const std::optional<AspectMatchSuggestion>& matchSuggestion() const { return matchSuggestion_; }
  const IDSet& binSelection() const { return binSelection_; }
  const std::optional<Uuid>& binAnchor() const { return binAnchor_; }
  // The bin's counterpart of selectionCursor.
  const std::optional<Uuid>& binCursor() const { return binCursor_; }
  const std::string& binSearch() const { return binSearch_; }
  WorkspacePanel activePanel() const { return activePanel_; }
  std::int64_t playheadFrame() const { return playheadFrame_; }
  const TimelineLayout& layout() const { return layout_; }
  double timelineViewportWidth() const { return timelineViewportWidth_; }
  bool hasFittedTimeline() const { return hasFittedTimeline_; }
  const std::optional<std::int64_t>& dropIndicatorIndex() const { return dropIndicatorIndex_; }
  MonitorZoom monitorZoom() const { return monitorZoom_; }
  const std::optional<ImportProgress>& importProgress() const { return importProgress_; }
  const std::optional<StatusMessage>& statusMessage() const { return statusMessage_; }
  // Why the window's autosave copy can't be written, while it can't.
  const std::optional<std::string>& autosaveFailure() const { return autosaveFailure_; }
  const std::optional<IDSet>& pendingAssetRemoval() const { return pendingAssetRemoval_; }
  const std::optional<IDSet>& durationEditClipIDs() const { return durationEditClipIDs_; }
  bool isExportPresented() const { return isExportPresented_; }
  bool isRelinkPresented() const { return isRelinkPresented_; }
  bool isFitToDurationPresented() const { return isFitToDurationPresented_; }
  bool isWelcomePresented() const { return isWelcomePresented_; }
  bool isShortcutsPresented() const { return isShortcutsPresented_; }
  const std::optional<TourStep>& tour() const { return tour_; }

  // A clip is selected or a transition is: the inspector has something to show for it.
  bool hasInspectorContext() const {
    return !selection_.empty() || selectedTransitionClipID_.has_value();
  }

  // A changed selection or selected transition also runs the inspector's tab policy.
  void setSelection(IDSet value);
  // In place (removing deleted clips, say): always notifies; the tab policy runs only when
  // the set came out different.
  void changeSelection(const std::function<void(IDSet&)>& change);
  void setSelectionAnchor(std::optional<Uuid> value);
  void setSelectionCursor(std::optional<Uuid> value);
  void setSelectedTransitionClipID(std::optional<Uuid> value);
  void setInspectorTabs(InspectorTabPolicy value);
  void setRetimeMode(std::optional<RetimeMode> value);
  void setAspectLocked(bool value);
  void setShowsCustomFrameRate(bool value);
  void setSequenceSizeChosen(bool value);
  void setMatchSuggestion(std::optional<AspectMatchSuggestion> value);
  void setBinSelection(IDSet value);
  void changeBinSelection(const std::function<void(IDSet&)>& change);
  void setBinAnchor(std::optional<Uuid> value);
  void setBinCursor(std::optional<Uuid> value);
  void setBinSearch(std::string value);
  void setActivePanel(WorkspacePanel value);
  void setPlayheadFrame(std::int64_t value);
  void setLayout(TimelineLayout value);
  void setTimelineViewportWidth(double value);
  void setHasFittedTimeline(bool value);
  void setDropIndicatorIndex(std::optional<std::int64_t> value);
  void setMonitorZoom(MonitorZoom value);
  void setImportProgress(std::optional<ImportProgress> value);
  void setStatusMessage(std::optional<StatusMessage> value);
  void setAutosaveFailure(std::optional<std::string> value);
  void setPendingAssetRemoval(std::optional<IDSet> value);
  void setDurationEditClipIDs(std::optional<IDSet> value);
  void setExportPresented(bool value);
  void setRelinkPresented(bool value);
  void setFitToDurationPresented(bool value);
  void setWelcomePresented(bool value);
  void setShortcutsPresented(bool value);
  void setTour(std::optional<TourStep> value);

  // The timeline's lanes, in points from the top of its drawing, at the shared preferences'
  // text size (views redraw on `Preferences::textSizeChanged`), or at a given size.
  static double rulerHeight(TextSize size);
  static double clipLaneTop(TextSize size);
  static double clipLaneHeight(TextSize size);
  static double soundtrackLaneTop(TextSize size);
  static double clipLaneTop();
  static double clipLaneHeight();
  static double soundtrackLaneTop();

 signals:
  void selectionChanged();
  void selectionAnchorChanged();
  void selectionCursorChanged();
  void selectedTransitionClipIDChanged();
  void inspectorTabsChanged();
  void retimeModeChanged();
  void aspectLockedChanged();
  void showsCustomFrameRateChanged();
  void sequenceSizeChosenChanged();
  void matchSuggestionChanged();
  void binSelectionChanged();
  void binAnchorChanged();
  void binCursorChanged();
  void binSearchChanged();
  void activePanelChanged();
  void playheadFrameChanged();
  void layoutChanged();
  void timelineViewportWidthChanged();
  void hasFittedTimelineChanged();
  void dropIndicatorIndexChanged();
  void monitorZoomChanged();
  void importProgressChanged();
  void statusMessageChanged();
  void autosaveFailureChanged();
  void pendingAssetRemovalChanged();
  void durationEditClipIDsChanged();
  void isExportPresentedChanged();
  void isRelinkPresentedChanged();
  void isFitToDurationPresentedChanged();
  void isWelcomePresentedChanged();
  void isShortcutsPresentedChanged();
  void tourChanged();

 private:
  void applyTabPolicy();

  IDSet selection_;
  std::optional<Uuid> selectionAnchor_;
  std::optional<Uuid> selectionCursor_;
  std::optional<Uuid> selectedTransitionClipID_;
  InspectorTabPolicy inspectorTabs_;
  std::optional<RetimeMode> retimeMode_;
  bool aspectLocked_ = true;
  bool showsCustomFrameRate_ = false;
  bool sequenceSizeChosen_ = false;
  std::optional<AspectMatchSuggestion> matchSuggestion_;
  IDSet binSelection_;
  std::optional<Uuid> binAnchor_;
  std::optional<Uuid> binCursor_;
  std::string binSearch_;
  WorkspacePanel activePanel_ = WorkspacePanel::timeline;
  std::int64_t playheadFrame_ = 0;
  TimelineLayout layout_{};
  double timelineViewportWidth_ = 0;
  bool hasFittedTimeline_ = false;
  std::optional<std::int64_t> dropIndicatorIndex_;
  MonitorZoom monitorZoom_ = MonitorZoom::fit;
  std::optional<ImportProgress> importProgress_;
  std::optional<StatusMessage> statusMessage_;
  std::optional<std::string> autosaveFailure_;
  std::optional<IDSet> pendingAssetRemoval_;
  std::optional<IDSet> durationEditClipIDs_;
  bool isExportPresented_ = false;
  bool isRelinkPresented_ = false;
  bool isFitToDurationPresented_ = false;
  bool isWelcomePresented_ = false;
  bool isShortcutsPresented_ = false;
  std::optional<TourStep> tour_;
};

}  // namespace quorvale::app
