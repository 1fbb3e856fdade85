// The export stage: the window's three sheets, four formats exported through the window's own
// session and read back from their files, overlays found in exported pixels, a cancelled
// export that leaves nothing behind and a failed one that says why.

#include <fmt/format.h>

#include <cmath>
#include <system_error>

#include "app/platform/shared_sleep_inhibitor.hpp"
#include "core/export/gif_plan.hpp"
#include "core/model/export_preset.hpp"
#include "devmodes/selfcheck/editing/stage_support.hpp"
#include "devmodes/selfcheck/exporting/export_edits.hpp"
#include "devmodes/selfcheck/exporting/export_expectations.hpp"
#include "devmodes/selfcheck/exporting/export_stages.hpp"
#include "devmodes/selfcheck/exporting/gif_header.hpp"
#include "devmodes/selfcheck/exporting/sheet_waits.hpp"
#include "devmodes/selfcheck/harness/app_documents.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/movie_probe.hpp"
#include "devmodes/selfcheck/harness/picture_sampling.hpp"

namespace quorvale::devmodes {

namespace fs = std::filesystem;
using namespace selfcheck;

// The default factory for the exporter that runExportStage installs. Its temporary directory is
// the folder cancelPart lists afterwards, so a partial file left there by an export shows up in
// the check.
std::shared_ptr<const VideoExporter> makeStagingExporter(const fs::path& staging) {
  VideoExporter::Setup setup;  // no frame source: each export builds a render chain of its own
  setup.temporaryDirectory = staging;
  setup.activity = app::sharedSleepInhibitor();
  return std::make_shared<const VideoExporter>(std::move(setup));
}

namespace {

// Applies separately to a sheet's opening and its closing, so one sheet may take up to twice this.
constexpr double sheetLimitSeconds = 3.0;
constexpr Milliseconds readBackLimit{60'000};
// The middle of the 144-frame timeline, 3 s in at 24 fps. The info line in overlaysPart spells out
// the number 72, so the two have to change together.
constexpr std::int64_t comparedFrame = 72;
// At 24 fps this is 90 s, fifteen times the start project's length. The info line in cancelPart
// repeats the number as text.
constexpr std::int64_t cancelledTimelineFrames = 2'160;
// The comparison is strict, so the cancel waits for a tenth completed frame.
constexpr std::int64_t framesBeforeCancel = 9;
constexpr Milliseconds progressPoll{10};

// Dereferences the workspace, so after a co_await it may be called only once lost(context) has
// reported nothing.
app::ExportSession& sessionOf(const M2bContext& context) {
  return context.workspace->exportSession();
}

// Without an undo stack each mark is 0, which makes the difference in undoBackTo 0 as well.
int undoMark(const M2bContext& context) {
  return context.undoStack ? context.undoStack->index() : 0;
}

// Undoes the steps registered since the mark was taken, however many there were.
void undoBackTo(M2bContext& context, int mark) {
  // A mark of 5 with the index now at 7 undoes two steps. Counting this way matters because an
  // export adds a step only when its settings differ from the project's.
  undo(context, undoMark(context) - mark);
}

// A folder that already exists is no error to create_directories, so this can be repeated on the
// same path.
std::expected<void, RunError> makeFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error)
    return std::unexpected(
        RunError::failed(fmt::format("couldn't create {}: {}", folder.string(), error.message())));
  return {};
}

// The window's own exporter, put back when the stage ends, however it ends.
class KeptExporter {
 public:
  KeptExporter(QPointer<app::Workspace> workspace, std::shared_ptr<const VideoExporter> staging)
      : workspace_(std::move(workspace)) {
    // The current exporter has to be read before setExporter replaces it. The workspace must be
    // alive here, unlike in putBack.
    kept_ = workspace_->exportSession().exporter();
    workspace_->exportSession().setExporter(std::move(staging));
  }
  KeptExporter(const KeptExporter&) = delete;
  KeptExporter& operator=(const KeptExporter&) = delete;
  ~KeptExporter() { putBack(); }

  // Runs explicitly at the end of the stage and again from the destructor; clearing the kept
  // pointer makes the second call do nothing. If the window has gone, the exporter is just
  // released.
  void putBack() {
    if (kept_ && workspace_) workspace_->exportSession().setExporter(std::move(kept_));
    kept_.reset();
  }

 private:
  // A QPointer becomes null when the workspace is destroyed, which is what putBack tests.
  QPointer<app::Workspace> workspace_;
  std::shared_ptr<const VideoExporter> kept_;
};

// Whether the window's export run ends within `limit`; the window going away ends the wait.
Task<std::expected<bool, RunError>> runEnds(const Waits& waits, QPointer<app::Workspace> workspace,
                                            Milliseconds limit) {
  auto start = [workspace](Completion<bool> done) {
    // Looked up when the wait starts, so a workspace destroyed before then completes with an error
    // instead of being dereferenced.
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      done(std::unexpected(RunError::gone("the window")));
      return;
    }
    app::ExportSession& session = live->exportSession();
    // Destruction of the session also completes the wait, so a window closed in mid-export needn't
    // hold it until the limit.
    QObject::connect(&session, &QObject::destroyed,
                     [done] { done(std::unexpected(RunError::gone("the window"))); });
    session.waitForCompletion([done] { done(true); });
  };
  auto waiting = callback<bool>(waits, limit, std::move(start));
  co_return co_await std::move(waiting);
}

// What a stage records when its export is still running at the limit, given the phase.
using AtLimit = std::function<void(const std::string& phase)>;

// Whether the window's export ended within `limit`. At the limit `atLimit` records its
// failed check, the export is cancelled and given `stopLimit` to stop; one that doesn't
// ends the run.
Task<std::expected<bool, RunError>> awaitExport(M2bContext& context,
                                                const ExportStageOptions& options,
                                                Milliseconds limit, AtLimit atLimit) {
  auto ending = runEnds(context.waits, context.workspace, limit);
  const auto ended = co_await std::move(ending);
  // Tested before the wait's own result, because everything below uses the session and needs the
  // window.
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  // True means the export is no longer running, not that it succeeded; a failed export ends too,
  // so callers look at the phase or the file.
  if (ended) co_return true;
  // Only a timeout is a finding about the export; other errors end the run.
  if (ended.error().kind != RunError::Kind::timedOut) co_return std::unexpected(ended.error());

  // The phase has to be read before the cancel, which changes it.
  atLimit(exportPhaseName(sessionOf(context).phase()));
  sessionOf(context).cancel();
  auto stopping = runEnds(context.waits, context.workspace, options.stopLimit);
  const auto stopped = co_await std::move(stopping);
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  if (!stopped) {
    // A second timeout ends the run with its own message: the later parts use this same session
    // and can't start on one that is still exporting.
    if (stopped.error().kind != RunError::Kind::timedOut)
      co_return std::unexpected(stopped.error());
    co_return std::unexpected(
        RunError{RunError::Kind::timedOut,
                 fmt::format("the export was still running {:g} s after its cancel",
                             std::chrono::duration<double>(options.stopLimit).count())});
  }
  // False tells the caller that its failed check is already recorded, so it must not record the
  // same sentence again.
  co_return false;
}

// A failed check at the limit, with the phase as its detail.
AtLimit failsAtLimit(SmokeChecks& checks, std::string sentence) {
  // The sentence moves into the closure because the callback runs after this function has
  // returned. The checks are held by reference and must outlive the callback.
  return [&checks, sentence = std::move(sentence)](const std::string& phase) {
    checks.check(sentence, false, [&phase] { return phase; });
  };
}

ExportSettings scaled(ExportPreset preset, double scale) {
  // The qualifier is needed: the local variable of the same name is already in scope in its own
  // initializer and would hide the function.
  ExportSettings settings = quorvale::settings(preset);
  // The scale applies to each side, so 0.5 takes 1920 × 1080 to 960 × 540 and 0.25 takes it to 480
  // × 270, the sizes formatsPart expects.
  settings.scale = scale;
  return settings;
}

// Pairs the function that opens a sheet with the flag hideSheet needs to close the same one.
struct Sheet {
  std::string_view name;
  void (*open)(app::Workspace&);
  SheetFlag flag;
};

// Gives the member function the plain function shape that the open field takes.
void openExportSheet(app::Workspace& workspace) {
  workspace.showExportSheet();
}

// What the four format exports share: the folders and the rate.
struct Prepared {
  // The exporter's temporary directory, kept apart from the finished files so that anything found
  // in it after a cancel is a leftover.
  fs::path staging;
  fs::path exports;
  FrameRate rate;
  // Shared by the plain and the overlay export, so the encoding choices are the same for both and
  // their pixels can be compared.
  ExportSettings h264;
};

// One movie export read back: its file's probe, or the check that says it can't be read.
Task<std::expected<std::optional<Probe>, RunError>> exportAndProbe(
    M2bContext& context, const ExportStageOptions& options, fs::path file,
    std::string_view readBackSentence) {
  // There are three outcomes: an error ends the run, an empty optional means a failed check was
  // recorded and the next format can go on, and a probe is ready to be judged. A timeout is
  // recorded under the read-back sentence.
  auto exporting = awaitExport(context, options, options.exportLimit,
                               failsAtLimit(context.checks, std::string(readBackSentence)));
  const auto inTime = co_await std::move(exporting);
  if (!inTime) co_return std::unexpected(inTime.error());
  if (!*inTime) co_return std::optional<Probe>();
  auto reading = probe(context.waits, file, readBackLimit);
  auto read = co_await std::move(reading);
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  if (!read) {
    // An interruption concerns the whole run and is passed up, while a file that can't be read is
    // a result of the check.
    if (read.error().kind == RunError::Kind::interrupted) co_return std::unexpected(read.error());
    context.checks.check(readBackSentence, false);
    co_return std::optional<Probe>();
  }
  co_return std::optional<Probe>(*read);
}

Task<StageResult> sheetsPart(M2bContext& context) {
  const Sheet sheets[] = {
      {"the export sheet (⌘E)", openExportSheet, SheetFlag::exportSheet},
      {"Relink Offline Media", showRelinkSheet, SheetFlag::relink},
      {"Fit to Duration…", showFitToDurationSheet, SheetFlag::fitToDuration},
  };
  for (const Sheet& sheet : sheets) {
    sheet.open(workspaceOf(context));
    auto opening = waitForSheet(context.waits, context.window, sheetLimitSeconds);
    const bool opened = co_await std::move(opening);
    if (auto gone = lost(context)) co_return std::unexpected(*gone);
    // Hidden even when the sheet didn't appear in time, so that a late one doesn't stay in the way
    // of the next.
    hideSheet(workspaceOf(context), sheet.flag);
    auto closing = waitForSheetToClose(context.waits, context.window, sheetLimitSeconds);
    const bool closed = co_await std::move(closing);
    if (auto gone = lost(context)) co_return std::unexpected(*gone);
    // One check covers both halves; the detail tells which of them failed.
    context.checks.check(fmt::format("{} opens as a sheet on the window and closes", sheet.name),
                         opened && closed,
                         [opened, closed] { return details::openedClosed(opened, closed); });
  }
  co_return StageResult{};
}

Task<StageResult> formatsPart(M2bContext& context, const ExportStageOptions& options,
                              const Prepared& prepared) {
  SmokeChecks& checks = context.checks;

  // H.264 at the sequence size.
  workspaceOf(context).exportMovie(prepared.h264, prepared.exports / "H264.mp4");
  // Read with no co_await after exportMovie, so the session has to enter its exporting phase
  // within that call.
  checks.check("starting an export shows progress",
               std::holds_alternative<app::ExportSession::Exporting>(sessionOf(context).phase()));
  {
    auto exporting = awaitExport(context, options, options.exportLimit,
                                 failsAtLimit(checks, "H.264 export finishes"));
    const auto inTime = co_await std::move(exporting);
    if (!inTime) co_return std::unexpected(inTime.error());
    // After a timeout failsAtLimit has already recorded this sentence as failed, so it is skipped
    // here.
    if (*inTime) {
      checks.check("H.264 export finishes", exportFinished(workspaceOf(context)),
                   [&context] { return exportPhaseName(sessionOf(context).phase()); });
    }
    // Starting from an error lets an export that timed out and a file that can't be read share the
    // failing branch below.
    std::expected<Probe, RunError> read = std::unexpected(RunError::failed("not exported"));
    if (*inTime) {
      auto reading = probe(context.waits, prepared.exports / "H264.mp4", readBackLimit);
      read = co_await std::move(reading);
      if (auto gone = lost(context)) co_return std::unexpected(*gone);
    }
    if (!read) {
      checks.check("the H.264 file reads back", false);
    } else {
      checks.info("H.264: " + read->description());
      const Probe& p = *read;
      // The duration has to be within 0.0005 s of 6 s, which is why the sentence gives it to three
      // decimals.
      checks.check("H.264 MP4: avc1, 1920 × 1080, 24 fps, 6.000 s, 144 frames",
                   videoAsPromised(p, "avc1", 1920, 1080), [&p] { return details::probe(p); });
      checks.check("…with an AAC soundtrack as long as the video", aacAsLongAsTheVideo(p),
                   [&p] { return details::probe(p); });
    }
  }

  // HEVC at half size; its settings differ from the project's, so they are remembered.
  const ExportSettings hevc = scaled(ExportPreset::smallFileHEVC, 0.5);
  workspaceOf(context).exportMovie(hevc, prepared.exports / "HEVC.mp4");
  {
    // Checked before the wait, while the export may still be running: the settings are stored when
    // it starts, not when it ends.
    const bool remembered = workspaceOf(context).project().exportSettings == hevc &&
                            undoName(context) == "Change Export Settings";
    checks.check("the export choices are remembered in the project (one undo step)", remembered,
                 [&context] { return undoName(context); });
    auto exporting =
        exportAndProbe(context, options, prepared.exports / "HEVC.mp4", "the HEVC file reads back");
    auto read = co_await std::move(exporting);
    if (!read) co_return std::unexpected(read.error());
    if (*read) {
      const Probe& p = **read;
      checks.info("HEVC: " + p.description());
      // Just the audio codec is compared here; the soundtrack's length is judged for the H.264
      // file alone.
      checks.check("HEVC MP4 at 50 %: hvc1, 960 × 540, 24 fps, 6 s, 144 frames, AAC",
                   videoAsPromised(p, "hvc1", 960, 540) && p.audioCodec == "aac ",
                   [&p] { return details::probe(p); });
    }
  }

  // ProRes 422 at half size, with PCM audio.
  const ExportSettings proRes = scaled(ExportPreset::proRes422Master, 0.5);
  workspaceOf(context).exportMovie(proRes, prepared.exports / "ProRes.mov");
  {
    auto exporting = exportAndProbe(context, options, prepared.exports / "ProRes.mov",
                                    "the ProRes file reads back");
    auto read = co_await std::move(exporting);
    if (!read) co_return std::unexpected(read.error());
    if (*read) {
      const Probe& p = **read;
      checks.info("ProRes: " + p.description());
      // Sound is expected as "lpcm" here, so the AAC helper used for H.264 doesn't apply.
      checks.check("ProRes 422 MOV: apcn, 960 × 540, 24 fps, 6 s, 144 frames, PCM audio",
                   videoAsPromised(p, "apcn", 960, 540) && p.audioCodec == "lpcm",
                   [&p] { return details::probe(p); });
    }
  }

  // An animated GIF at a quarter size: one image per frame of the GIF plan.
  const ExportSettings gif = scaled(ExportPreset::animatedGIF, 0.25);
  const fs::path loop = prepared.exports / "Loop.gif";
  workspaceOf(context).exportMovie(gif, loop);
  {
    auto exporting = awaitExport(context, options, options.exportLimit,
                                 failsAtLimit(checks, "the GIF reads back"));
    const auto inTime = co_await std::move(exporting);
    if (!inTime) co_return std::unexpected(inTime.error());
    if (!*inTime) co_return StageResult{};
    // The expected count is worked out from the timeline, the sequence rate and the preset's
    // maximum rate, so it follows those values instead of being the 144 frames of the movies.
    const GIFPlan plan = GIFPlan::make(workspaceOf(context).index().totalFrames(), prepared.rate,
                                       gif.gif.maxFrameRate);
    const std::int64_t n = plan.frameCount();
    const auto header = readGIFHeader(loop);
    if (!header) {
      checks.check("the GIF reads back", false);
      co_return StageResult{};
    }
    checks.info(fmt::format("GIF: {}, plays at {} fps", gifFramesAndSize(*header),
                            FrameRate::fpsText(plan.effectiveFrameRate())));
    checks.check(fmt::format("GIF at 25 %: {} frames of 480 × 270", n),
                 gifAsPromised(*header, n, 480, 270),
                 [&header] { return gifFramesAndSize(*header); });
  }
  co_return StageResult{};
}

Task<StageResult> overlaysPart(M2bContext& context, const ExportStageOptions& options,
                               const Prepared& prepared) {
  SmokeChecks& checks = context.checks;
  // Empty when no clip lies under the compared frame; the burn-in is still tested then, and the
  // caption check fails at the end.
  const std::optional<std::int64_t> overlayClip =
      workspaceOf(context).index().clipIndexContaining(comparedFrame);
  const fs::path overlays = prepared.exports / "Overlays.mp4";

  workspaceOf(context).updateOverlay(QStringLiteral("Burn-in for export"), selfCheckBurnIn);
  // Taken after the burn-in edit and before the caption, which decides what undoBackTo removes;
  // moved up a line, it would take the burn-in away too.
  const int mark = undoMark(context);
  if (overlayClip) {
    const std::int64_t index = *overlayClip;
    // The index is captured by value, and addGoldenHourCaption checks it against the clip list
    // again.
    workspaceOf(context).apply(QStringLiteral("Caption for export"),
                               [index](Project& project) { addGoldenHourCaption(project, index); });
  }
  workspaceOf(context).exportMovie(prepared.h264, overlays);
  auto exporting = awaitExport(context, options, options.exportLimit,
                               failsAtLimit(checks, "frames decode from both exports"));
  const auto inTime = co_await std::move(exporting);
  if (!inTime) co_return std::unexpected(inTime.error());

  // Both frames start as errors. If the plain one can't be read, the overlaid one is never tried
  // and a single check covers both.
  std::expected<QImage, RunError> plain = std::unexpected(RunError::failed("not read"));
  std::expected<QImage, RunError> overlaid = std::unexpected(RunError::failed("not read"));
  if (*inTime) {
    // The frame is addressed by number, with the rate as a fraction, so the same arguments pick
    // the same moment in both files.
    auto readingPlain =
        movieFrame(context.waits, prepared.exports / "H264.mp4", comparedFrame,
                   prepared.rate.numerator(), prepared.rate.denominator(), readBackLimit);
    plain = co_await std::move(readingPlain);
    if (auto gone = lost(context)) co_return std::unexpected(*gone);
    if (plain) {
      auto readingOverlaid =
          movieFrame(context.waits, overlays, comparedFrame, prepared.rate.numerator(),
                     prepared.rate.denominator(), readBackLimit);
      overlaid = co_await std::move(readingOverlaid);
      if (auto gone = lost(context)) co_return std::unexpected(*gone);
    }
  }
  // A timed-out export falls through both branches, since awaitExport has recorded this sentence
  // by then.
  if (*inTime && (!plain || !overlaid)) {
    checks.check("frames decode from both exports", false);
  } else if (*inTime) {
    // The regions are compared between two encoded files, so even the untouched one may differ
    // slightly; burnInShows allows it a difference below 0.01.
    const auto burnIn = regionDifference(*plain, *overlaid, burnInRegion);
    const auto caption = regionDifference(*plain, *overlaid, captionRegion);
    const auto untouched = regionDifference(*plain, *overlaid, untouchedRegion);
    const auto shown = [](std::optional<double> value, int decimals) {
      // The precision is an argument: 0.1234 with three decimals prints as 0.123, and a region
      // without a value prints as none.
      return value ? fmt::format("{:.{}f}", *value, decimals) : std::string("none");
    };
    checks.info(fmt::format(
        "exported frame 72 vs the plain export: burn-in region {}, caption region {}, untouched "
        "region {} (mean |ΔRGB|)",
        shown(burnIn, 3), shown(caption, 3), shown(untouched, 4)));
    checks.check(
        "the burn-in is in the exported pixels (top left)", burnInShows(burnIn, untouched),
        [&] { return details::twoMeasures("region {:.3f}, control {:.3f}", burnIn, untouched); });
    if (overlayClip) {
      checks.check("the caption is in the exported pixels (bottom centre)", captionShows(caption),
                   [&] { return details::difference("region {:.3f}", caption); });
    }
  }
  // Outside the branches above, so a missing clip is reported even if the export timed out or its
  // frames didn't decode.
  if (!overlayClip) {
    checks.check("the caption is in the exported pixels (bottom centre)", false,
                 [] { return fmt::format("no clip at frame {}", comparedFrame); });
  }
  undoBackTo(context, mark);  // the export settings and the caption; the burn-in stays
  co_await settle(context.waits);
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  co_return StageResult{};
}

Task<StageResult> cancelPart(M2bContext& context, const ExportStageOptions& options,
                             const Prepared& prepared) {
  SmokeChecks& checks = context.checks;
  // Taken before the fit to duration, so that both it and the settings step of the export are
  // undone at the end.
  const int mark = undoMark(context);
  // The longer timeline leaves room to cancel before the last frame, which leftNothing requires.
  workspaceOf(context).fitToDuration(cancelledTimelineFrames);
  ExportSettings cancelSettings = quorvale::settings(ExportPreset::proRes4444);
  cancelSettings.includeAudio = true;
  const fs::path cancelled = prepared.exports / "Cancelled.mov";
  workspaceOf(context).exportMovie(cancelSettings, cancelled);

  QPointer<app::Workspace> workspace = context.workspace;
  auto enoughFrames = [workspace] {
    app::Workspace* live = workspace.data();
    // A vanished window ends the polling as if enough frames were done; lost(context) then reports
    // it.
    if (live == nullptr) return true;
    const auto& progress = live->exportSession().progress();
    // There is no progress before the first report, which counts as not enough yet.
    return progress && progress->framesCompleted > framesBeforeCancel;
  };
  auto polling =
      pollUntil(context.waits, std::move(enoughFrames), progressPoll, options.progressLimit);
  const auto polled = co_await std::move(polling);
  if (!polled) co_return std::unexpected(polled.error());
  if (auto gone = lost(context)) co_return std::unexpected(*gone);

  CancelledExport result;
  result.totalFrames = cancelledTimelineFrames;
  // Copied before the cancel, so the count belongs to the moment of cancelling and not to whatever
  // the session reports afterwards.
  if (const auto& progress = sessionOf(context).progress())
    result.framesAtCancel = progress->framesCompleted;
  sessionOf(context).cancel();
  // Nothing is awaited between the cancel and this check, so the short cancelling phase is looked
  // at before the coroutine gives up control.
  checks.check("Cancel shows a cancelling state",
               std::holds_alternative<app::ExportSession::Cancelling>(sessionOf(context).phase()));

  // The sentence matches the check further down, so the result has one name whether it fails at
  // the limit or is judged. The cancel inside awaitExport is then a second one, with another
  // stopLimit to wait.
  auto stopping =
      awaitExport(context, options, options.stopLimit,
                  failsAtLimit(checks,
                               "a cancelled export stops part-way and leaves no file and "
                               "no partial file"));
  const auto inTime = co_await std::move(stopping);
  if (!inTime) co_return std::unexpected(inTime.error());
  // Files and phase are read once the wait is over, because the exporter may still be clearing up
  // while it is cancelling.
  result.stagingLeftovers = folderEntries(prepared.staging);
  result.fileExists = fs::exists(cancelled);
  result.idle = std::holds_alternative<app::ExportSession::Idle>(sessionOf(context).phase());
  result.cancelledNote = sessionOf(context).cancelledNote();
  checks.info(fmt::format("cancelled the 2,160-frame ProRes 4444 export at {} frames",
                          result.framesAtCancel.value_or(0)));
  if (*inTime) {
    checks.check("a cancelled export stops part-way and leaves no file and no partial file",
                 leftNothing(result), [&] { return cancelDetail(result); });
  }

  undoBackTo(context, mark);  // the export settings and the fit to duration
  co_await settle(context.waits);
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  co_return StageResult{};
}

Task<StageResult> failurePart(M2bContext& context, const ExportStageOptions& options,
                              const Prepared& prepared) {
  SmokeChecks& checks = context.checks;
  // The stage creates the staging and exports folders but not this one, so the export has nowhere
  // to write.
  workspaceOf(context).exportMovie(prepared.h264, context.runFolder / "No Such Folder" / "x.mp4");
  auto exporting =
      awaitExport(context, options, options.exportLimit,
                  failsAtLimit(checks, "exporting into a missing folder fails visibly"));
  const auto inTime = co_await std::move(exporting);
  if (!inTime) co_return std::unexpected(inTime.error());
  // A timeout has its failed check already, and the phase after the forced cancel says nothing
  // about this failure.
  if (!*inTime) co_return StageResult{};
  // The pointer refers into the session's phase, so it is good only until that changes; both texts
  // are copied out with no co_await in between.
  const auto* failed = std::get_if<app::ExportSession::Failed>(&sessionOf(context).phase());
  if (failed != nullptr) {
    const std::string message = failed->message.toStdString();
    const std::string suggestion = failed->suggestion.toStdString();
    checks.info(fmt::format("failure shown: “{}” — {}", message, suggestion));
    // Having the failed phase isn't enough: the message and the suggestion must both contain text.
    checks.checkText("a failed export shows the system's error and what to try",
                     !message.empty() && !suggestion.empty(), message);
  } else {
    checks.check("exporting into a missing folder fails visibly", false,
                 [&context] { return exportPhaseName(sessionOf(context).phase()); });
  }
  co_return StageResult{};
}

}  // namespace

StageTask runExportStage(M2bContext& context) {
  return runExportStage(context, ExportStageOptions{});
}

// The options are taken by value so that the coroutine owns them. The overload above passes a
// temporary, which would be gone by the time a suspended stage resumes.
StageTask runExportStage(M2bContext& context, ExportStageOptions options) {
  SmokeChecks& checks = context.checks;
  checks.phase("Export");
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  // The expected 144 frames and 6 s hold for the start project, so edits from earlier have to be
  // replaced first.
  workspaceOf(context).replaceProject(context.startProject, QStringLiteral("Restore for Export"));
  workspaceOf(context).setSoundtrackVolume(QStringLiteral("Audible for export"), 0.5);
  checks.check("Export is enabled with clips on the timeline (⌘E, button)",
               workspaceOf(context).canExport());

  {
    auto sheets = sheetsPart(context);
    // A part returns an error only when the run can't go on; failed checks are recorded and the
    // next part still runs.
    if (auto done = co_await std::move(sheets); !done) co_return done;
  }

  Prepared prepared;
  prepared.staging = context.runFolder / "Export staging";
  if (auto made = makeFolder(prepared.staging); !made) co_return std::unexpected(made.error());
  // Options can supply their own exporter factory; an empty one falls back to makeStagingExporter.
  const StagingExporter makeExporter =
      options.stagingExporter ? options.stagingExporter : StagingExporter(makeStagingExporter);
  // Lives in the coroutine's frame, so each return below, including the early ones, puts the
  // window's exporter back.
  KeptExporter keptExporter(context.workspace, makeExporter(prepared.staging));
  prepared.exports = context.runFolder / "Exports";
  if (auto made = makeFolder(prepared.exports); !made) co_return std::unexpected(made.error());
  prepared.rate = workspaceOf(context).sequence().frameRate;
  prepared.h264 = quorvale::settings(ExportPreset::highQualityH264);

  {
    // The order matters: overlaysPart reads the H264.mp4 written here as its plain picture.
    auto formats = formatsPart(context, options, prepared);
    if (auto done = co_await std::move(formats); !done) co_return done;
  }
  {
    auto overlays = overlaysPart(context, options, prepared);
    if (auto done = co_await std::move(overlays); !done) co_return done;
  }
  {
    auto cancel = cancelPart(context, options, prepared);
    if (auto done = co_await std::move(cancel); !done) co_return done;
  }
  {
    auto failure = failurePart(context, options, prepared);
    if (auto done = co_await std::move(failure); !done) co_return done;
  }

  // The last part deliberately ends in a failure, so the session is reset before its usual
  // exporter returns.
  sessionOf(context).reset();
  keptExporter.putBack();
  // Above this limit the project keeps what the stage didn't undo, such as the burn-in and the
  // soundtrack volume.
  if (context.stageLimit <= 9)
    workspaceOf(context).replaceProject(context.startProject, QStringLiteral("Restore"));
  co_return StageResult{};
}

}  // namespace quorvale::devmodes
