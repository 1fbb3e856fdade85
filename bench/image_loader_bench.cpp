// Decoding a 24-megapixel photo for a 1080p frame against decoding it at full size, in the
// same run: the bucket decode shrinks on load and must cost a fraction of the full decode.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vips/vips8>

#include "core/platform/images/vips_runtime.hpp"
#include "core/render/decode_bucket.hpp"
#include "core/render/image_loader.hpp"

namespace {

using namespace quorvale;

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;

// The photo, written once next to the benchmark binary (in the build folder): smooth colour
// with some grain, so that it compresses like a photograph and not like flat colour or noise.
const std::filesystem::path& benchmarkPhoto() {
  static const std::filesystem::path path = [] {
    const auto file =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "image_loader_bench_24mp.jpg";
    if (std::filesystem::exists(file)) return file;
    if (!vipsIsReady()) throw std::runtime_error("libvips did not start");
    const vips::VImage xy = vips::VImage::xyz(photoWidth, photoHeight);
    const vips::VImage x = xy[0];
    const vips::VImage y = xy[1];
    const vips::VImage grain =
        vips::VImage::gaussnoise(photoWidth, photoHeight, vips::VImage::option()->set("sigma", 6));
    const vips::VImage photo = (x / 24 + grain - 128)
                                   .bandjoin(y / 16 + grain - 128)
                                   .bandjoin((x + y) / 40 + grain - 128)
                                   .cast(VIPS_FORMAT_UCHAR);
    photo.jpegsave(file.c_str(), vips::VImage::option()->set("Q", 90));
    return file;
  }();
  return path;
}

void decodeAt(benchmark::State& state, std::optional<std::int64_t> maxPixelSize) {
  const auto& photo = benchmarkPhoto();
  for (auto _ : state) {
    const auto image = ImageLoader::decode(photo, maxPixelSize);
    if (!image) {
      state.SkipWithError("the photo did not decode");
      return;
    }
    benchmark::DoNotOptimize(image->data());
  }
}

// A photo filling a 1920 × 1080 frame is drawn 1920 pixels wide: bucket 3000.
void DecodePhotoAt1080pBucket(benchmark::State& state) {
  decodeAt(state, decodeBucket(photoWidth, 1920));
}
BENCHMARK(DecodePhotoAt1080pBucket)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same photo fitted into a 1920 × 1080 frame is drawn 1620 pixels wide: an export decodes
// it at that size, which takes a third of the bucket's memory.
void DecodePhotoAt1080pDrawnSize(benchmark::State& state) {
  decodeAt(state, 1620);
}
BENCHMARK(DecodePhotoAt1080pDrawnSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void DecodePhotoAtFullSize(benchmark::State& state) {
  decodeAt(state, std::nullopt);
}
BENCHMARK(DecodePhotoAtFullSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
