// The export and menus stages on a real window: every check passes and the files they leave
// read back the same from outside the application; an exporter that never delivers a frame
// fails its checks at the limits and the stage still goes on.

// Before any Qt header: GLib (under libvips) names a member "signals", which Qt defines away.
#include "core/export/export_test_support.hpp"
// clang-format off
#include "devmodes/selfcheck/exporting/export_stages.hpp"
// clang-format on

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/export/gif_plan.hpp"
#include "devmodes/selfcheck/exporting/export_edits.hpp"
#include "devmodes/selfcheck/exporting/stage_window_fixture.hpp"

namespace quorvale::devmodes {
namespace export_stages_test {

namespace fs = std::filesystem;
using namespace selfcheck;
using fixtures::commandOutput;

// The single quotes make the path one shell word, since folder names here hold spaces ("Export
// staging"). The path itself must hold no single quote.
std::string quoted(const fs::path& file) {
  return "'" + file.string() + "'";
}

// "tag,width,height,packets" of the file's video stream, as ffprobe counts them.
std::string videoStream(const fs::path& file) {
  // With -count_packets ffprobe reads through the whole stream, so the 144 the tests expect is
  // counted from the packets and not taken from a header field. The output keeps its final
  // newline, which the expected strings therefore carry too.
  return commandOutput(
      "ffprobe -v error -select_streams v:0 -count_packets -show_entries "
      "stream=codec_tag_string,width,height,nb_read_packets -of csv=p=0 " +
      quoted(file));
}
// This asks for the codec's name, not its tag, so a ProRes file gives "pcm_s16le" here where the
// stage's own note says "lpcm".
std::string audioCodec(const fs::path& file) {
  return commandOutput(
      "ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 " +
      quoted(file));
}

// Frame `frame` of the movie cropped to a region and scaled to 32 × 16, as RGB bytes.
std::string croppedFrame(const fs::path& file, std::int64_t frame, const UnitRegion& region) {
  // The select filter counts frames from 0, and its comma is escaped because a bare one would
  // start the next filter. Crop takes width, height, x and y in that order, each a fraction of the
  // picture. The result is 32 × 16 × 3 = 1,536 bytes whatever the region's size, so two movies can
  // be compared byte by byte.
  return commandOutput(fmt::format(
      "ffmpeg -v error -i {} -vf \"select=eq(n\\,{}),crop=iw*{}:ih*{}:iw*{}:ih*{},scale=32:16\" "
      "-frames:v 1 -f rawvideo -pix_fmt rgb24 -",
      quoted(file), frame, region.width, region.height, region.x, region.y));
}
// The mean difference as a share of the full byte range: 0 for equal pictures, 1 for black against
// white. Bytes that all differ by 51 give 51 / 255 = 0.2. An empty or unequal pair gives -1, so a
// frame that didn't decode can't pass for an unchanged one.
double meanByteDifference(const std::string& a, const std::string& b) {
  if (a.empty() || a.size() != b.size()) return -1;
  double sum = 0;
  // Each byte goes through unsigned char first, as plain char may be signed: 200 would be read as
  // -56, and its distance to 100 would come out as 156 instead of 100.
  for (std::size_t i = 0; i < a.size(); ++i)
    sum += std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                    static_cast<int>(static_cast<unsigned char>(b[i])));
  return sum / static_cast<double>(a.size()) / 255.0;
}

// Runs both stages on one context, the order the menus stage's restore relies on in the test
// below. An error from the export stage is returned at once and the menus stage is never started.
// The context is held by reference, so it must outlive the task.
StageTask exportThenMenus(M2bContext& context) {
  auto exporting = runExportStage(context);
  if (auto exported = co_await std::move(exporting); !exported) co_return exported;
  auto reading = runMenusStage(context);
  co_return co_await std::move(reading);
}

class ExportStagesTest : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test's body from running, so no test touches a window that
  // didn't load.
  void SetUp() override {
    if (auto failed = window.load()) GTEST_SKIP() << "no window to test: " << *failed;
  }
  // Drives a stage to its end on the event loop. The outcome holds either the stage's result
  // (index 0) or the exception it threw (index 1). An exception is turned into a failed RunError,
  // so a test reports its text together with the stage's output.
  StageResult run(StageTask task) {
    Outcome<StageResult> outcome = selfcheck::testing::runOnEventLoop(std::move(task));
    if (outcome.index() != 0) {
      try {
        std::rethrow_exception(std::get<1>(outcome));
      } catch (const std::exception& error) {
        return std::unexpected(RunError::failed(std::string("the stage threw: ") + error.what()));
      } catch (...) {
        return std::unexpected(RunError::failed("the stage threw"));
      }
    }
    return std::get<0>(outcome);
  }

  testing::StageWindow window;
};

// Checks the same run twice: by what the stages printed, and by reading the exported files with
// ffprobe, ffmpeg and vipsheader, so a mistake shared by the exporter and the stage's own readers
// would still show.
TEST_F(ExportStagesTest, EveryCheckPassesAndTheFilesReadBackFromOutside) {
  M2bContext context = window.context();
  // Read before the run, because the stage exports through an exporter of its own and has to put
  // this one back.
  const auto keptExporter = window.workspace().exportSession().exporter();
  const StageResult result = run(exportThenMenus(context));
  const std::string output = window.output();
  ASSERT_TRUE(result.has_value()) << result.error().message << "\n" << output;
  EXPECT_EQ(window.checks().failed(), 0) << output;
  // Looks for the mark itself as well as the count of failures, so a failed line shows up even if
  // the counter missed it.
  EXPECT_EQ(output.find("✗"), std::string::npos) << output;

  // 144 frames at 24 fps last 6 s. The GIF's frame rate is capped at 15, and the plan settles the
  // frame count and real rate, so the expected lines are built from it instead of from fixed
  // numbers.
  const GIFPlan plan = GIFPlan::make(144, FrameRate(24, 1), 15.0);
  // Each line is looked for on its own, so their order isn't checked. Those without a final
  // newline are only beginnings: what follows them is measured in the run and may vary.
  for (const std::string& line : {
           std::string("\n== Export\n"),
           std::string("  · H.264: avc1 1920×1080, 24.000 fps, 6.0000 s, 144 frames; audio aac  "
                       "6.000 s\n"),
           std::string("  · HEVC: hvc1 960×540, 24.000 fps, 6.0000 s, 144 frames; audio aac "),
           std::string("  · ProRes: apcn 960×540, 24.000 fps, 6.0000 s, 144 frames; audio lpcm"),
           fmt::format("  · GIF: {} frames, 480×270, plays at {} fps\n", plan.frameCount(),
                       FrameRate::fpsText(plan.effectiveFrameRate())),
           fmt::format("✓ GIF at 25 %: {} frames of 480 × 270\n", plan.frameCount()),
           std::string("  · exported frame 72 vs the plain export: burn-in region "),
           std::string("  · cancelled the 2,160-frame ProRes 4444 export at "),
           std::string("  · failure shown: “"),
           std::string("\n== Menus\n✓ new menu items carry their shortcuts\n"),
           std::string("✓ there is a Sequence menu\n"),
       }) {
    EXPECT_NE(output.find(line), std::string::npos) << "missing: " << line << "\n" << output;
  }

  // The files, read from outside the application.
  const fs::path exports = window.runFolder() / "Exports";
  EXPECT_EQ(videoStream(exports / "H264.mp4"), "avc1,1920,1080,144\n");
  EXPECT_EQ(audioCodec(exports / "H264.mp4"), "aac\n");
  EXPECT_EQ(videoStream(exports / "HEVC.mp4"), "hvc1,960,540,144\n");
  EXPECT_EQ(videoStream(exports / "ProRes.mov"), "apcn,960,540,144\n");
  EXPECT_EQ(audioCodec(exports / "ProRes.mov"), "pcm_s16le\n");
  // The plan's count is compared with the page count vips finds, one page being one frame of the
  // animation.
  EXPECT_EQ(commandOutput("vipsheader -f n-pages " + quoted(exports / "Loop.gif")),
            std::to_string(plan.frameCount()) + "\n");
  EXPECT_EQ(commandOutput("vipsheader -f width " + quoted(exports / "Loop.gif")), "480\n");
  // Every page at once, so the height is one page's.
  EXPECT_EQ(
      commandOutput("vipsheader -f page-height '" + (exports / "Loop.gif").string() + "[n=-1]'"),
      "270\n");
  // Gifsicle is an optional second reader; without it the vips checks above stand alone.
  if (fixtures::haveGifsicle()) {
    const fixtures::GIFInfo info = fixtures::gifsicleInfo(exports / "Loop.gif");
    EXPECT_EQ(info.images, plan.frameCount());
    ASSERT_FALSE(info.imageSizes.empty());
    EXPECT_EQ(info.imageSizes.front(), "480x270");
  }
  // Compares frame 72 of the plain export with the same frame of the export with overlays, so what
  // differs in a region comes from the overlays and from encoding.
  const auto regionChange = [&](const UnitRegion& region) {
    return meanByteDifference(croppedFrame(exports / "H264.mp4", 72, region),
                              croppedFrame(exports / "Overlays.mp4", 72, region));
  };
  // More than 0.05 means an average change of over 12.75 of 255 levels, which the overlay has to
  // cause in its own region.
  EXPECT_GT(regionChange(burnInRegion), 0.05);
  EXPECT_GT(regionChange(captionRegion), 0.05);
  // The control region: less than 0.01, or 2.55 levels, leaves room for encoding differences
  // alone. The lower bound of 0 is needed because the -1 of a failed decode would otherwise pass
  // the upper one.
  const double untouched = regionChange(untouchedRegion);
  EXPECT_GE(untouched, 0);
  EXPECT_LT(untouched, 0.01);
  EXPECT_FALSE(fs::exists(exports / "Cancelled.mov"));
  EXPECT_FALSE(fs::exists(window.runFolder() / "No Such Folder"));
  // Covers the finished, the cancelled and the failed exports together: none may leave a partial
  // file behind.
  EXPECT_TRUE(fs::is_empty(window.runFolder() / "Export staging"));

  // The window is as the stages found it: its project, its exporter, its export state.
  EXPECT_EQ(window.workspace().project(), window.startProject());
  // The project was put back through an undo step named "Restore", and that step is still the
  // latest one.
  EXPECT_EQ(window.window().undoStack().undoText(), QStringLiteral("Restore"));
  EXPECT_EQ(window.workspace().exportSession().exporter(), keptExporter);
  EXPECT_TRUE(
      std::holds_alternative<app::ExportSession::Idle>(window.workspace().exportSession().phase()));
}

// Frames that never come: each render waits for its stop.
class StalledFrames : public FrameSource {
 public:
  // The stop token is the only way out, looked at about every 5 ms. A render that is never asked
  // to stop holds its thread for good, so whoever starts such an export must cancel it.
  PixelImage render(const FrameRecipe&, PixelSize, std::stop_token stop) override {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return {};
  }
};

// Without a flag the export starts and then stalls in its first render, where a cancel ends it.
// With a flag it is held earlier, while its frame source is being made, and no cancel gets through
// until the flag is true. The flag is shared and atomic because the test sets it while the export
// is waiting on it.
StagingExporter stalledExporter(std::shared_ptr<std::atomic<bool>> release = {}) {
  return [release](const fs::path& staging) {
    VideoExporter::Setup setup;
    setup.frames = [release](const Project&, PixelSize) {
      // Held until released, the export can't stop however early its cancel comes: a cancel
      // that reached it before its first frame would otherwise end it at once.
      while (release && !release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return std::make_unique<StalledFrames>();
    };
    setup.temporaryDirectory = staging;
    return std::make_shared<const VideoExporter>(std::move(setup));
  };
}

// Waits up to 20 s, looking every 10 ms, for the workspace's export to end. False means that it
// was still busy or that the wait itself failed.
Task<bool> idleWithin(const Waits& waits, QPointer<app::Workspace> workspace) {
  // A workspace that has been destroyed counts as idle, as no export of its own is left to wait
  // for. The QPointer turns null by itself in that case.
  auto idle = [workspace] { return workspace.isNull() || !workspace->exportSession().isBusy(); };
  auto polling = pollUntil(waits, std::move(idle), Milliseconds{10}, Milliseconds{20'000});
  const auto polled = co_await std::move(polling);
  co_return polled.value_or(false);
}

// Failed checks don't end a run: the stage still returns a value, and the failures show in its
// output alone.
TEST_F(ExportStagesTest, AnExporterWhoseFramesNeverComeFailsAtTheLimitsAndTheStageGoesOn) {
  M2bContext context = window.context(9);
  const auto keptExporter = window.workspace().exportSession().exporter();
  ExportStageOptions options;
  options.stagingExporter = stalledExporter();
  // Short limits, since these exports use up their whole time. The stop limit keeps its 20 s, as
  // stalled renders give way within milliseconds of a cancel.
  options.exportLimit = Milliseconds{1'000};
  options.progressLimit = Milliseconds{500};
  const StageResult result = run(runExportStage(context, options));
  const std::string output = window.output();
  ASSERT_TRUE(result.has_value()) << result.error().message << "\n" << output;

  for (const char* line : {
           "✓ starting an export shows progress\n",
           "✗ H.264 export finishes — exporting\n",
           "✗ the H.264 file reads back\n",
           "✗ the HEVC file reads back — exporting\n",
           "✗ the ProRes file reads back — exporting\n",
           "✗ the GIF reads back — exporting\n",
           "✗ frames decode from both exports — exporting\n",
           "  · cancelled the 2,160-frame ProRes 4444 export at 0 frames\n",
           "✓ Cancel shows a cancelling state\n",
           "✗ a cancelled export stops part-way and leaves no file and no partial file — stopped "
           "at 0 frames; staging: []\n",
       }) {
    EXPECT_NE(output.find(line), std::string::npos) << "missing: " << line << "\n" << output;
  }
  // The stage went on to its end: the failure case was reached and the window put back.
  EXPECT_TRUE(output.find("exporting into a missing folder fails visibly") != std::string::npos ||
              output.find("a failed export shows the system's error") != std::string::npos)
      << output;
  // The way out after failures must restore as much as the way out after success: exporter, idle
  // phase and project.
  EXPECT_EQ(window.workspace().exportSession().exporter(), keptExporter);
  EXPECT_TRUE(
      std::holds_alternative<app::ExportSession::Idle>(window.workspace().exportSession().phase()));
  EXPECT_EQ(window.workspace().project(), window.startProject());
  EXPECT_EQ(window.window().undoStack().undoText(), QStringLiteral("Restore"));
}

// Two limits run out in turn: the export isn't done after 0.5 s and is cancelled, then it hasn't
// stopped after another 0.5 s. The second is an error and not a failed check, because later
// exports couldn't start while this one is running.
TEST_F(ExportStagesTest, AnExportThatDoesNotStopAfterItsCancelEndsTheRunAndTheExporterIsPutBack) {
  M2bContext context = window.context();
  const auto keptExporter = window.workspace().exportSession().exporter();
  auto release = std::make_shared<std::atomic<bool>>(false);
  ExportStageOptions options;
  options.stagingExporter = stalledExporter(release);
  options.exportLimit = Milliseconds{500};
  options.stopLimit = Milliseconds{500};
  const StageResult result = run(runExportStage(context, options));
  const std::string output = window.output();
  ASSERT_FALSE(result.has_value()) << output;
  EXPECT_EQ(result.error().kind, RunError::Kind::timedOut);
  // The 0.5 s in the message is the stop limit of 500 ms set above.
  EXPECT_EQ(result.error().message, "the export was still running 0.5 s after its cancel");
  // The failed check came first; nothing after it.
  EXPECT_NE(output.find("✗ H.264 export finishes — exporting\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("the H.264 file reads back"), std::string::npos) << output;
  EXPECT_EQ(window.workspace().exportSession().exporter(), keptExporter);

  // The export is still held at this point and no cancel can free it. The flag has to be set, and
  // the export seen to end, before the test returns and the fixture destroys the window beneath
  // it.
  release->store(true);
  // Taking index 0 throws if the wait itself ended in an exception, which fails the test as well.
  EXPECT_TRUE(std::get<0>(selfcheck::testing::runOnEventLoop(
      idleWithin(window.waits(), QPointer<app::Workspace>(&window.workspace())))));
}

TEST_F(ExportStagesTest, WithNoClipAtFrame72TheCaptionFailsAndIsNotAdded) {
  M2bContext context = window.context(9);
  Project shorter = window.startProject();
  // The start project must have at least 20 clips for this range to be valid. The first 20 fill
  // frames 0 to 59, so frame 72 lies past the end.
  shorter.clips.assign(std::vector<Clip>(shorter.clips.begin(), shorter.clips.begin() + 20));
  // Only the context gets the shorter project. The stage restores from there, which is why the
  // last check expects this project and not the window's own.
  context.startProject = shorter;  // 60 frames
  ExportStageOptions options;
  options.stagingExporter = stalledExporter();
  options.exportLimit = Milliseconds{500};
  options.progressLimit = Milliseconds{200};
  const StageResult result = run(runExportStage(context, options));
  const std::string output = window.output();
  ASSERT_TRUE(result.has_value()) << result.error().message << "\n" << output;
  EXPECT_NE(output.find("✗ the caption is in the exported pixels (bottom centre) — no clip at "
                        "frame 72\n"),
            std::string::npos)
      << output;
  // Walks the whole undo stack and not just the latest step: a caption that was added and then
  // removed by the restore would leave the project looking right but its step would remain.
  const QUndoStack& undo = window.window().undoStack();
  for (int step = 0; step < undo.count(); ++step)
    EXPECT_NE(undo.text(step), QStringLiteral("Caption for export")) << step;
  EXPECT_EQ(window.workspace().project(), shorter);
}

TEST_F(ExportStagesTest, AFolderThatCannotBeMadeEndsTheRunWithTheWindowsExporterKept) {
  M2bContext context = window.context();
  // A plain file stands where the run folder should be. No folder can be made beneath a file,
  // whatever the user's permissions, so the failure doesn't depend on the machine.
  const fs::path plainFile = window.runFolder() / "plain file";
  std::ofstream(plainFile) << "not a folder";
  context.runFolder = plainFile;
  const auto keptExporter = window.workspace().exportSession().exporter();
  const StageResult result = run(runExportStage(context));
  ASSERT_FALSE(result.has_value()) << window.output();
  EXPECT_EQ(result.error().kind, RunError::Kind::failed);
  EXPECT_NE(result.error().message.find("Export staging"), std::string::npos)
      << result.error().message;
  EXPECT_EQ(window.workspace().exportSession().exporter(), keptExporter);
}

TEST_F(ExportStagesTest, AWindowClosedMidExportEndsTheStageWithAnError) {
  M2bContext context = window.context();
  ExportStageOptions options;
  options.stagingExporter = stalledExporter();
  QPointer<app::MainWindow> shown(&window.window());
  // The queued connection closes the window from the event loop, after the session has finished
  // emitting, instead of destroying it in the middle of its own signal. The undo stack is marked
  // clean first so that the close has no unsaved edits to ask about.
  QObject::connect(
      &window.workspace().exportSession(), &app::ExportSession::phaseChanged, &window.window(),
      [shown] {
        // The phase can change more than once before the window is gone, so a later call may find
        // it already destroyed.
        if (!shown) return;
        shown->undoStack().setClean();
        shown->close();
      },
      Qt::QueuedConnection);
  const StageResult result = run(runExportStage(context, options));
  ASSERT_FALSE(result.has_value()) << window.output();
  EXPECT_EQ(result.error().kind, RunError::Kind::gone);
  // The context's pointer has cleared itself, which shows that the window was really destroyed and
  // not just hidden.
  EXPECT_TRUE(context.window.isNull());
}

}  // namespace export_stages_test
}  // namespace quorvale::devmodes
