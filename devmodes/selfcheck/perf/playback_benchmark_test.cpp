// The playback benchmark on a real window without a sound device.

#include "devmodes/selfcheck/perf/playback_benchmark.hpp"

#include <gtest/gtest.h>

#include <QUndoStack>
#include <regex>

#include "core/sample/sample_media_generator.hpp"
#include "devmodes/selfcheck/perf/window_fixture.hpp"

namespace quorvale::devmodes {
namespace {

namespace fs = std::filesystem;

// Runs the whole benchmark with short waits and checks both what it prints and the state it leaves
// in the workspace.
TEST(PlaybackBenchmark, PlaysEachQualityAndLeavesItsProjectAtAuto) {
  const fs::path folder = testing::testFolder("playback-benchmark");
  ASSERT_TRUE(SampleMediaGenerator::writeImages(folder, 3, PixelSize{600, 400}, true, false, 0.9,
                                                Date::fromUnixSeconds(0), 2));
  {
    // The inner scope destroys the window before the folder holding its preferences file is
    // removed.
    testing::DocumentWindow window(folder / "prefs.json");
    // Quarter is not among the qualities the benchmark plays, so finding Auto at the end shows
    // that the benchmark set it.
    window.workspace->preferences().setMonitorQuality(app::MonitorQuality::quarter);
    testing::RecordedChecks recorded;
    PlaybackBenchmarkTimes times;
    // Three frames at 24 fps last 125 ms, so the timeline ends by itself within these 300 ms and
    // the benchmark must not toggle it back on.
    times.play = std::chrono::milliseconds{300};
    times.pause = std::chrono::milliseconds{50};
    const auto outcome = window.run(
        benchmarkPlayback(recorded.checks(), window.waits, folder, window.workspace, times));
    // Index 0 is the alternative holding the benchmark's own result; the next line then checks
    // that this result is not an error.
    ASSERT_EQ(outcome.index(), 0u);
    EXPECT_TRUE(std::get<0>(outcome));

    const std::vector<std::string> lines = recorded.lines();
    // The Auto size is matched loosely, while Half and Full follow from the 1920×1080 project and
    // are fixed.
    const std::vector<std::string> patterns{
        "",
        "== Playback benchmark",
        "  · 3 images, 600×400, 1 frame each at 24 fps",
        "  · Auto \\(Match Monitor\\) \\([0-9]+×[0-9]+\\): [0-9]+ frames due in 5 s, .*",
        "  · Half Resolution \\(960×540\\): [0-9]+ frames due in 5 s, [0-9]+ presented "
        "\\([0-9]+%\\), [0-9]+ dropped, [0-9]+\\.[0-9] ms average render",
        "  · Full Resolution \\(1920×1080\\): [0-9]+ frames due in 5 s, .*",
    };
    // This has to be an ASSERT, because the loop below uses the index of a line to pick its
    // pattern.
    ASSERT_EQ(lines.size(), patterns.size()) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << lines[i];

    // The benchmark only prints information, so neither counter may move.
    EXPECT_EQ(recorded.checks().passed() + recorded.checks().failed(), 0);
    // Replacing the project is an undoable step that carries the name given to replaceProject.
    EXPECT_EQ(window.window->undoStack().undoText(), QStringLiteral("Benchmark"));
    EXPECT_EQ(window.workspace->project().clips.size(), 3u);
    EXPECT_EQ(window.workspace->preferences().monitorQuality(), app::MonitorQuality::auto_);
    EXPECT_FALSE(window.workspace->playback().isPlaying());
  }
  fs::remove_all(folder);
}

TEST(PlaybackBenchmark, AFolderWithoutPhotosSaysSoAndChangesNothing) {
  const fs::path folder = testing::testFolder("playback-benchmark-empty");
  {
    testing::DocumentWindow window(folder / "prefs.json");
    const int steps = window.window->undoStack().count();
    testing::RecordedChecks recorded;
    // The test never creates this subfolder, so the import finds nothing; that still counts as a
    // successful run.
    const auto outcome = window.run(
        benchmarkPlayback(recorded.checks(), window.waits, folder / "missing", window.workspace));
    ASSERT_EQ(outcome.index(), 0u);
    EXPECT_EQ(recorded.lines(),
              (std::vector<std::string>{"", "== Playback benchmark",
                                        "  · no images in " + (folder / "missing").string()}));
    // An unchanged undo count shows that the project was not replaced.
    EXPECT_EQ(window.window->undoStack().count(), steps);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quorvale::devmodes
