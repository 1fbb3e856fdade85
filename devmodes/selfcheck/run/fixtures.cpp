#include "devmodes/selfcheck/run/fixtures.hpp"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>

#include "core/platform/processor_count.hpp"
#include "core/sample/sample_media_generator.hpp"

namespace quorvale::devmodes {

using selfcheck::RunError;

selfcheck::Task<std::expected<Paths, RunError>> writePictures(RunState& run,
                                                              std::filesystem::path folder,
                                                              std::int64_t count, PixelSize size,
                                                              double quality,
                                                              selfcheck::Milliseconds limit) {
  auto work = [folder = std::move(folder), count, size,
               quality]() -> std::expected<Paths, RunError> {
    auto written = SampleMediaGenerator::writeImages(
        folder, count, size, /*grain=*/false, /*label=*/true, quality,
        Date::fromUnixSeconds(fixtureDateSeconds), activeProcessorCount());
    if (!written)
      return std::unexpected(RunError::failed(SampleMediaGenerator::message(written.error())));
    return std::move(*written);
  };
  auto writing = selfcheck::onWorker(run.waits, limit, std::move(work));
  auto result = co_await std::move(writing);
  if (!result) co_return std::unexpected(result.error());
  co_return std::move(*result);
}

selfcheck::Task<std::expected<app::ImportSummary, RunError>> importFiles(
    RunState& run, Paths files, std::optional<std::int64_t> slot, selfcheck::Milliseconds limit) {
  QPointer<app::Workspace> workspace = run.workspace;
  auto start = [workspace, files = std::move(files),
                slot](selfcheck::Completion<app::ImportSummary> done) {
    app::Workspace* live = workspace.data();
    if (live == nullptr) {
      done(std::unexpected(RunError::gone("the workspace")));
      return;
    }
    live->importURLs(files, slot, [done](const app::ImportSummary& summary) { done(summary); });
  };
  auto importing = selfcheck::callback<app::ImportSummary>(run.waits, limit, std::move(start));
  co_return co_await std::move(importing);
}

std::string describe(const app::ImportSummary& summary) {
  return fmt::format(
      "ImportSummary(added: {}, addedToTimeline: {}, duplicates: {}, unsupported: {}, failed: {})",
      summary.added, summary.addedToTimeline, summary.duplicates, summary.unsupported,
      summary.failed);
}

namespace {

// The chunk headers of a Core Audio file are big-endian; the samples say their own order.
template <class T>
void putBig(std::string& out, T value) {
  using U = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                               std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint16_t>>;
  U bits = std::bit_cast<U>(value);
  for (int shift = static_cast<int>(sizeof(U) * 8) - 8; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((bits >> shift) & 0xff));
}

}  // namespace

std::expected<void, RunError> writeTestTone(const std::filesystem::path& file, double seconds) {
  constexpr double rate = 44'100;
  constexpr double pitch = 440;
  const auto frames = static_cast<std::int64_t>(std::llround(seconds * rate));
  std::string bytes;
  bytes.append("caff");
  putBig<std::uint16_t>(bytes, 1);  // version
  putBig<std::uint16_t>(bytes, 0);  // flags
  bytes.append("desc");
  putBig<std::int64_t>(bytes, 32);
  putBig<double>(bytes, rate);
  bytes.append("lpcm");
  putBig<std::uint32_t>(bytes, 3);   // floating point, little-endian samples
  putBig<std::uint32_t>(bytes, 4);   // bytes per packet
  putBig<std::uint32_t>(bytes, 1);   // frames per packet
  putBig<std::uint32_t>(bytes, 1);   // channels
  putBig<std::uint32_t>(bytes, 32);  // bits per channel
  bytes.append("data");
  putBig<std::int64_t>(bytes, 4 + frames * 4);
  putBig<std::uint32_t>(bytes, 0);  // edit count
  for (std::int64_t i = 0; i < frames; ++i) {
    const auto sample = std::bit_cast<std::uint32_t>(static_cast<float>(
        0.25 * std::sin(2 * std::numbers::pi * pitch * static_cast<double>(i) / rate)));
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<char>((sample >> shift) & 0xff));
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return std::unexpected(RunError::failed("couldn't write " + file.filename().string()));
  return {};
}

}  // namespace quorvale::devmodes
