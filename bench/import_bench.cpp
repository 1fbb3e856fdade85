// Importing a folder's worth of camera-sized photos: the importer reads only headers, in
// parallel up to the application's limit, and is measured against the libvips command-line
// header tool run once per file over the same files, the way a script would.
//
// The photos (24 megapixels, JPEG at quality 80, with an EXIF date and orientation) are
// written once into a cache folder beside the benchmark binary and reused by later runs;
// QUORVALE_BENCH_IMAGES sets how many (1,000 by default). Reads come from a warm page cache
// for every contender alike.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include <vips/vips8>

#include "core/media/media_importer.hpp"
#include "core/platform/images/vips_runtime.hpp"
#include "core/platform/system/bounded_parallel_for.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace quorvale;

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;

std::size_t imageCount() {
  const char* text = std::getenv("QUORVALE_BENCH_IMAGES");
  std::size_t count = 1000;
  if (text != nullptr) {
    const std::string_view value(text);
    std::size_t parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (error == std::errc() && end == value.data() + value.size() && parsed > 0) count = parsed;
  }
  return count;
}

fs::path cacheFolder() {
  std::error_code error;
  const fs::path binary = fs::read_symlink("/proc/self/exe", error);
  const fs::path base = error ? fs::temp_directory_path() : binary.parent_path();
  return base / "import-bench-images";
}

// A picture that differs from file to file: gentle colour ramps over black, so the JPEG
// has the size and structure of a real one rather than of a flat field.
bool writePhoto(const fs::path& path, std::size_t index) {
  try {
    using vips::VImage;
    const VImage xy = VImage::xyz(photoWidth, photoHeight);
    const VImage x = xy[0];
    const VImage y = xy[1];
    const double shift = static_cast<double>(index % 256);
    const VImage red = (x / 24 + y / 40 + shift) % 256;
    const VImage green = (x / 40 + y / 24 + 2 * shift) % 256;
    const VImage blue = ((x + y) / 64 + 3 * shift) % 256;
    VImage photo = (VImage::black(photoWidth, photoHeight, VImage::option()->set("bands", 3)) +
                    red.bandjoin(green).bandjoin(blue))
                       .cast(VIPS_FORMAT_UCHAR);
    photo.set("exif-ifd2-DateTimeOriginal", "2024:05:01 10:20:30");
    photo.set(VIPS_META_ORIENTATION, 1);
    // Written under a hidden name and moved into place, so an interrupted run leaves no
    // half-written photo behind to be reused.
    const fs::path partial = path.parent_path() / ("." + path.filename().string() + ".partial");
    photo.jpegsave(partial.c_str(), VImage::option()->set("Q", 80));
    fs::rename(partial, path);
    return true;
  } catch (const std::exception&) {
    vips_error_clear();
    return false;
  }
}

// The benchmark's photos, written on first use where they are missing.
const std::vector<fs::path>& benchPhotos() {
  static const std::vector<fs::path> photos = []() -> std::vector<fs::path> {
    if (!vipsIsReady()) return {};
    const fs::path folder = cacheFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    std::vector<fs::path> all;
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < imageCount(); ++i) {
      all.push_back(folder / fmt::format("IMG_{:04d}.jpg", i + 1));
      if (fs::file_size(all.back(), error) == 0 || error) missing.push_back(i);
    }
    if (!missing.empty()) {
      std::fprintf(stderr, "Writing %zu photos of %dx%d into %s…\n", missing.size(), photoWidth,
                   photoHeight, folder.c_str());
      // One photo per thread, each written by one libvips worker.
      const int concurrency = vips_concurrency_get();
      vips_concurrency_set(1);
      std::atomic<bool> allWritten{true};
      boundedParallelFor(missing.size(), std::thread::hardware_concurrency(), [&](std::size_t k) {
        if (!writePhoto(all[missing[k]], missing[k])) allWritten = false;
      });
      vips_concurrency_set(concurrency);
      if (!allWritten) return {};
    }
    return all;
  }();
  return photos;
}

void ImportPhotos(benchmark::State& state, std::int64_t limit) {
  const auto& photos = benchPhotos();
  if (photos.empty()) {
    state.SkipWithError("the benchmark photos could not be written");
    return;
  }
  for (auto _ : state) {
    ImportResult result = MediaImporter::importImages(photos, {}, Date::now(), limit);
    if (result.assets.size() != photos.size()) {
      state.SkipWithError("not every photo was imported");
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(photos.size()));
  state.SetLabel(fmt::format("{} photos, limit {}", photos.size(), limit));
}
BENCHMARK_CAPTURE(ImportPhotos, defaultLimit, MediaImporter::defaultReadLimit())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ImportPhotos, oneAtATime, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs `program` with `argument`, its output discarded; true when it exits with 0.
bool runQuietly(const char* program, const fs::path& argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string name(program);
  std::string path = argument.string();
  char* const arguments[] = {name.data(), path.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The reference: the header tool of libvips (Debian's libvips-tools), one process per file.
void VipsheaderOneAtATime(benchmark::State& state) {
  const auto& photos = benchPhotos();
  if (photos.empty()) {
    state.SkipWithError("the benchmark photos could not be written");
    return;
  }
  if (!runQuietly("vipsheader", photos.front())) {
    state.SkipWithError("vipsheader did not run: install libvips-tools");
    return;
  }
  for (auto _ : state) {
    for (const fs::path& photo : photos) {
      if (!runQuietly("vipsheader", photo)) {
        state.SkipWithError("vipsheader failed");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(photos.size()));
  state.SetLabel(fmt::format("{} photos", photos.size()));
}
BENCHMARK(VipsheaderOneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
