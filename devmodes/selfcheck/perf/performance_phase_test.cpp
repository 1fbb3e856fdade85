// The performance phase on a real window with small pass sizes, and what it does with photos
// that can't be read, too few photos and an export that never ends.

#include "devmodes/selfcheck/perf/performance_phase.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QUndoStack>
#include <fstream>
#include <regex>

#include "app/exporting/export_session.hpp"
#include "core/sample/sample_media_generator.hpp"
#include "devmodes/selfcheck/perf/perf_tools.hpp"
#include "devmodes/selfcheck/perf/performance_pass.hpp"
#include "devmodes/selfcheck/perf/window_fixture.hpp"

namespace quorvale::devmodes {
namespace {

namespace fs = std::filesystem;
using Result = std::expected<void, selfcheck::RunError>;

// Gives each test a real document window, a folder for photos and one for exported movies, and a
// recorder for the printed lines. Tests fill the photo folder, run the phase with small sizes and
// compare the recorded lines and the state left in the window.
class PerformancePhaseTest : public ::testing::Test {
 protected:
  PerformancePhaseTest()
      : folder(testing::testFolder("perf-phase")), window(folder / "prefs.json") {
    fs::create_directories(photos);
    fs::create_directories(runFolder);
  }
  ~PerformancePhaseTest() override {
    // An export still winding down could write into the folder, so it is waited for before the
    // folder is removed.
    app::ExportSession::waitForLingeringRuns();
    fs::remove_all(folder);
  }

  void writePhotos(int count) {
    // A failed ASSERT leaves only this helper; the test that called it goes on and then fails on
    // its own expectations.
    ASSERT_TRUE(SampleMediaGenerator::writeImages(photos, count, PixelSize{600, 400}, true, false,
                                                  0.9, Date::fromUnixSeconds(0), 2));
  }
  // Shortens the playback and the polling; the export limits keep their defaults unless a test
  // sets them.
  PerformanceOptions quick(std::vector<std::int64_t> sizes) const {
    PerformanceOptions options;
    options.passSizes = std::move(sizes);
    options.playTime = std::chrono::milliseconds{300};
    options.exportPollInterval = std::chrono::milliseconds{20};
    return options;
  }
  Result runPhase(PerformanceOptions options) {
    auto outcome =
        window.run(measurePerformance(recorded.checks(), window.waits, photos, workspace(),
                                      window.window.data(), runFolder, std::move(options)));
    // Index 0 holds the phase's result, and anything else means that it threw. The failure is
    // recorded here, so the plain success returned next can't hide it.
    EXPECT_EQ(outcome.index(), 0u) << "the phase threw";
    return outcome.index() == 0 ? std::get<0>(outcome) : Result{};
  }

  // The fixture's workspace pointer dangles once its window is gone.
  QPointer<app::Workspace> workspace() const {
    return window.window ? QPointer<app::Workspace>(window.workspace) : nullptr;
  }

  // The order of these members matters: the paths below are built from this one, and the window's
  // preferences file lies in it.
  fs::path folder;
  fs::path photos = folder / "photos";
  fs::path runFolder = folder / "run";
  testing::DocumentWindow window;
  testing::RecordedChecks recorded;
};

// The lines of one pass as patterns: information lines, checks whatever their outcome ("?"),
// and checks that must pass ("✓").
std::vector<std::string> passPattern(std::int64_t n, bool profiled) {
  // Plain digits, as in the checks' sentences. The heading line groups its count by locale, which
  // makes no difference for the small sizes used here.
  const std::string N = std::to_string(n);
  std::vector<std::string> lines{
      "  · — " + N + " clips —",
      "  · import \\(metadata, warm cache\\) [0-9.]+ s; replacing the project and the first full "
      "redraw [0-9]+ ms",
      "  · timeline canvas draw \\([0-9]+ pt wide\\): fit [0-9.]+ ms, zoomed in with thumbnails "
      "[0-9.]+ ms \\(median of 50\\)",
      "  · window update after a click on a clip: median .*; select all / none: .*; one trim "
      "step: .*",
      "(✓|✗) " + N +
          " clips: a click and a trim step update the window in well under 100 ms "
          "\\(median\\).*",
      "  · bin grid scroll \\(150 pt steps over [0-9]+ pt of content\\): median .*",
      "(✓|✗) " + N +
          " clips: the bin scrolls at display rate in grid mode \\(median step < 16 "
          "ms\\).*",
      "  · bin list scroll \\(150 pt steps over [0-9]+ pt of content\\): median .*",
      "(✓|✗) " + N +
          " clips: the bin scrolls at display rate in list mode \\(median step < 16 "
          "ms\\).*",
      "  · inspector edit with all " + N +
          " clips selected: the edit itself median .*; edit \\+ window update median .*",
      "(✓|✗) " + N + " clips: an edit to every clip and the window update take under 250 ms.*",
      "✓ " + N + " clips: undoing the edits leaves the " + N + "-clip project",
  };
  // These lines stand between the inspector's undo check and the playback, where runPass calls the
  // profiling stretch.
  if (profiled) {
    lines.push_back("PROFILE: start \\(pid [0-9]+\\)");
    lines.push_back("PROFILE: end");
  }
  lines.push_back(
      "  · playback, 5 s at 24 fps \\(1 image per frame, Auto [0-9]+×[0-9]+\\): [0-9]+ "
      "frames due, [0-9]+ presented \\([0-9]+%\\), [0-9.]+ ms average render");
  // One frame for each clip: the pass of 6 must export 6 frames.
  lines.push_back("  · export H.264 1080p24: " + N +
                  " frames in [0-9.]+ s = [0-9]+ fps; memory footprint [0-9]+ MB before, peak "
                  "[0-9]+ MB");
  lines.push_back("✓ " + N + " clips export completely");
  return lines;
}

// Puts all lines into the failure message, since a single differing line says little about where a
// run went astray.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& patterns) {
  // Stops on a different count, because the loop indexes both lists by the same position.
  ASSERT_EQ(lines.size(), patterns.size()) << joined(lines);
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i])))
        << "line " << i << ": " << lines[i] << "\n  expected: " << patterns[i];
}

// Goes through the complete phase twice in one window, once without and once with the profiling
// stretch, and then looks at what is left behind. Timing checks may go either way on a slow
// machine; the undo and export checks must pass.
TEST_F(PerformancePhaseTest, TwoPassesRunInOrderAndLeaveTheLastProjectAsTheyFoundIt) {
  writePhotos(6);
  PerformanceOptions options = quick({3, 6});
  // Names the second pass only, so the first must print no profile lines.
  options.profile = "6";
  ASSERT_TRUE(runPhase(options));

  // The blank line, the header and the image line come once for the phase, before the lines of the
  // passes.
  std::vector<std::string> patterns{"", "== Performance",
                                    "  · images: 600 × 400 JPEG, [0-9.]+ KB each"};
  for (const auto& [n, profiled] : {std::pair{3, false}, std::pair{6, true}})
    for (const std::string& line : passPattern(n, profiled)) patterns.push_back(line);
  expectLines(recorded.lines(), patterns);
  // Six checks for each of the two passes.
  EXPECT_EQ(recorded.checkLines().size(), 12u);
  // Three photos fill no more than the bin shows: its steps scroll nowhere and prove nothing.
  for (const std::string& line : recorded.checkLines()) {
    if (line.find("3 clips: the bin scrolls") != std::string::npos) {
      EXPECT_TRUE(line.starts_with("✗ ") && line.ends_with("; nothing to scroll")) << line;
    }
  }

  app::Workspace& workspace = *window.workspace;
  QUndoStack& undo = window.window->undoStack();
  // The top step is the one named after the pass, so everything done after it has been undone.
  EXPECT_EQ(undo.undoText(), QStringLiteral("Performance 6"));
  // Looks only below the current index: undone steps can still lie above it, ready to be redone.
  for (int i = 0; i < undo.index(); ++i) EXPECT_NE(undo.text(i), QStringLiteral("Change Exposure"));
  EXPECT_FALSE(workspace.document().transaction().has_value());
  EXPECT_EQ(workspace.project().clips.size(), 6u);
  // The profiling stretch ends with one clip selected, so a later step has to clear that.
  EXPECT_TRUE(workspace.editor().selection().empty());
  // The bin is timed in list mode last, so grid shows that the mode was put back.
  EXPECT_EQ(workspace.preferences().binViewMode(), app::BinViewMode::grid);
  EXPECT_EQ(workspace.preferences().monitorQuality(), app::MonitorQuality::auto_);
  EXPECT_TRUE(std::holds_alternative<app::ExportSession::Idle>(workspace.exportSession().phase()));
  EXPECT_FALSE(workspace.playback().isPlaying());
  // Each pass removes its movie once the export has been checked.
  EXPECT_FALSE(fs::exists(runFolder / "perf-3.mp4"));
  EXPECT_FALSE(fs::exists(runFolder / "perf-6.mp4"));
}

// Runs the phase three times into the same recorder: with 2 photos for a smallest size of 3, with
// 999 for 1000, and with no folder at all. None of these is an error.
TEST_F(PerformancePhaseTest, TooFewPhotosOnlySaySoAndAMissingFolderFindsNone) {
  writePhotos(2);
  ASSERT_TRUE(runPhase(quick({3, 6})));
  // One short of the first pass, in names the scan never reads.
  for (int i = 3; i <= 999; ++i) std::ofstream(photos / fmt::format("Fake {}.jpg", i));
  // The two photos and 997 fakes make 999. The scan goes by extension, so the fakes count although
  // they hold no image.
  ASSERT_TRUE(runPhase(quick({1000, 2000})));
  fs::remove_all(photos);
  ASSERT_TRUE(runPhase(quick({1000, 2000})));
  const std::string in = " JPEGs in " + photos.string();
  // Grouped as the locale groups: "1,000" in English.
  const std::string thousand = perf::groupedCount(1000);
  EXPECT_EQ(recorded.lines(),
            (std::vector<std::string>{
                "", "== Performance", "  · need at least 3" + in + "; found 2", "",
                "== Performance", "  · need at least " + thousand + in + "; found 999", "",
                "== Performance", "  · need at least " + thousand + in + "; found 0"}));
  // A phase that can't start records neither a pass nor a failure.
  EXPECT_EQ(recorded.checks().passed() + recorded.checks().failed(), 0);
}

// The text files satisfy the scan, so the pass starts, but the import yields no asset. All steps
// must cope with an empty project: they report failed checks and neither throw nor end the phase.
// The edit check still passes, since an edit of no clips is quick.
TEST_F(PerformancePhaseTest, UnreadablePhotosMakeAnEmptyProjectWhoseChecksFail) {
  for (int i = 1; i <= 3; ++i) std::ofstream(photos / fmt::format("Fake {}.jpg", i)) << "text";
  ASSERT_TRUE(runPhase(quick({3})));
  // The warm-up finds no image either and goes on without its line.
  const std::vector<std::string> checks = recorded.checkLines();
  EXPECT_EQ(checks, (std::vector<std::string>{
                        "✗ 3 clips: a click and a trim step update the window in well under 100 ms "
                        "(median) — 0 clips in the project",
                        // An empty bin shows its empty state instead of a scrolling view.
                        "✗ 3 clips: the bin scrolls at display rate in grid mode (median step < 16 "
                        "ms) — bin scroll view not found",
                        "✗ 3 clips: the bin scrolls at display rate in list mode (median step < 16 "
                        "ms) — bin scroll view not found",
                        "✓ 3 clips: an edit to every clip and the window update take under 250 ms",
                        "✗ 3 clips: undoing the edits leaves the 3-clip project",
                        "✗ 3 clips export — idle"}))
      << joined(recorded.lines());
  EXPECT_TRUE(window.workspace->project().clips.empty());
}

// Four unreadable files and two photos make six, enough for the pass of 6, yet the project gets
// only two clips. Steps must therefore go by the clips that exist and not by the size of the pass.
TEST_F(PerformancePhaseTest, APassLeftShorterByUnreadablePhotosTrimsTheMiddleOfWhatIsThere) {
  writePhotos(2);
  for (int i = 1; i <= 4; ++i) std::ofstream(photos / fmt::format("Fake {}.jpg", i)) << "text";
  ASSERT_TRUE(runPhase(quick({6})));
  EXPECT_EQ(window.workspace->project().clips.size(), 2u);
  const std::vector<std::string> checks = recorded.checkLines();
  ASSERT_EQ(checks.size(), 6u) << joined(recorded.lines());
  // The clicks and the trim ran on the two clips there are: they were measured, within the
  // budget or not on a machine this busy.
  EXPECT_TRUE(std::regex_match(
      checks[0], std::regex("(✓|✗) 6 clips: a click and a trim step update the window in well "
                            "under 100 ms \\(median\\)( — median .*)?")))
      << checks[0];
  // The count is compared with the size of the pass, so 2 clips fail against 6 even though the
  // undo itself worked.
  EXPECT_EQ(checks[4], "✗ 6 clips: undoing the edits leaves the 6-clip project");
  EXPECT_EQ(checks[5], "✗ 6 clips export completely");
  // Trimming changes durations; one frame on each clip shows that the trims were undone.
  for (const Clip& clip : window.workspace->project().clips) EXPECT_EQ(clip.durationFrames, 1);
}

// An exporter whose GIF export only ends when it is stopped.
std::shared_ptr<const VideoExporter> endlessExporter() {
  // Only the GIF path is replaced, which is why the test using this exporter asks for a GIF.
  VideoExporter::Setup setup;
  setup.gif = [](const Project&, const ExportSettings&, const fs::path&,
                 const std::optional<fs::path>&, const ExportProgressCallback&,
                 std::stop_token stop) -> ExportOutcome {
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds{5});
    // Reached only after a stop request, so the run ends as cancelled and never as finished.
    return std::unexpected(ExportFailure(ExportCancelled{}));
  };
  return std::make_shared<const VideoExporter>(std::move(setup));
}

// Calls watchExport directly with a session of its own, so no photos, import or playback are
// needed. The limit of 300 ms is what appears as "0.3 s" in the expected line.
TEST_F(PerformancePhaseTest, AnExportThatNeverEndsIsCancelledAfterItsLimit) {
  PerformanceOptions options = quick({3});
  options.exportLimit = std::chrono::milliseconds{300};
  // Leaves ample room for the cancel, since the exporter notices a stop request within about 5 ms.
  options.cancelLimit = std::chrono::milliseconds{10'000};
  app::ExportSession session(endlessExporter());
  // The size of 3 only names the check here; the project exported below has a single clip.
  perf::Pass pass{recorded.checks(),
                  window.waits,
                  window.workspace,
                  window.window.data(),
                  window.window.data(),
                  options,
                  runFolder,
                  3,
                  {}};
  const fs::path movie = runFolder / "endless.gif";
  // One clip of a photo the endless exporter never reads.
  Project project;
  const MediaAsset asset(Uuid::random(), "/nowhere/Photo 1.jpg", std::nullopt, std::nullopt, 600,
                         400, 1000, std::nullopt, std::nullopt, Date::fromUnixSeconds(0),
                         std::nullopt);
  Clip clip;
  clip.assetID = asset.id;
  project.assets = CowList<MediaAsset>(std::vector<MediaAsset>{asset});
  project.clips = CowList<Clip>(std::vector<Clip>{clip});
  ExportSettings gif;
  gif.container = ExportContainer::gif;
  // The session is captured by reference because the run must happen on the very one being
  // watched; the rest is copied into the closure.
  auto start = [&session, project, gif, movie] { session.start(project, gif, movie); };
  const auto outcome = window.run(perf::watchExport(pass, session, start, movie));
  ASSERT_EQ(outcome.index(), 0u);
  // Running out of time is a failed check and not an error, so a phase would go on to its next
  // pass.
  EXPECT_TRUE(std::get<0>(outcome));
  EXPECT_EQ(recorded.lines(),
            (std::vector<std::string>{"✗ 3 clips export — still exporting after 0.3 s"}));
  // The session must be free for another export after the cancel.
  EXPECT_TRUE(std::holds_alternative<app::ExportSession::Idle>(session.phase()));
}

TEST_F(PerformancePhaseTest, AWindowThatGoesAwayMidPhaseEndsItWithAnError) {
  writePhotos(3);
  // As in a run, the last window going away ends nothing but the window.
  const bool quits = QApplication::quitOnLastWindowClosed();
  // Otherwise Qt would ask the application to quit once the window is gone, while the phase still
  // needs the event loop. The old value is put back below, before the assertions, because a failed
  // ASSERT would leave the test early.
  QApplication::setQuitOnLastWindowClosed(false);
  // The window goes as the playback begins, while the phase waits for the engine.
  window.workspace->preferences().setMonitorQuality(app::MonitorQuality::quarter);
  QPointer<app::MainWindow> doomed = window.window;
  // With the window as its context object, the connection ends when the window does.
  QObject::connect(&window.workspace->preferences(), &app::Preferences::monitorQualityChanged,
                   doomed, [doomed] {
                     doomed->undoStack().setClean();
                     // Deletion is put off to the event loop: the signal arrives in the middle of
                     // a call on the window's own workspace, which must return first.
                     doomed->deleteLater();
                   });
  const Result result = runPhase(quick({3}));
  QApplication::setQuitOnLastWindowClosed(quits);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, selfcheck::RunError::Kind::gone);
  EXPECT_TRUE(window.window.isNull());
  // The undo check is the last line before the playback, so the phase stopped there and printed
  // nothing more.
  EXPECT_TRUE(recorded.lines().back().starts_with("✓ 3 clips: undoing the edits"))
      << recorded.lines().back();
}

// The counterpart to the loss in mid-phase: here the phase has not begun, so it prints its header
// and succeeds.
TEST_F(PerformancePhaseTest, AWindowGoneBeforeThePhaseEndsItAfterItsHeader) {
  writePhotos(3);
  window.window->undoStack().setClean();
  window.window->close();
  window.settle(60);
  // Closing may only hide the window; deleting what is left makes sure that the phase gets null
  // pointers.
  if (window.window) delete window.window.data();
  ASSERT_TRUE(runPhase(quick({3})));
  EXPECT_EQ(recorded.lines(), (std::vector<std::string>{"", "== Performance"}));
}

}  // namespace
}  // namespace quorvale::devmodes
