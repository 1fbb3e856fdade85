// The self-check's performance phase, measured as the application runs it: `quorvale
// --smoke-test` skipping the editing and onboarding stages, on 2,000 photos saved as a camera
// saves them, in private folders and offscreen. The child process is measured from outside
// (wall time, peak resident memory); each timing it prints becomes a benchmark of its own with
// that time as its manual time, so its ratio against the reference is printed beside its
// budget (`budget_ms`). Presented shares and memory figures are counters. Every entry fails
// unless the run ends PASS with both project sizes measured.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "bench/generated_photos.hpp"
#include "bench/measured_process.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorvale;

// The child is pointed at a folder with this many photos, so it should not be smaller than the
// largest entry of passSizes.
constexpr int photoCount = 2000;
constexpr int photoWidth = 3000;
constexpr int photoHeight = 2000;
// Each size is the first half of a timing's key, so it has to equal the number in a pass header
// once the commas are gone. The check for two passes in measure() is a literal 2 and has to change
// with this list.
constexpr int passSizes[] = {1000, 2000};

// Indexes start at 0 and names at 1: index 0 gives "Photo 0001.jpg", index 1999 gives "Photo
// 2000.jpg".
std::string photoName(int index) {
  return fmt::format("Photo {:04d}.jpg", index + 1);
}

constexpr auto generatedPhotos =
    bench::MovingPatternPhotos::of(photoWidth, photoHeight, photoCount, photoName)
        .movingBy(7, 3)
        .wrappingWithin(400, 300)
        .withRamps(16, 30, 2000)
        .withGrainTiles(3, 2);

// One timing of a pass: its duration in seconds and, for the interface's budgets, the budget.
struct Timing {
  double seconds = 0;
  // In milliseconds, unlike the duration above. It is only reported beside the result; going over
  // it fails nothing here.
  std::optional<double> budgetMs;
  std::map<std::string, double> counters;
};

struct PhaseRun {
  std::string failure;  // empty when the run passed with both passes
  bench::ProcessRun process;
  std::int64_t passed = 0;
  std::int64_t failed = 0;
  std::map<std::string, Timing> timings;  // "1000/click"…
};

// Text that doesn't start with a number gives 0 rather than an error, and OneTiming later raises a
// time of 0 to its tiny minimum.
double number(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

// The timings of the information lines of the run's output, by pass; the number of passes.
int readTimings(const std::vector<std::string>& lines, PhaseRun& run) {
  int passes = 0;
  // These patterns are tied to the exact wording of the child's output. regex_match needs the
  // whole line to fit, so a pattern ends in ".*" where more text may follow the last figure; a
  // reworded line matches nothing and its timing is simply absent.
  const std::regex passHeader(R"(  · — ([0-9,]+) clips —)");
  const std::regex importLine(
      R"(  · import \(metadata, warm cache\) ([0-9.]+) s; replacing the project and the first full redraw ([0-9.]+) ms)");
  const std::regex drawLine(
      R"(  · timeline canvas draw \([0-9]+ pt wide\): fit ([0-9.]+) ms, zoomed in with thumbnails ([0-9.]+) ms.*)");
  const std::regex clickLine(
      R"(  · window update after a click on a clip: median ([0-9.]+) ms.*; select all / none: median ([0-9.]+) ms.*; one trim step: median ([0-9.]+) ms.*)");
  const std::regex binLine(R"(  · bin (grid|list) scroll \(.*\): median ([0-9.]+) ms.*)");
  const std::regex inspectorLine(
      R"(  · inspector edit with all [0-9]+ clips selected: the edit itself median ([0-9.]+) ms.*; edit \+ window update median ([0-9.]+) ms.*)");
  // Four groups: frames due, frames presented, the percentage and the average render time. The
  // second is matched but not stored.
  const std::regex playbackLine(
      R"(  · playback, .*: ([0-9]+) frames due, ([0-9]+) presented \(([0-9]+)%\), ([0-9.]+) ms average render)");
  // The memory figures may carry a minus sign, hence "-?"; without it a negative figure would make
  // the whole line, and with it the export timing, disappear.
  const std::regex exportLine(
      R"(  · export H.264 1080p24: ([0-9]+) frames in ([0-9.]+) s = ([0-9]+) fps; memory footprint (-?[0-9]+) MB before, peak (-?[0-9]+) MB)");
  std::string pass;
  // Files a timing under the pass whose header was read last, since pass is captured by reference.
  // The same name again within a pass replaces the earlier timing.
  const auto add = [&](const std::string& name, double seconds, std::optional<double> budget = {},
                       std::map<std::string, double> counters = {}) {
    run.timings[pass + "/" + name] = {seconds, budget, std::move(counters)};
  };
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, passHeader)) {
      pass = m[1].str();
      // "2,000" becomes "2000", the form in which the benchmarks look up their keys.
      pass.erase(std::remove(pass.begin(), pass.end(), ','), pass.end());
      ++passes;
    } else if (pass.empty()) {
      // Before the first header there is no pass to file a timing under.
      continue;
    } else if (std::regex_match(line, m, importLine)) {
      // Import is printed in seconds and stored as it is. The redraw on the same line is in
      // milliseconds, so 850 becomes 0.85.
      add("import", number(m[1]));
      add("firstRedraw", number(m[2]) / 1000);
    } else if (std::regex_match(line, m, drawLine)) {
      add("timelineDrawFit", number(m[1]) / 1000);
      add("timelineDrawZoomed", number(m[2]) / 1000);
    } else if (std::regex_match(line, m, clickLine)) {
      // The last argument is the budget and stays in milliseconds: a median of 42.5 ms is stored
      // as 0.0425 s with a budget of 100.
      add("click", number(m[1]) / 1000, 100);
      add("selectAllNone", number(m[2]) / 1000);
      add("trimStep", number(m[3]) / 1000, 100);
    } else if (std::regex_match(line, m, binLine)) {
      add(m[1].str() == "grid" ? "binGridStep" : "binListStep", number(m[2]) / 1000, 16);
    } else if (std::regex_match(line, m, inspectorLine)) {
      add("inspectorEdit", number(m[1]) / 1000);
      add("inspectorEditAndUpdate", number(m[2]) / 1000, 250);
    } else if (std::regex_match(line, m, playbackLine)) {
      add("playbackRender", number(m[4]) / 1000, std::nullopt,
          {{"due_frames", number(m[1])}, {"presented_percent", number(m[3])}});
    } else if (std::regex_match(line, m, exportLine)) {
      add("export", number(m[2]), std::nullopt,
          {{"fps", number(m[3])}, {"before_MiB", number(m[4])}, {"peak_MiB", number(m[5])}});
    }
  }
  // Counts headers, not timings. A pass with a header but an unmatched line still counts, and only
  // the benchmark of that one timing fails.
  return passes;
}

// Problems are returned in run.failure instead of thrown, so each benchmark can report the same
// reason. The steps depend on their order: photos and file type must be in place before the child
// starts, and its log is read after it.
PhaseRun measure() {
  PhaseRun run;
  const fixtures::ScratchFolder work;
  const fs::path photos = work / "photos";
  const fs::path privateRoot = work / "private";
  for (const char* folder : {"home", "config", "data", "cache", "tmp"})
    fs::create_directories(privateRoot / folder);
  fs::create_directories(photos);
  std::fprintf(stderr, "Writing %d photos of %dx%d…\n", photoCount, photoWidth, photoHeight);
  if (!bench::writeMovingPatternPhotos(generatedPhotos, photos)) {
    run.failure = "the photos could not be written";
    return run;
  }
  // The project's file type, for the launch's check that the system knows it.
  const fs::path mime = work / "mime" / "mime";
  // update-mime-database reads the definitions from "packages" inside the folder it is given. That
  // folder is itself called "mime" because programs look for a "mime" folder within each entry of
  // XDG_DATA_DIRS, which is why the child gets the parent folder.
  fs::create_directories(mime / "packages");
  std::error_code error;
  fs::copy_file(fs::path(QUORVALE_SOURCE_DIR) / "data" / "com.dervanth.quorvale.xml",
                mime / "packages" / "com.dervanth.quorvale.xml", error);
  const std::string update =
      fmt::format("update-mime-database '{}' >/dev/null 2>&1", mime.string());
  // Covers both a failed copy, which the error code reports without throwing, and a command that
  // is absent or ends with an error.
  if (error || std::system(update.c_str()) != 0) {
    run.failure = "the file type could not be registered";
    return run;
  }

  const fs::path log = work / "output.txt";
  std::fprintf(stderr, "Running the self-check's performance phase…\n");
  run.process = bench::runMeasured(
      {QUORVALE_EXECUTABLE, "--smoke-test"}, work / "figures.txt",
      {"HOME=" + (privateRoot / "home").string(),
       "XDG_CONFIG_HOME=" + (privateRoot / "config").string(),
       "XDG_DATA_HOME=" + (privateRoot / "data").string(),
       "XDG_CACHE_HOME=" + (privateRoot / "cache").string(),
       "XDG_DATA_DIRS=" + (work / "mime").string() + ":/usr/local/share:/usr/share",
       "TMPDIR=" + (privateRoot / "tmp").string(), "QT_QPA_PLATFORM=offscreen",
       // English, so the pass headers group their sizes as people read them.
       "LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8", "TZ=UTC", "DBUS_SESSION_BUS_ADDRESS=disabled:",
       "QUORVALE_TEST_DEFAULTS=" + (work / "defaults.json").string(), "QUORVALE_SMOKE_SKIP_M2B=1",
       "QUORVALE_SMOKE_SKIP_M3=1", "QUORVALE_PERF_IMAGES=" + photos.string(),
       "QUORVALE_BENCH_IMAGES=", "QUORVALE_PERF_PROFILE="},
      log.string());

  std::vector<std::string> lines;
  std::ifstream output(log);
  for (std::string line; std::getline(output, line);) lines.push_back(line);
  bool summaryPassed = false;
  for (const std::string& line : lines) {
    if (line.starts_with("\u2713 ")) ++run.passed;
    if (line.starts_with("\u2717 ")) {
      ++run.failed;
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (line.starts_with("PASS: ")) summaryPassed = true;
  }
  // Read even if the run failed; the benchmarks check run.failure before they report a stored
  // timing as valid.
  const int passes = readTimings(lines, run);
  // Both the process result and the printed summary must be good. This comes before the pass
  // count, so a run that broke off is reported as failed and not as one with too few sizes.
  if (!run.process.succeeded || !summaryPassed) {
    run.failure = fmt::format("the self-check did not pass ({} checks failed)", run.failed);
  } else if (passes != 2) {
    run.failure = fmt::format("{} of the 2 project sizes were measured", passes);
  }
  return run;
}

// The first benchmark to run pays for the photos and the child process; the others reuse its
// result. Filtering down to a single timing therefore still takes the full run.
const PhaseRun& phaseRun() {
  static const PhaseRun run = measure();
  return run;
}

void WholeRun(benchmark::State& state) {
  const PhaseRun& run = phaseRun();
  // Manual timing needs a time for the iteration, so a duration that isn't positive is replaced by
  // a nanosecond.
  for (auto _ : state) state.SetIterationTime(run.process.seconds > 0 ? run.process.seconds : 1e-9);
  if (!run.failure.empty()) return state.SkipWithError(run.failure.c_str());
  state.counters["peak_MiB"] = run.process.peakMiB;
  state.counters["checks_passed"] = static_cast<double>(run.passed);
  state.counters["checks_failed"] = static_cast<double>(run.failed);
}

void OneTiming(benchmark::State& state, const std::string& key) {
  const PhaseRun& run = phaseRun();
  const auto found = run.timings.find(key);
  const double seconds =
      found != run.timings.end() && found->second.seconds > 0 ? found->second.seconds : 1e-9;
  for (auto _ : state) state.SetIterationTime(seconds);
  // The failure of the whole run goes first, since a missing timing is often just its consequence.
  if (!run.failure.empty()) return state.SkipWithError(run.failure.c_str());
  if (found == run.timings.end()) return state.SkipWithError("the run printed no such timing");
  if (found->second.budgetMs) state.counters["budget_ms"] = *found->second.budgetMs;
  for (const auto& [name, value] : found->second.counters) state.counters[name] = value;
}

// Initialising this constant registers the benchmarks before main begins. Nothing is measured at
// that point, because phaseRun() is first called inside a benchmark.
const bool registered = [] {
  const auto add = [](const std::string& name, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name.c_str(), std::move(run))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  };
  add("SelfCheckPerformance/run", WholeRun);
  for (const int size : passSizes)
    for (const char* name :
         {"import", "firstRedraw", "timelineDrawFit", "timelineDrawZoomed", "click",
          "selectAllNone", "trimStep", "binGridStep", "binListStep", "inspectorEdit",
          "inspectorEditAndUpdate", "playbackRender", "export"}) {
      // The names above must be spelled as readTimings() stores them, for example "2000/click"; a
      // name without a counterpart ends in "the run printed no such timing".
      const std::string key = fmt::format("{}/{}", size, name);
      // The key is captured by value because the benchmark runs long after this loop has ended.
      add("SelfCheckPerformance/" + key, [key](benchmark::State& state) { OneTiming(state, key); });
    }
  return true;
}();

}  // namespace
