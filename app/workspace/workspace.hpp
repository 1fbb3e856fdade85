#pragma once

// app/workspace: the workspace facade and its edits, the sheet host, thumbnails, the registry.
//
// The model and controller of one document window. Every panel, sheet, menu and key reads the
// project through it and changes it only through its edit path, so each change becomes one
// named undo step (a gesture's edits one step together, a run of typed edits one step). It
// keeps what the panels draw from (assets, timeline index, usage, offline media, waveform) in
// step with the document, owns the window's editor state, playback engine and export session,
// and carries out the timeline, bin, selection, viewport and transport commands. GUI thread
// only; background work comes back to it queued and is dropped once it is closed or gone.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/document/quorvale_document.hpp"
#include "app/editor/editor_state.hpp"
#include "app/exporting/export_session.hpp"
#include "app/playback/playback_engine.hpp"
#include "app/settings/preferences.hpp"
#include "app/work/gui_relay.hpp"
#include "app/work/work_queue.hpp"
#include "app/workspace/import_summary.hpp"
#include "app/workspace/media_work_options.hpp"
#include "app/workspace/thumbnail_store.hpp"
#include "app/workspace/workspace_command.hpp"
#include "app/workspace/workspace_inspector.hpp"
#include "core/base/cow_list.hpp"
#include "core/editor/selection_logic.hpp"
#include "core/editor/timeline_layout.hpp"
#include "core/export/export_destination.hpp"
#include "core/export/export_error.hpp"
#include "core/export/still_exporter.hpp"
#include "core/media/media_importer.hpp"
#include "core/media/media_relinker.hpp"
#include "core/media/waveform.hpp"
#include "core/model/project.hpp"
#include "core/platform/files/file_stamp.hpp"
#include "core/timeline/clip_scope.hpp"
#include "core/timeline/sort_key.hpp"
#include "core/timeline/timeline_index.hpp"

class QFileDialog;
class QMimeData;
class QWidget;

namespace quorvale {
class FileAccess;
class FrameRenderer;
}  // namespace quorvale

namespace quorvale::app {

class ShowInFolder;
struct WorkspaceMediaWork;

// Whether a photo can be shown: its file is readable and decodes (available), can't be read
// (offline), or is readable but decodes to no picture (unreadable). Both of the last are
// relinked alike; only the reason differs.
enum class MediaStatus { available, offline, unreadable };

// The length of the timeline, for views that need nothing else.
struct TimelineSummary {
  std::int64_t count = 0;
  std::int64_t totalFrames = 0;

  bool operator==(const TimelineSummary&) const = default;
};

// A field typed into, whose keystrokes merge into one undo step.
struct TypedEdit {
  const char* key;
  const char* name;
};

namespace TypedEdits {
inline constexpr TypedEdit captionText{"caption.text", "Edit Caption"};
inline constexpr TypedEdit captionColor{"caption.color", "Change Caption Colour"};
inline constexpr TypedEdit burnInTemplate{"burnIn.template", "Edit Burn-in"};
inline constexpr TypedEdit burnInColor{"burnIn.color", "Change Overlay Colour"};
inline constexpr TypedEdit watermarkText{"watermark.text", "Edit Watermark"};
inline constexpr TypedEdit backgroundColor{"background.color", "Change Background Colour"};
}  // namespace TypedEdits

struct WorkspaceOptions {
  // How long a status message stays.
  std::chrono::milliseconds statusDuration{5000};
  // The registry that says which files can be read; the process's when none is given.
  FileAccess* registry = nullptr;
  // The file manager bridge; the process's when none is given.
  ShowInFolder* showInFolder = nullptr;
  // How the playback engine renders, decodes ahead and keeps time (tests render by hand).
  PlaybackEngineOptions playback;
  // The core calls behind import and relinking.
  MediaWorkOptions media;
};

class Workspace : public QObject, public WorkspaceInspectorEdits {
  Q_OBJECT
  friend class WorkspaceInspectorEdits;

 public:
  using Mutation = std::function<void(Project&)>;
  using ClipMutation = std::function<void(Clip&)>;
  using OverlayMutation = std::function<void(OverlaySettings&)>;
  using SoundtrackDone = std::function<void(std::expected<void, MediaImporter::SoundtrackFailure>)>;

  // Every typed edit closes its step this long after its last keystroke.
  static constexpr std::chrono::milliseconds typingDelay{800};

  // Viewport constants.
  static constexpr double unreportedWidth = 1000;
  static constexpr double fitLeadingInset = 10;
  static constexpr double fitTrailingInset = 24;
  static constexpr double largestFittedScale = 40;
  static constexpr double clampTrailingRoom = 160;
  static constexpr double widthChangeThreshold = 0.5;
  static constexpr double playheadMargin = 40;
  static constexpr double zoomInStep = 1.6;
  static constexpr double zoomOutStep = 0.625;

  static inline const std::string missingFileWarning =
      "The file isn't where the project expects it. Use File ▸ Relink Offline Media… to find it.";

  // `document`, `preferences` and `thumbnails` must outlive the workspace; the renderer is
  // the window's own (its image cache is the one the monitor decodes into).
  Workspace(QuorvaleDocument& document, Preferences& preferences, ThumbnailStore& thumbnails,
            std::shared_ptr<FrameRenderer> renderer, WorkspaceOptions options = {},
            QObject* parent = nullptr);
  ~Workspace() override;

  QuorvaleDocument& document() const { return document_; }
  EditorState& editor() { return *editor_; }
  const EditorState& editor() const { return *editor_; }
  PlaybackEngine& playback() { return *playback_; }
  Preferences& preferences() const { return preferences_; }
  ThumbnailStore& thumbnails() const { return thumbnails_; }
  ExportSession& exportSession() { return *exportSession_; }

  // The window the workspace's notices and dialogs belong to.
  void setWindow(QWidget* window);
  QWidget* window() const;
  // The window's undo stack, shared with the document.
  void setUndoStack(QUndoStack* stack);
  QUndoStack* undoStack() const { return undoStack_; }
  // The project file's name without extension; unsaved, the name its registered window shows;
  // else "Untitled".
  QString documentName() const;

  // Derived state.
  const Project& project() const { return project_; }
  const CowList<MediaAsset>& assets() const { return assets_; }
  const TimelineIndex& index() const { return index_; }
  const TimelineSummary& timeline() const { return timeline_; }
  const SequenceSettings& sequence() const { return sequence_; }
  const std::unordered_map<Uuid, std::int64_t>& usage() const { return usage_; }
  // The photos that can't be shown, offline or unreadable: what the bin, the timeline, the
  // monitor, the status bar, the export's warnings and the relink sheet show as offline.
  const IDSet& missingAssetIDs() const { return missingAssetIDs_; }
  // Of those, the ones whose file is in place but holds no picture the loader can decode.
  const IDSet& unreadableAssetIDs() const { return unreadableAssetIDs_; }
  MediaStatus mediaStatus(const Uuid& assetID) const;
  const std::optional<Waveform>& waveform() const { return waveform_; }
  std::int64_t revision() const { return revision_; }
  const std::optional<std::string>& missingWatermarkPath() const { return missingWatermarkPath_; }
  const std::optional<std::string>& missingSoundtrackPath() const { return missingSoundtrackPath_; }
  std::vector<Uuid> clipIDs() const;
  const std::unordered_map<Uuid, MediaAsset>& assetsByID();
  // The asset of the clip at a timeline index.
  std::optional<MediaAsset> asset(std::int64_t clipIndex);

  // --- The edit path ------------------------------------------------------------------------
  // One edit as one undo step (none while a transaction is open); true when it changed the
  // project.
  bool apply(const QString& name, const Mutation& mutation);
  // The result of background work (an import, a relink, a chosen soundtrack): applied at once
  // when no transaction is open, else held and applied, in arrival order and each as a step
  // of its own, right after the transaction ends or is abandoned, so a gesture never takes it
  // in or throws it away. `after` runs once it was applied.
  void applyDeferred(const QString& name, Mutation mutation, std::function<void()> after = {});
  std::size_t deferredCount() const { return deferred_.size(); }

  void beginTransaction(const QString& name);
  void endTransaction();

  // Typed edits that merge into the previous step while the key, the revision and the save
  // count stay the same and no transaction is open; the step closes `delay` after the last.
  void applyCoalesced(const QString& key, const QString& name, std::chrono::milliseconds delay,
                      const Mutation& mutation);
  void applyCoalesced(const QString& key, const QString& name, std::chrono::milliseconds delay,
                      const IDSet& clipIDs, const ClipMutation& mutation);
  void applyCoalescedOverlay(const QString& key, const QString& name,
                             std::chrono::milliseconds delay, const OverlayMutation& mutation);
  void applyCoalescedBackground(const QString& key, const QString& name,
                                std::chrono::milliseconds delay, double red, double green,
                                double blue, double alpha);
  void cancelCoalescing();
  bool isCoalescing() const { return coalescing_.has_value(); }

  void showStatus(std::string text, StatusMessage::Kind kind, bool lasting = false);
  // A status that stays until `endLastingStatus` gets the id returned here: work the user
  // waits on, such as a long save.
  Uuid showLastingStatus(std::string text);
  void endLastingStatus(const Uuid& id);

  // Ends the window's work; harmless twice.
  void close();
  bool isClosed() const { return closed_; }

  // --- Derived state --------------------------------------------------------------------------
  // Checks every photo's file again (and whether a file that didn't decode has changed since).
  // A photo whose file was written anew under its name loses its thumbnails and decodes, and
  // its size and dates are read again.
  void refreshMissingAssets();
  // A decode of the file at `path` gave no picture; the photos there become unreadable while
  // the file stays as it is (offline when it can't be read at all). Applied once per burst.
  void noteUndecodable(const std::string& path);
  void reloadWaveform();
  void purgeCachedImages(const std::set<std::string>& paths);
  // Calls `done` once the waveform load in flight has ended, at once without one.
  void waitForWaveform(std::function<void()> done);
  bool isLoadingWaveform() const { return waveformLoading_; }

  // --- Viewport -------------------------------------------------------------------------------
  void zoomToFit();
  TimelineLayout fittedLayout() const;
  // What Zoom to Fit shows: the fitted layout at no more than the largest fitted scale.
  TimelineLayout zoomedToFitLayout() const;
  void zoomTimeline(double factor, double anchorX);
  void scrollTimeline(double dx);
  void setZoomSliderPosition(double position);
  double zoomSliderPosition() const;
  void setTimelineViewportWidth(double width);
  void followPlayhead();
  // Scrolls the timeline, when the clip's start lies outside the view, to show it.
  void revealClip(std::int64_t clipIndex);
  double zoomAnchorX() const;
  TimelineLayout clampedLayout(const TimelineLayout& layout) const;

  // --- Timeline and bin edits -----------------------------------------------------------------
  std::vector<Uuid> addClips(const std::vector<Uuid>& assetIDs,
                             std::optional<std::int64_t> slot = std::nullopt);
  void addBinSelectionToTimeline();
  // The photos among `assetIDs`, in the bin's order, as clips at the end of the timeline.
  void addBinAssetsToTimeline(const IDSet& assetIDs);
  bool moveClips(const IDSet& clipIDs, std::int64_t slot);
  bool moveSelectedClips(std::int64_t slot);
  void beginTrim();
  void trimClip(const Uuid& clipID, std::int64_t frames);
  void cancelTrim();
  void setDuration(std::int64_t frames, const IDSet& clipIDs);
  void showSetDuration();
  void showKeyboardShortcuts();
  void duplicateSelection();
  void deleteSelection();
  void deleteClips(const IDSet& clipIDs);
  void requestRemoveAssets(const IDSet& assetIDs);
  void removeAssets(const IDSet& assetIDs);
  void applyDefaultTransition();
  void applyDefaultTransitionToAllCuts();
  void removeSelectedTransition();
  void removeSelectedTransitions();
  bool canRemoveTransitions() const;
  std::optional<std::int64_t> transitionTargetAtPlayhead() const;
  ClipScope reorderScope() const;
  QString sortScopeTitle() const;
  void sortClips(SortKey key, bool ascending);
  void reverseClipOrder();
  void shuffleClips(std::optional<std::uint64_t> seed = std::nullopt);
  void toggleSoundtrackMute();
  // Imports the file as the soundtrack on a worker; `done` hears the importer's error, or
  // success once the soundtrack is in the project.
  void setSoundtrack(const std::filesystem::path& file, SoundtrackDone done = {});
  void replaceProject(const Project& project, const QString& name);
  void showInFolder(const IDSet& assetIDs);
  // Whether any of the photos can be shown in its folder: a file in place that doesn't decode
  // can, a missing one can't.
  bool canShowInFolder(const IDSet& assetIDs) const;
  // The window's way to the file manager: the one given in the options, else the process's.
  ShowInFolder& showInFolderService();
  IDSet selectedClipAssetIDs() const;

  // --- Selection ------------------------------------------------------------------------------
  std::vector<MediaAsset> visibleBinAssets() const;
  void selectBinAsset(std::optional<Uuid> assetID, SelectionLogic::Modifier modifier);
  void selectTimelineClip(std::optional<std::int64_t> clipIndex, SelectionLogic::Modifier modifier);
  void selectTransition(std::int64_t clipIndex);
  void selectClips(const std::vector<Uuid>& clipIDs);
  void selectAll();
  void clearSelection();

  // --- Transport ------------------------------------------------------------------------------
  void perform(const WorkspaceCommand& command);
  void togglePlay();
  void shuttleReverse();
  void shuttleForward();
  void stopPlayback();
  void step(std::int64_t frames);
  void goToPreviousCut();
  void goToNextCut();
  void goToStart();
  void goToEnd();
  void seek(std::int64_t frame);
  void toggleLoopPlayback();
  void toggleFrameNumbers();
  // Flips the shared setting and writes it at once.
  void toggleSnapping();
  void setMonitorZoom(MonitorZoom zoom);
  // Also the quality in force: the still frame is rendered again at the chosen scale.
  void setMonitorQuality(MonitorQuality quality);
  void zoomIn();
  void zoomOut();

  // --- Import ---------------------------------------------------------------------------------
  using ImportDone = std::function<void(const ImportSummary&)>;
  // The chooser; `completion` runs once the chosen import has been applied, or on cancel.
  QFileDialog* presentImportPanel(std::function<void()> completion = {});
  // Imports photos and folders, one import after another in the order asked; with a slot (a
  // drop on the timeline) clips go there. `done` hears the summary once it was applied.
  void importURLs(std::vector<std::filesystem::path> urls,
                  std::optional<std::int64_t> slot = std::nullopt, ImportDone done = {});
  bool isImporting() const;
  // The local files a drop carries, in order, handed over to the sandbox.
  static std::vector<std::filesystem::path> fileURLs(const QMimeData& data);
  bool adoptAccessGrants(const std::vector<AccessGrant>& grants);
  void offerMatchSuggestion(const std::optional<MediaAsset>& asset, bool firstImport);

  // --- Relinking ------------------------------------------------------------------------------
  using LocateDone =
      std::function<void(std::expected<std::int64_t, MetadataReader::MetadataError>)>;
  using WatermarkDone = std::function<void(std::expected<void, MetadataReader::MetadataError>)>;
  std::vector<MediaAsset> offlineAssets() const;
  // Looks for the photos again, then shows the relink sheet.
  void presentRelinkSheet();
  std::int64_t offlineClipCount() const;
  QFileDialog* presentLocatePanel(const Uuid& assetID);
  QFileDialog* presentSearchFolderPanel();
  QFileDialog* presentWatermarkLocatePanel();
  QFileDialog* presentSoundtrackLocatePanel();
  void relinkFromLocatedFile(const Uuid& assetID, const std::filesystem::path& file,
                             LocateDone done = {});
  void relinkBySearchingFolder(const std::filesystem::path& folder,
                               std::function<void(const RelinkReport&)> done = {});
  void relinkWatermarkImage(const std::filesystem::path& file, WatermarkDone done = {});
  // Points the soundtrack at the located audio file, keeping how it plays.
  void relinkSoundtrackFile(const std::filesystem::path& file, SoundtrackDone done = {});
  bool isRelinking() const;

  // --- Export ---------------------------------------------------------------------------------
  bool canExport() const;
  void showExportSheet();
  // The save dialog; on confirmation, `exportMovie` with the chosen file.
  QFileDialog* presentExportPanel(const ExportSettings& settings);
  // Stores changed settings as one undo step, then starts the session's run.
  void exportMovie(const ExportSettings& settings, const std::filesystem::path& destination);
  // The project files of every open window, which no export may write over.
  static std::vector<KeptFile> openProjectFiles();

  // --- Monitor actions ------------------------------------------------------------------------
  using FrameDone = std::function<void(std::expected<void, ExportError>)>;
  void acceptMatchSuggestion();
  void dismissMatchSuggestion();
  QFileDialog* presentExportFramePanel();
  void exportFrame(std::optional<std::int64_t> frame, const std::filesystem::path& destination,
                   StillExporter::Format format, FrameDone done = {});
  void toggleSafeAreaGuides();
  void resetSequenceTiming();
  void resetSequenceFraming();

 signals:
  void projectChanged();
  void assetsChanged();
  void indexChanged();
  void timelineChanged();
  void sequenceChanged();
  void usageChanged();
  void missingAssetIDsChanged();
  void waveformChanged();
  void revisionChanged();
  void missingWatermarkPathChanged();
  void missingSoundtrackPathChanged();
  // A purge of decoded images has finished (the monitor was asked to redraw).
  void cachePurged();
  void relinkingChanged();

 private:
  struct Coalescing {
    QString key;
    std::int64_t revision = 0;
    std::int64_t saveCount = 0;
    std::unique_ptr<QTimer> closer;
  };
  struct Deferred {
    QString name;
    Mutation mutation;
    std::function<void()> after;
  };
  // The playhead's last move across a frame-rate change, so that going back across it (undo,
  // or the old rate chosen again) lands on the very frame it left.
  struct RateCrossing {
    FrameRate from, to;
    std::int64_t left = 0, reached = 0;
  };

  void documentDidChange(const Project& old, const Project& now);
  void applyNotedUndecodable();
  // Stores the photos that can't be shown and the unreadable ones among them; notifies, hands
  // them to the monitor, and drops or reloads the pictures of those that changed.
  void storeMissingAssets(IDSet missing, IDSet unreadable, std::set<std::string> changed);
  // Counts the photos of the import whose message is shown that are now unreadable into it.
  void countDamagedImports();
  // Keeps the playhead on the moment it showed when the frame rate changed.
  void keepPlayheadAcrossRates(const Project& old, const Project& now);
  void storeMerged(const Mutation& mutation);
  void startCloser(const QString& key, std::chrono::milliseconds delay);
  void flushDeferred();
  void purgeFinished();
  // Reads the size and dates of photos whose files changed and stores them as one step.
  void rereadPhotoFacts(const std::set<std::string>& paths);
  void waveformFinished(const std::string& path, std::uint64_t generation,
                        std::optional<Waveform> result);
  FileAccess& registry() const;
  std::int64_t lastFrame() const;
  friend struct ImportFlow;
  friend struct RelinkFlow;
  void closeMediaWork();

  QuorvaleDocument& document_;
  Preferences& preferences_;
  ThumbnailStore& thumbnails_;
  std::shared_ptr<FrameRenderer> renderer_;
  WorkspaceOptions options_;
  std::unique_ptr<EditorState> editor_;
  std::unique_ptr<PlaybackEngine> playback_;
  std::unique_ptr<ExportSession> exportSession_;
  QPointer<QUndoStack> undoStack_;
  QPointer<QWidget> window_;

  Project project_;
  CowList<MediaAsset> assets_;
  TimelineIndex index_;
  TimelineSummary timeline_;
  SequenceSettings sequence_;
  std::unordered_map<Uuid, std::int64_t> usage_;
  IDSet missingAssetIDs_;
  IDSet unreadableAssetIDs_;
  // Files that were readable but didn't decode, with the version of the file that failed: a
  // later version is tried again.
  std::unordered_map<std::string, FileStamp> undecodable_;
  std::set<std::string> notedUndecodable_;
  std::optional<Waveform> waveform_;
  std::int64_t revision_ = 0;
  std::optional<std::string> missingWatermarkPath_;
  std::optional<std::string> missingSoundtrackPath_;
  // The stamp of each photo's file when the offline check last looked at it.
  std::unordered_map<std::string, FileStamp> photoStamps_;

  std::optional<Coalescing> coalescing_;
  std::deque<Deferred> deferred_;
  std::optional<QuorvaleDocument::ObserverToken> observerToken_;
  std::optional<std::string> waveformPath_;
  std::uint64_t waveformGeneration_ = 0;
  bool waveformLoading_ = false;
  std::optional<RateCrossing> rateCrossing_;
  std::vector<std::function<void()>> waveformWaiters_;
  QTimer messageTimer_;
  std::optional<CowList<MediaAsset>> lookupAssets_;
  std::unordered_map<Uuid, MediaAsset> lookupMap_;
  bool closed_ = false;

  // Background work that must never make the GUI thread wait: soundtrack imports, purges.
  WorkQueue background_{2};
  // The soundtrack's waveform: a new soundtrack cancels the reading of the one before.
  WorkQueue waveformWork_{1};
  std::shared_ptr<GuiRelay<Workspace>> relay_ = makeGuiRelay(this);
  std::unique_ptr<WorkspaceMediaWork> media_;
};

}  // namespace quorvale::app
