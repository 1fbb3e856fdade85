#pragma once

// What the inspectors and the Clip and Sequence menus change through the window's workspace:
// the inspected clips (rotation, flips, resets, motion, transitions, typed captions), the
// inspector tab, and the sequence, soundtrack and overlays. Each operation runs the edit
// path once and names its step; one whose result equals the project leaves no step. The
// workspace takes these operations on as a base, so callers reach them on the workspace
// itself. GUI thread only.

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/editor_state.hpp"
#include "app/work/work_queue.hpp"
#include "core/base/frame_rate.hpp"
#include "core/base/pixel_size.hpp"
#include "core/editor/inspector_tab.hpp"
#include "core/model/access_grant.hpp"
#include "core/model/clip.hpp"
#include "core/model/motion.hpp"
#include "core/model/overlay_settings.hpp"
#include "core/model/project.hpp"
#include "core/model/sequence_preset.hpp"
#include "core/model/sequence_settings.hpp"
#include "core/model/soundtrack.hpp"
#include "core/model/transition.hpp"
#include "core/timeline/retime_mode.hpp"

class QFileDialog;
class QWidget;

namespace quorvale::app {

class Workspace;

enum class FlipAxis { horizontal, vertical };

class WorkspaceInspectorEdits {
 public:
  using ClipEdit = std::function<void(Clip&)>;
  using TransitionEdit = std::function<void(Transition&)>;
  using SequenceEdit = std::function<void(SequenceSettings&)>;
  using SoundtrackEdit = std::function<void(Soundtrack&)>;
  using OverlayEdit = std::function<void(OverlaySettings&)>;

  // The clip changes the menus and the Clip inspector hand to `applyToSelectedClips`, with
  // the step names they go under: "Reset Framing", "Reset Motion", "Reset Colour", "Remove
  // Caption", "Reset Clip Settings" (length and transition stay), "Reset Timing" and "Flip
  // Horizontal" or "Flip Vertical".
  struct ClipEdits {
    static void resetFraming(Clip& clip);
    static void resetMotion(Clip& clip);
    static void resetColour(Clip& clip);
    static void removeCaption(Clip& clip);
    static void resetClipSettings(Clip& clip);
    // The sequence's default length, at least one frame.
    static ClipEdit resetTiming(const SequenceSettings& sequence);
    // Mirrors every clip on the axis, or un-mirrors them when every one of `selected` already
    // is (so a mixed selection flips first).
    static ClipEdit flip(FlipAxis axis, const std::vector<Clip>& selected);
    // "Change Fit" (none: the sequence's default) and "Change Look".
    static ClipEdit fit(std::optional<FitMode> mode);
    static ClipEdit look(Look look);
    // "Change Motion": the preset, with half strength when the motion had none (a preset of
    // strength 0 would not move); the easing stays.
    static ClipEdit motionPreset(MotionPreset preset);
  };

  // The new overlays, as turning them on makes them.
  static BurnIn newBurnIn();
  // "© " and this year.
  static Watermark newTextWatermark();
  static Watermark newImageWatermark();

  // --- Clips -----------------------------------------------------------------------------------
  // The clip whose outgoing transition is selected, else the selected clips; never stored.
  IDSet inspectedClipIDs() const;
  // The inspected clips of the project, in timeline order.
  std::vector<Clip> selectedClips() const;

  void applyToSelectedClips(const QString& name, const ClipEdit& edit);
  // Adds the angle, folding the result into −180…180: "Rotate Right" for a positive angle,
  // "Rotate Left" otherwise.
  void rotateSelectedClips(double degrees);
  // "Flip Horizontal" or "Flip Vertical" of the inspected clips, as `ClipEdits::flip` decides.
  void flipSelectedClips(FlipAxis axis);
  // Every clip of the timeline gets motion by the style, with the selection's amount (when
  // above 0) and easing (when shared); a seed makes random motion repeatable.
  void applyMotionStyle(MotionStyle style, std::optional<std::uint64_t> seed = std::nullopt);
  // The selected clips' common length, motion or outgoing transition for every clip; nothing
  // unless the selection shares it.
  void applyDurationToAllClips();
  void applyMotionToAllClips();
  void applyTransitionToAllCuts();
  // The inspected clips' outgoing transition (none removes it); never on the last clip.
  void setTransitionForInspectedClips(const QString& name,
                                      const std::optional<Transition>& transition);
  // Changes the transitions the inspected clips have; clips without one stay cuts.
  void editSelectedTransitions(const QString& name, const TransitionEdit& edit);
  // A typed edit of the inspected clips that merges with the keystrokes before it.
  void applyCoalescedToInspectedClips(const QString& key, const QString& name,
                                      const ClipEdit& edit);
  // Shows the tab (pinned when it isn't the clip tab and a clip or transition is selected)
  // and makes the inspector the active panel.
  void showInspectorTab(InspectorTab tab);

  // --- Sequence --------------------------------------------------------------------------------
  // Marks the size as chosen and withdraws the match offer, also when the size stays; then
  // resizes the canvas (even sides within 16…8192).
  void setCanvasSize(std::int64_t width, std::int64_t height, const QString& name);
  // The preset's size, as "Use " and the preset's name.
  void useSequencePreset(const SequencePreset& preset);
  // The canvas shaped like the first image, its long side kept, as "Match First Image";
  // nothing without an image size.
  void matchFirstImage();
  // The first clip's photo's size, else the first photo's; none unless both sides are > 0.
  std::optional<PixelSize> firstImageSize();
  void swapCanvasOrientation();
  // A new rate, keeping frame counts or durations (none: `effectiveRetimeMode`); the
  // playhead follows in time when durations are kept.
  void changeFrameRate(const FrameRate& rate, std::optional<RetimeMode> mode = std::nullopt);
  // The chosen retime mode, else durations when the default clip lasts half a second or more.
  RetimeMode effectiveRetimeMode() const;
  void applyDefaultDurationToAllClips();
  // Spreads the frames over all clips; false, changing nothing, for no frames or no clips,
  // and false with a warning when the clips need more frames than asked.
  bool fitToDuration(std::int64_t frames);
  // The sheet that asks for the length to fit to.
  void showFitToDuration();
  void updateSequence(const QString& name, const SequenceEdit& edit);

  // --- Soundtrack ------------------------------------------------------------------------------
  // The file dialog for choosing (or replacing) the soundtrack; the choice is loaded.
  QFileDialog* presentSoundtrackPanel();
  // Reads the file on a worker; the result is applied in the order the files were chosen,
  // after a gesture that is open when it arrives, as "Set Soundtrack" or "Replace
  // Soundtrack" by the project at that moment, with an access grant for the file. A file
  // without playable audio is a warning. `finished` runs once the result was applied or
  // reported (never once the window has gone).
  void loadSoundtrack(const std::filesystem::path& file, std::function<void()> finished = {});
  void removeSoundtrack();
  void updateSoundtrack(const QString& name, const SoundtrackEdit& edit);
  void resetSoundtrackLevel(const QString& name);
  void resetSoundtrackTiming(const QString& name);
  void setSoundtrackLoop(const QString& name, bool loop);
  // "Loop Soundtrack" or "Don't Loop Soundtrack"; nothing without a soundtrack.
  void toggleSoundtrackLoop();
  void setSoundtrackVolume(const QString& name, double volume);
  // Fits the clips to the soundtrack's playable length; true when the project changed.
  bool fitClipsToAudio();

  // --- Overlays --------------------------------------------------------------------------------
  void updateOverlay(const QString& name, const OverlayEdit& edit);
  void setBurnInEnabled(bool on);
  void setWatermarkEnabled(bool on);
  QFileDialog* presentWatermarkImagePanel();
  void setWatermarkImage(const std::filesystem::path& file);

  // The dialogs' titles, accept labels and the warning appended to a failed soundtrack load.
  static inline const QString chooseSoundtrackTitle = QStringLiteral("Choose Soundtrack");
  static inline const QString replaceSoundtrackTitle = QStringLiteral("Replace Soundtrack");
  static inline const QString watermarkImageTitle = QStringLiteral("Choose Watermark Image");
  static inline const QString chooseLabel = QStringLiteral("Choose");
  static inline const std::string soundtrackAdvice =
      " Choose an audio file such as M4A, MP3, WAV or AIFF.";

 protected:
  WorkspaceInspectorEdits();
  ~WorkspaceInspectorEdits();
  // A closing window's soundtrack reads: the waiting ones are dropped.
  void cancelSoundtrackReads() { soundtrackReads_->cancel(); }

 private:
  // The grant, when there is one, merged into the project's grants.
  static void mergeGrant(Project& project, const std::optional<AccessGrant>& grant);
  static void storeLoadedSoundtrack(Workspace& workspace, Soundtrack loaded,
                                    const std::optional<AccessGrant>& grant);

  Workspace& self();
  const Workspace& self() const;
  // The open dialog over the window's current sheet, else the window, else on its own, opened
  // in the folder of the first of `near` that has one (see projectFilePanelStart).
  QFileDialog* openFileDialog(const QString& title, const QString& filter,
                              std::vector<std::filesystem::path> near,
                              std::function<void(Workspace&, const std::filesystem::path&)> chosen);
  // The project's file and its first photo, the places a chooser opens near after the file it
  // replaces.
  std::vector<std::filesystem::path> projectPlaces() const;

  // One soundtrack read at a time, so results come back in the order they were asked for.
  std::unique_ptr<WorkQueue> soundtrackReads_;
};

}  // namespace quorvale::app
