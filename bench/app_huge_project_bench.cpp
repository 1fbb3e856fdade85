// The memory a huge project file costs, against the file's own size: a generated project of
// 2,000,000 clips (QUORVALE_BENCH_HUGE_CLIPS sets another number) written as the application
// writes it, then opened into a document, and opened, edited once and saved, each in a child
// process measured from outside (its peak resident memory and processor time). A third child
// opens the same file in a window, with its workspace, edits a clip and saves through the
// window, as Ctrl+S does. The same project without its whitespace (as another program may write
// it: the smallest file for the most values) is opened too, and once more in a child whose
// address-space limit leaves it 1 GiB, where it must be refused. Last, a file of a project whose
// name is one text of a gigabyte (QUORVALE_BENCH_HUGE_TEXT_MIB sets its size) is opened, and a
// file of 4,096 clips each padded with 30,000 zeros is refused under a budget of 64 MiB.
// Each entry reports its peak (peak_MiB), the file's size (file_MiB) and their ratio
// (peak_per_file); the saves also report the size of the file they wrote (saved_MiB).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include "app/document/document_saving.hpp"
#include "app/document/quorvale_document.hpp"
#include "app/settings/preferences.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/document_window_root.hpp"
#include "app/shell/main_window.hpp"
#include "bench/child_benchmark.hpp"
#include "bench/qt_bench_application.hpp"
#include "bench/removed_at_exit.hpp"
#include "core/model/project_codec.hpp"
#include "core/model/project_generator.hpp"
#include "core/platform/system/available_memory.hpp"
#include "core/platform/system/environment_override.hpp"

namespace {

namespace fs = std::filesystem;
using namespace quorvale;
using namespace quorvale::app;

constexpr const char* fileVariable = "QUORVALE_HUGE_PROJECT_FILE";
constexpr const char* savedVariable = "QUORVALE_HUGE_PROJECT_SAVED";

std::size_t clipCount() {
  if (const char* text = std::getenv("QUORVALE_BENCH_HUGE_CLIPS")) {
    const long long count = std::atoll(text);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  return 2'000'000;
}

double mebibytes(std::uintmax_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

std::size_t hugeTextMiB() {
  if (const char* text = std::getenv("QUORVALE_BENCH_HUGE_TEXT_MIB")) {
    const long long size = std::atoll(text);
    if (size > 0) return static_cast<std::size_t>(size);
  }
  return 1024;
}

// `file` without the whitespace between its tokens, written to `into`.
bool writeWithoutWhitespace(const fs::path& file, const fs::path& into) {
  std::ifstream in(file, std::ios::binary);
  std::ofstream out(into, std::ios::binary);
  std::vector<char> piece(1 << 20);
  std::string kept;
  bool inString = false;
  bool escape = false;
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    kept.clear();
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      const char c = piece[static_cast<std::size_t>(i)];
      if (inString) {
        escape = !escape && c == '\\';
        if (!escape && c == '"') inString = false;
      } else if (c == '"') {
        inString = true;
        escape = false;
      } else if (c == ' ' || c == '\n') {
        continue;
      }
      kept += c;
    }
    out << kept;
  }
  return static_cast<bool>(out);
}

// The run's project files, written once: a timelapse's clips over a thousand photos, every
// clip with its own framing, motion and colour as the generator makes them, as the application
// writes it and without its whitespace.
struct HugeProject {
  bench::RemovedAtExit folder;
  fs::path file;
  fs::path compactFile;
  std::string failure;
};

const HugeProject& hugeProject() {
  static const HugeProject project = [] {
    HugeProject made;
    made.folder.path = fs::temp_directory_path() / fmt::format("quorvale-huge-{}", ::getpid());
    std::error_code error;
    fs::create_directories(made.folder.path, error);
    made.file = made.folder.path / "Huge.quorvale";
    made.compactFile = made.folder.path / "Compact.quorvale";
    {
      std::mt19937_64 rng(2'000'000);
      const Project generated = generateProject(rng, {.assets = 1'000, .clips = clipCount()});
      if (!ProjectCodec::write(generated, made.file))
        made.failure = "the project could not be written";
    }
    if (made.failure.empty() && !writeWithoutWhitespace(made.file, made.compactFile))
      made.failure = "the compact project could not be written";
    return made;
  }();
  return project;
}

// A project whose sequence has one name of `hugeTextMiB()`, written on first use.
const fs::path& hugeTextFile() {
  static const bench::RemovedAtExit folder{fs::temp_directory_path() /
                                           fmt::format("quorvale-huge-text-{}", ::getpid())};
  static const fs::path file = [] {
    std::error_code error;
    fs::create_directories(folder.path, error);
    const fs::path made = folder.path / "Text.quorvale";
    std::ofstream out(made, std::ios::binary);
    out << R"({"schemaVersion" : 1, "sequence" : {"name" : ")";
    const std::string piece(1 << 20, 'x');
    for (std::size_t i = 0; i < hugeTextMiB(); ++i) out << piece;
    out << R"("}})";
    return out ? made : fs::path();
  }();
  return file;
}

// A project of 4,096 clips, each carrying a list of 30,000 zeros under a key no version reads
// (about 250 MB), written on first use: its values are small, its trees as read are not.
const fs::path& paddedClipsFile() {
  static const bench::RemovedAtExit folder{fs::temp_directory_path() /
                                           fmt::format("quorvale-huge-padded-{}", ::getpid())};
  static const fs::path file = [] {
    std::error_code error;
    fs::create_directories(folder.path, error);
    const fs::path made = folder.path / "Padded.quorvale";
    std::ofstream out(made, std::ios::binary);
    const std::string asset = "6B0C7E52-2D8E-4B7A-9E0F-1A2B3C4D5E01";
    std::string zeros = "0";
    for (int i = 1; i < 30'000; ++i) zeros += ",0";
    out << R"({"schemaVersion" : 1, "assets" : [{"id" : ")" << asset
        << R"(", "path" : "/p/a.jpg"}], "clips" : [)";
    for (int i = 0; i < 4'096; ++i)
      out << (i == 0 ? "" : ",") << R"({"assetID" : ")" << asset << R"(", "padding" : [)" << zeros
          << "]}";
    out << "]}";
    return out ? made : fs::path();
  }();
  return file;
}

constexpr std::int64_t paddedBudgetBytes = std::int64_t{64} << 20;

// Runs the QCoreApplication's events until `done` holds.
template <class Done>
void runUntil(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void editFirstClip(QuorvaleDocument& document) {
  document.edit("Trim Clip", [](Project& project) {
    project.clips.modify(0, [](Clip& clip) { clip.durationFrames = clip.durationFrames + 1; });
  });
}

// ---- the children ------------------------------------------------------------------------

void HugeProjectOpenInChild(benchmark::State& state) {
  const fs::path file = std::getenv(fileVariable);
  for (auto _ : state) {
    auto document = QuorvaleDocument::open(file);
    if (!document) std::exit(3);
    benchmark::DoNotOptimize((*document)->project().clips.size());
  }
}

// The memory the refused opening is left (QUORVALE_BENCH_HUGE_AVAILABLE_MIB, 1,024 unless
// set): half of it is what its project may take, less than the 2,000,000 clips need.
std::int64_t refusalAvailable() {
  if (const char* text = std::getenv("QUORVALE_BENCH_HUGE_AVAILABLE_MIB")) {
    const long long mib = std::atoll(text);
    if (mib > 0) return static_cast<std::int64_t>(mib) << 20;
  }
  return std::int64_t{1024} << 20;
}

// With an address-space limit that leaves it little, the project can't be opened: it must be
// refused, and before the memory ran out.
void HugeProjectRefusedInChild(benchmark::State& state) {
  const fs::path file = std::getenv(fileVariable);
  for (auto _ : state) {
    // A limit that leaves something first, to learn what the process itself takes from it
    // (what it has mapped, what its threads will reserve); then the limit that leaves the
    // wanted amount.
    const std::int64_t mapped = mappedAddressSpaceBytes().value_or(0);
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) std::exit(5);
    const auto setSoftLimit = [&](std::int64_t bytes) {
      limit.rlim_cur = std::min(static_cast<rlim_t>(bytes), limit.rlim_max);
      if (::setrlimit(RLIMIT_AS, &limit) != 0) std::exit(5);
    };
    std::int64_t room = std::int64_t{1} << 30;
    std::int64_t left = 0;
    for (; room < (std::int64_t{1} << 40); room *= 2) {
      setSoftLimit(mapped + room);
      left = availableMemoryBytes().value_or(0);
      if (left > 0) break;
    }
    setSoftLimit(mapped + room - left + refusalAvailable());
    auto document = QuorvaleDocument::open(file);
    if (document) std::exit(3);
    std::fprintf(stderr, "%s\n", document.error().reason.c_str());
  }
}

// Under a budget far below what its trees take as they are read, the file must be refused.
void HugeProjectBudgetRefusedInChild(benchmark::State& state) {
  const fs::path file = std::getenv(fileVariable);
  for (auto _ : state) {
    const auto read = ProjectCodec::read(
        file, {.memoryBudgetBytes = paddedBudgetBytes, .availableBytes = 2 * paddedBudgetBytes});
    if (read || !std::holds_alternative<ProjectCodec::TooLargeForMemory>(read.error()))
      std::exit(3);
    std::fprintf(
        stderr, "%s\n",
        ProjectCodec::description(std::get<ProjectCodec::TooLargeForMemory>(read.error())).c_str());
  }
}

void HugeProjectSaveInChild(benchmark::State& state) {
  bench::qtApplication();
  const fs::path file = std::getenv(fileVariable);
  const fs::path saved = std::getenv(savedVariable);
  for (auto _ : state) {
    auto document = QuorvaleDocument::open(file);
    if (!document) std::exit(3);
    QUndoStack stack;
    (*document)->setUndoStack(&stack);
    editFirstClip(**document);
    std::optional<bool> outcome;
    saveDocument(**document, saved, [&](auto result) { outcome = result.has_value(); });
    runUntil([&] { return outcome.has_value(); });
    if (!*outcome) std::exit(4);
  }
}

void HugeProjectWindowInChild(benchmark::State& state) {
  bench::qtApplication();
  const fs::path file = std::getenv(fileVariable);
  const fs::path saved = std::getenv(savedVariable);
  const fs::path root = saved.parent_path();
  // The window's caches and keys stay out of the user's folders.
  const fixtures::EnvironmentOverride config("XDG_CONFIG_HOME", (root / "config").c_str());
  const fixtures::EnvironmentOverride data("XDG_DATA_HOME", (root / "data").c_str());
  const fixtures::EnvironmentOverride cache("XDG_CACHE_HOME", (root / "cache").c_str());
  auto preferences = std::make_unique<Preferences>(fs::path{});
  preferences->setHasCompletedOnboarding(true);
  Preferences::replaceShared(std::move(preferences));
  // The window saves over its own file, so it works on a copy of the run's.
  std::error_code error;
  fs::copy_file(file, saved, fs::copy_options::overwrite_existing, error);
  if (error) std::exit(5);
  DocumentController controller{RecentProjects(fs::path{})};
  for (auto _ : state) {
    MainWindow* window = controller.openFile(saved);
    auto* content = window ? static_cast<DocumentWindowRoot*>(window->centralWidget()) : nullptr;
    if (content == nullptr) std::exit(3);
    runUntil([&] { return content->workspace() != nullptr; });
    QCoreApplication::processEvents();
    editFirstClip(window->document());
    std::optional<bool> outcome;
    window->save([&](bool done) { outcome = done; });
    runUntil([&] { return outcome.has_value(); });
    if (!*outcome) std::exit(4);
  }
  // The process ends here: tearing the window down is no part of the figure.
  std::_Exit(0);
}

const bool childrenRegistered =
    bench::registerChildBenchmark("HugeProjectOpenInChild", HugeProjectOpenInChild,
                                  {fileVariable}) &&
    bench::registerChildBenchmark("HugeProjectRefusedInChild", HugeProjectRefusedInChild,
                                  {fileVariable}) &&
    bench::registerChildBenchmark("HugeProjectBudgetRefusedInChild",
                                  HugeProjectBudgetRefusedInChild, {fileVariable}) &&
    bench::registerChildBenchmark("HugeProjectSaveInChild", HugeProjectSaveInChild,
                                  {fileVariable, savedVariable}) &&
    bench::registerChildBenchmark("HugeProjectWindowInChild", HugeProjectWindowInChild,
                                  {fileVariable, savedVariable});

// ---- the parent side ---------------------------------------------------------------------

void measureChild(benchmark::State& state, const char* child, const fs::path& file,
                  std::optional<fs::path> saved = std::nullopt) {
  if (std::getenv(fileVariable) != nullptr) return state.SkipWithError("a child measures no child");
  if (file.empty()) return state.SkipWithError("the project could not be written");
  const fs::path work = file.parent_path();
  std::error_code error;
  const std::uintmax_t bytes = fs::file_size(file, error);
  bench::ProcessRun run;
  for (auto _ : state) {
    std::vector<bench::JobSetting> job = {{fileVariable, file.string()}};
    if (saved) {
      fs::remove(*saved, error);
      job.push_back({savedVariable, saved->string()});
    }
    run = bench::runChildBenchmark(child, job, work / "figures.txt", work / "log.txt");
    if (!run.succeeded) return state.SkipWithError(fmt::format("{} failed", child).c_str());
    state.SetIterationTime(run.seconds);
  }
  state.counters["file_MiB"] = mebibytes(bytes);
  state.counters["peak_MiB"] = run.peakMiB;
  state.counters["peak_per_file"] = run.peakMiB / mebibytes(bytes);
  state.counters["cpu_s"] = run.cpuSeconds;
  if (saved) {
    const auto savedBytes = fs::file_size(*saved, error);
    if (!error) state.counters["saved_MiB"] = mebibytes(savedBytes);
  }
}

const HugeProject* projectFor(benchmark::State& state) {
  const HugeProject& project = hugeProject();
  if (!project.failure.empty()) {
    state.SkipWithError(project.failure.c_str());
    return nullptr;
  }
  state.counters["clips"] = static_cast<double>(clipCount());
  return &project;
}

void HugeProjectOpen(benchmark::State& state) {
  if (const HugeProject* project = projectFor(state))
    measureChild(state, "HugeProjectOpenInChild", project->file);
}
void HugeProjectEditSave(benchmark::State& state) {
  if (const HugeProject* project = projectFor(state))
    measureChild(state, "HugeProjectSaveInChild", project->file,
                 project->folder.path / "Saved.quorvale");
}
void HugeProjectWindowEditSave(benchmark::State& state) {
  if (const HugeProject* project = projectFor(state))
    measureChild(state, "HugeProjectWindowInChild", project->file,
                 project->folder.path / "Saved.quorvale");
}
void HugeCompactProjectOpen(benchmark::State& state) {
  if (const HugeProject* project = projectFor(state))
    measureChild(state, "HugeProjectOpenInChild", project->compactFile);
}
void HugeCompactProjectRefused(benchmark::State& state) {
  const HugeProject* project = projectFor(state);
  if (project == nullptr) return;
  measureChild(state, "HugeProjectRefusedInChild", project->compactFile);
  // What the child was told, as the entry's label.
  std::ifstream log(project->folder.path / "log.txt");
  for (std::string line; std::getline(log, line);)
    if (line.starts_with("The project is too large")) state.SetLabel(line);
}
void HugeTextOpen(benchmark::State& state) {
  measureChild(state, "HugeProjectOpenInChild", hugeTextFile());
}
// Refused under a 64 MiB budget; its peak against the budget (peak_per_budget).
void HugePaddedClipsRefused(benchmark::State& state) {
  measureChild(state, "HugeProjectBudgetRefusedInChild", paddedClipsFile());
  state.counters["budget_MiB"] = mebibytes(paddedBudgetBytes);
  if (const auto peak = state.counters.find("peak_MiB"); peak != state.counters.end())
    state.counters["peak_per_budget"] = peak->second / mebibytes(paddedBudgetBytes);
}

BENCHMARK(HugeProjectOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HugeProjectEditSave)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HugeProjectWindowEditSave)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HugeCompactProjectOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HugeCompactProjectRefused)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HugeTextOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HugePaddedClipsRefused)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
