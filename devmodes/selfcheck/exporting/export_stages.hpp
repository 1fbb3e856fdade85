#pragma once

// The last two stages of the editing and export run: exporting from the real window (its
// sheets, four formats read back from their files, overlays found in exported pixels, a
// cancelled and a failed export) and reading the menu bar's commands and shortcuts.

#include <filesystem>
#include <functional>
#include <memory>

#include "core/export/video_exporter.hpp"
#include "devmodes/selfcheck/editing/m2b_context.hpp"

namespace quorvale::devmodes {

// Makes the exporter the stage's exports go through, staging their partial files in the
// given folder.
using StagingExporter =
    std::function<std::shared_ptr<const VideoExporter>(const std::filesystem::path& staging)>;

// A render chain of its own, staging in the folder, keeping the computer awake as the
// window's own exporter does.
std::shared_ptr<const VideoExporter> makeStagingExporter(const std::filesystem::path& staging);

struct ExportStageOptions {
  StagingExporter stagingExporter = makeStagingExporter;
  // How long one export may take, and how long one may take to stop once cancelled.
  selfcheck::Milliseconds exportLimit{120'000};
  selfcheck::Milliseconds stopLimit{20'000};
  // How long the cancelled export is given to report more than 9 frames.
  selfcheck::Milliseconds progressLimit{20'000};
};

// Stage 9, "Export". Ends the run with an error when a folder can't be made, the window goes
// away, the run is interrupted or an export doesn't stop after its cancel.
StageTask runExportStage(M2bContext& context);
StageTask runExportStage(M2bContext& context, ExportStageOptions options);

// Stage 10, "Menus": reads the window's menu bar and restores the start project.
StageTask runMenusStage(M2bContext& context);

}  // namespace quorvale::devmodes
