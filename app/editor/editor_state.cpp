/*
 * Stores the window's UI state and announces changes through one signal per field. Plain fields
 * share a macro-made setter, while the clip selection and the selected transition have setters of
 * their own, because a change to either must also reach the inspector's tab policy. The functions
 * at the end compute where the timeline's lanes lie, each from the one above it.
 */
#include "app/editor/editor_state.hpp"

#include "app/settings/preferences.hpp"
#include "app/work/observation.hpp"

namespace quorvale::app {

EditorState::EditorState(QObject* parent) : QObject(parent) {}

// Must run after the new selection is stored, because hasInspectorContext() reads the fields. The
// policy learns only whether there is something to inspect, not what: going from one selected clip
// to two passes true again.
void EditorState::applyTabPolicy() {
  // The tab bar hears of every selection change, even when the policy stays as it was.
  inspectorTabs_.selectionChanged(hasInspectorContext());
  emit inspectorTabsChanged();
}

// Setting an equal set does nothing further, so the tab policy is not run again for it.
void EditorState::setSelection(IDSet value) {
  if (setIfChanged(selection_, std::move(value), this, &EditorState::selectionChanged))
    applyTabPolicy();
}

void EditorState::changeSelection(const std::function<void(IDSet&)>& change) {
  // The change works on the set in place, so a copy from before is needed to tell whether it came
  // out different.
  const IDSet before = selection_;
  changeInPlace(selection_, change, [this] { emit selectionChanged(); });
  if (selection_ != before) applyTabPolicy();
}

// The other half of the inspector's context. Clearing the transition while clips are selected
// leaves that context true.
void EditorState::setSelectedTransitionClipID(std::optional<Uuid> value) {
  if (setIfChanged(selectedTransitionClipID_, value, this,
                   &EditorState::selectedTransitionClipIDChanged))
    applyTabPolicy();
}

// Runs no tab policy, as the bin's selection is not part of the inspector's context.
void EditorState::changeBinSelection(const std::function<void(IDSet&)>& change) {
  changeInPlace(binSelection_, change, [this] { emit binSelectionChanged(); });
}

// Makes a setter that stores the value and does nothing else. A field whose change must also
// update other state needs a setter written by hand, like those above.
#define QUORVALE_EDITOR_SETTER(Setter, Type, field, signal)            \
  void EditorState::Setter(Type value) {                               \
    setIfChanged(field, std::move(value), this, &EditorState::signal); \
  }

// Values go in as given, without range checks or adjustments to related fields; setting the
// playhead, for example, leaves the selection alone.
QUORVALE_EDITOR_SETTER(setSelectionAnchor, std::optional<Uuid>, selectionAnchor_,
                       selectionAnchorChanged)
QUORVALE_EDITOR_SETTER(setInspectorTabs, InspectorTabPolicy, inspectorTabs_, inspectorTabsChanged)
QUORVALE_EDITOR_SETTER(setRetimeMode, std::optional<RetimeMode>, retimeMode_, retimeModeChanged)
QUORVALE_EDITOR_SETTER(setAspectLocked, bool, aspectLocked_, aspectLockedChanged)
QUORVALE_EDITOR_SETTER(setShowsCustomFrameRate, bool, showsCustomFrameRate_,
                       showsCustomFrameRateChanged)
QUORVALE_EDITOR_SETTER(setSequenceSizeChosen, bool, sequenceSizeChosen_, sequenceSizeChosenChanged)
QUORVALE_EDITOR_SETTER(setMatchSuggestion, std::optional<AspectMatchSuggestion>, matchSuggestion_,
                       matchSuggestionChanged)
QUORVALE_EDITOR_SETTER(setBinSelection, IDSet, binSelection_, binSelectionChanged)
QUORVALE_EDITOR_SETTER(setBinAnchor, std::optional<Uuid>, binAnchor_, binAnchorChanged)
QUORVALE_EDITOR_SETTER(setBinCursor, std::optional<Uuid>, binCursor_, binCursorChanged)
QUORVALE_EDITOR_SETTER(setSelectionCursor, std::optional<Uuid>, selectionCursor_,
                       selectionCursorChanged)
QUORVALE_EDITOR_SETTER(setBinSearch, std::string, binSearch_, binSearchChanged)
QUORVALE_EDITOR_SETTER(setActivePanel, WorkspacePanel, activePanel_, activePanelChanged)
QUORVALE_EDITOR_SETTER(setPlayheadFrame, std::int64_t, playheadFrame_, playheadFrameChanged)
QUORVALE_EDITOR_SETTER(setLayout, TimelineLayout, layout_, layoutChanged)
QUORVALE_EDITOR_SETTER(setTimelineViewportWidth, double, timelineViewportWidth_,
                       timelineViewportWidthChanged)
QUORVALE_EDITOR_SETTER(setHasFittedTimeline, bool, hasFittedTimeline_, hasFittedTimelineChanged)
QUORVALE_EDITOR_SETTER(setDropIndicatorIndex, std::optional<std::int64_t>, dropIndicatorIndex_,
                       dropIndicatorIndexChanged)
QUORVALE_EDITOR_SETTER(setMonitorZoom, MonitorZoom, monitorZoom_, monitorZoomChanged)
QUORVALE_EDITOR_SETTER(setImportProgress, std::optional<ImportProgress>, importProgress_,
                       importProgressChanged)
QUORVALE_EDITOR_SETTER(setStatusMessage, std::optional<StatusMessage>, statusMessage_,
                       statusMessageChanged)
QUORVALE_EDITOR_SETTER(setAutosaveFailure, std::optional<std::string>, autosaveFailure_,
                       autosaveFailureChanged)
QUORVALE_EDITOR_SETTER(setPendingAssetRemoval, std::optional<IDSet>, pendingAssetRemoval_,
                       pendingAssetRemovalChanged)
QUORVALE_EDITOR_SETTER(setDurationEditClipIDs, std::optional<IDSet>, durationEditClipIDs_,
                       durationEditClipIDsChanged)
QUORVALE_EDITOR_SETTER(setExportPresented, bool, isExportPresented_, isExportPresentedChanged)
QUORVALE_EDITOR_SETTER(setRelinkPresented, bool, isRelinkPresented_, isRelinkPresentedChanged)
QUORVALE_EDITOR_SETTER(setFitToDurationPresented, bool, isFitToDurationPresented_,
                       isFitToDurationPresentedChanged)
QUORVALE_EDITOR_SETTER(setWelcomePresented, bool, isWelcomePresented_, isWelcomePresentedChanged)
QUORVALE_EDITOR_SETTER(setShortcutsPresented, bool, isShortcutsPresented_,
                       isShortcutsPresentedChanged)
QUORVALE_EDITOR_SETTER(setTour, std::optional<TourStep>, tour_, tourChanged)

#undef QUORVALE_EDITOR_SETTER

double EditorState::rulerHeight(TextSize size) {
  return scaledLength(26, size);
}
// The gap of 8 is not scaled with the text size, only the ruler above it is.
double EditorState::clipLaneTop(TextSize size) {
  return rulerHeight(size) + 8;
}
double EditorState::clipLaneHeight(TextSize size) {
  return scaledLength(68, size);
}
// Stacks on the clip lane, so a change to the ruler or the clip lane moves this one too. With
// unscaled lengths the ruler ends at 26, the clip lane runs from 34 to 102 and the soundtrack lane
// starts at 110.
double EditorState::soundtrackLaneTop(TextSize size) {
  return clipLaneTop(size) + clipLaneHeight(size) + 8;
}
// The versions without an argument read the text size on every call, so a result kept across a
// change of that preference no longer matches the others.
double EditorState::clipLaneTop() {
  return clipLaneTop(Preferences::shared().textSize());
}
double EditorState::clipLaneHeight() {
  return clipLaneHeight(Preferences::shared().textSize());
}
double EditorState::soundtrackLaneTop() {
  return soundtrackLaneTop(Preferences::shared().textSize());
}

}  // namespace quorvale::app
