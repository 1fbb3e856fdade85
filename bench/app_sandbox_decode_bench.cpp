// The reopen launch of the sandbox check decodes every photo of a project at bucket 64, one
// after the other, each loose photo inside an access of its own grant that is started for the
// read and stopped after it. Measured against the same loop without grants, in the same run
// and outside a sandbox: the grants' lookups, lazy resolutions and short accesses may cost at
// most a fifth more ("grants/plain" at most 1.2).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <vips/vips8>

#include "core/media/file_access.hpp"
#include "core/platform/files/bookmark_key.hpp"
#include "core/platform/files/simulated_sandbox.hpp"
#include "core/platform/images/vips_runtime.hpp"
#include "core/render/image_loader.hpp"

namespace {

using namespace quorvale;
namespace fs = std::filesystem;

constexpr int photoCount = 300;
constexpr std::int64_t bucket = 64;

fs::path benchFolder() {
  return fs::canonical("/proc/self/exe").parent_path() / "sandbox_decode_bench";
}

// Small loose photos like the sandbox check's fixture, written once beside the binary.
const std::vector<std::string>& photos() {
  static const std::vector<std::string> paths = [] {
    const fs::path folder = benchFolder();
    fs::create_directories(folder);
    if (!vipsIsReady()) throw std::runtime_error("libvips did not start");
    std::vector<std::string> list;
    for (int i = 0; i < photoCount; ++i) {
      const fs::path file = folder / ("photo " + std::to_string(i) + ".jpg");
      if (!fs::exists(file)) {
        const vips::VImage xy = vips::VImage::xyz(160, 120);
        const vips::VImage x = xy[0];
        const vips::VImage y = xy[1];
        ((x + i) % 256)
            .bandjoin((y * 2) % 256)
            .bandjoin((x + y) % 256)
            .cast(VIPS_FORMAT_UCHAR)
            .jpegsave(file.c_str());
      }
      list.push_back(file.string());
    }
    return list;
  }();
  return paths;
}

struct Registries {
  std::shared_ptr<SimulatedSandbox> sandbox = std::make_shared<SimulatedSandbox>();
  fs::path keyFile = benchFolder() / "bookmark.key";
  std::vector<AccessGrant> grants;

  Registries() {
    const auto key = BookmarkKey::loadOrCreate(keyFile);
    if (!key) throw std::runtime_error("no bookmark key");
    for (const std::string& path : photos())
      if (auto grant = AccessGrant::make(path, *key, *sandbox)) grants.push_back(*grant);
    if (grants.size() != photos().size()) throw std::runtime_error("a photo got no grant");
  }
};

// One pass as the reopen phase makes it: a fresh registry (a new process's), the grants
// registered, every photo decoded once.
std::int64_t decodeAll(const Registries& setup, bool withGrants) {
  FileAccess registry(setup.sandbox, setup.keyFile);
  if (withGrants) registry.registerGrants(setup.grants, {});
  std::int64_t failed = 0;
  for (const std::string& path : photos())
    if (!ImageLoader::decodePath(path, bucket, registry)) ++failed;
  return failed;
}

// The process's processor time in seconds: on a loaded machine it shows what the wall time
// can't, the work itself.
double processorSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void SandboxDecodeThroughPerReadGrants(benchmark::State& state) {
  const Registries setup;
  using Clock = std::chrono::steady_clock;
  Clock::duration plain{};
  Clock::duration granted{};
  double plainCPU = 0;
  double grantedCPU = 0;
  for (auto _ : state) {
    // Both loops in each iteration, so both see the same load on a shared machine.
    const auto start = Clock::now();
    const double startCPU = processorSeconds();
    const std::int64_t plainFailures = decodeAll(setup, false);
    const auto middle = Clock::now();
    const double middleCPU = processorSeconds();
    const std::int64_t grantFailures = decodeAll(setup, true);
    const auto end = Clock::now();
    const double endCPU = processorSeconds();
    if (plainFailures != 0 || grantFailures != 0) {
      state.SkipWithError("a photo did not decode");
      return;
    }
    plain += middle - start;
    granted += end - middle;
    plainCPU += middleCPU - startCPU;
    grantedCPU += endCPU - middleCPU;
  }
  state.counters["grants/plain"] =
      std::chrono::duration<double>(granted).count() / std::chrono::duration<double>(plain).count();
  state.counters["cpu grants/plain"] = grantedCPU / plainCPU;
  state.counters["photos"] = photoCount;
}
BENCHMARK(SandboxDecodeThroughPerReadGrants)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
