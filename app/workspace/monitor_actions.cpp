// What the program monitor and the sequence settings around it ask of the workspace: the offer
// to give the sequence the photos' shape, Export Frame, the safe-area guides and the resets of
// timing and framing.

#include <fmt/format.h>

#include <QPointer>

#include "app/exporting/frame_format_chooser.hpp"
#include "app/workspace/file_panels.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_media_work.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/export/export_render_chain.hpp"
#include "core/timeline/clip_ops.hpp"

namespace quorvale::app {

namespace fs = std::filesystem;

// Does nothing without an offer. The offer is held as a copy, so it stays valid whatever the size
// change does to the editor's own. Zooming comes last, so that it fits the new canvas.
void Workspace::acceptMatchSuggestion() {
  const std::optional<AspectMatchSuggestion> offer = editor_->matchSuggestion();
  if (!offer) return;
  setCanvasSize(offer->suggestedCanvas.width, offer->suggestedCanvas.height,
                QStringLiteral("Match Sequence to Images"));
  zoomToFit();
}

// Drops the offer and records the sequence size as chosen, although the size itself stays as it
// is. Both are editor state, so no project edit is made.
void Workspace::dismissMatchSuggestion() {
  editor_->setMatchSuggestion(std::nullopt);
  editor_->setSequenceSizeChosen(true);
}

// Returns null on an empty timeline, so callers have to check. The dialog is returned as soon as
// it is set up; the export starts later, from its fileSelected signal.
QFileDialog* Workspace::presentExportFramePanel() {
  if (timeline_.count == 0) return nullptr;
  playback_->stop();
  // Read after playback stops and kept by value, so the message, the suggested name and the export
  // all mean the same frame. Users count from 1: playhead 0 is shown as frame 1.
  const std::int64_t frame = editor_->playheadFrame();
  QFileDialog* dialog =
      makeFilePanel(WorkspaceRegistry::shared().window(this), QStringLiteral("Export Frame"),
                    QStringLiteral("Export"),
                    QString::fromStdString(
                        fmt::format("Saves frame {} at {} × {}, exactly as it exports.", frame + 1,
                                    sequence_.width.value(), sequence_.height.value())));
  dialog->setObjectName(QStringLiteral("exportFramePanel"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDirectory(exportPanelStart(document_.fileURL()));
  auto* chooser = new FrameFormatChooser(
      dialog, QStringLiteral("%1 – frame %2").arg(documentName()).arg(frame + 1));
  // The chooser belongs to the dialog and could go with it, so the slot checks this guarded
  // pointer and falls back to PNG.
  const QPointer<FrameFormatChooser> format(chooser);
  connect(dialog, &QFileDialog::fileSelected, this, [this, frame, format](const QString& chosen) {
    // Remembered as soon as a file is chosen, before the outcome is known, so a failed export also
    // moves the starting folder.
    rememberExportFolder(chosen);
    const fs::path destination = localPath(chosen);
    const FrameFormatChooser* picked = format.data();
    exportFrame(frame, destination,
                picked != nullptr ? picked->format() : StillExporter::Format::png,
                [this, destination](const std::expected<void, ExportError>& result) {
                  if (result) {
                    showStatus(fmt::format("Saved “{}”", destination.filename().string()),
                               StatusMessage::Kind::info);
                  } else {
                    showStatus(fmt::format("Couldn't save the frame: {} Try another folder.",
                                           result.error().errorDescription()),
                               StatusMessage::Kind::warning);
                  }
                });
  });
  openFilePanel(dialog);
  return dialog;
}

// Exports one frame, or the one under the playhead when none is given. The outcome reaches done
// through the relay; once the workspace has closed, done isn't called.
void Workspace::exportFrame(std::optional<std::int64_t> frame, const fs::path& destination,
                            StillExporter::Format format, FrameDone done) {
  if (closed_) return;
  // An open project is refused here; the project's own files by the exporter.
  if (auto refused = refusedDestination(destination, openProjectFiles())) {
    // A refusal takes the same way back as a rendered result, so callers handle both alike. An
    // empty done is allowed.
    relay_->post([error = std::move(*refused), done = std::move(done)](Workspace& workspace) {
      if (!workspace.closed_ && done) done(std::unexpected(error));
    });
    return;
  }
  // Rendered from a copy taken now, by a renderer chain of its own: later edits don't reach
  // it, and the monitor's cache is neither filled nor emptied by it.
  media_->frameWorker.post([frame = frame.value_or(editor_->playheadFrame()), project = project_,
                            destination, format, done = std::move(done), registry = &registry(),
                            relay = relay_]() mutable {
    // Works on the captured copies and never touches the workspace. The registry is captured as a
    // plain pointer, so it has to outlive the posted job.
    auto result = StillExporter::exportFrame(
        frame, project, format, destination, ExportRenderChain::freshChainPerSource(*registry),
        StillExporter::defaultScale, StillExporter::defaultJPEGQuality);
    // Closed is tested again here, because the workspace may have closed while the frame was being
    // rendered.
    relay->post([result = std::move(result), done = std::move(done)](Workspace& workspace) {
      if (!workspace.closed_ && done) done(result);
    });
  });
}

// Flips a preference, not a project setting, so it makes no undo step.
void Workspace::toggleSafeAreaGuides() {
  preferences_.setShowSafeAreaGuides(!preferences_.showSafeAreaGuides());
}

// Takes the frame rate and the default clip length from the new-project template, as one edit.
// Rate, mode and playhead are read first, because the edit replaces the rate the playhead was
// counted in.
void Workspace::resetSequenceTiming() {
  const SequenceSettings target = preferences_.newProjectTemplate().sequence;
  const FrameRate oldRate = sequence_.frameRate;
  const RetimeMode mode = effectiveRetimeMode();
  const std::int64_t playhead = editor_->playheadFrame();
  apply(QStringLiteral("Reset Timing"), [&](Project& project) {
    ClipOps::retime(target.frameRate, mode, project);
    // A still lasts at least one frame, even if the template holds 0.
    project.sequence.defaultClipFrames =
        std::max<std::int64_t>(target.defaultClipFrames.value(), 1);
  });
  editor_->setShowsCustomFrameRate(false);
  // When clips keep their durations, the playhead keeps its time: frame 48 at 24 fps is 2 seconds,
  // so it moves to frame 60 at 30 fps. When clips keep their frame counts, the same frame number
  // still shows the same picture. With an unchanged rate there is no seek at all.
  if (!(target.frameRate == oldRate))
    playback_->seek(mode == RetimeMode::durations
                        ? oldRate.convertFrames(playhead, target.frameRate)
                        : playhead);
}

// Takes over only the fit and the background; canvas size, frame rate and clip length stay.
void Workspace::resetSequenceFraming() {
  const SequenceSettings target = preferences_.newProjectTemplate().sequence;
  apply(QStringLiteral("Reset Framing"), [&](Project& project) {
    project.sequence.defaultFit = target.defaultFit;
    project.sequence.background = target.background;
  });
}

}  // namespace quorvale::app
