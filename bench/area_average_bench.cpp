// Shrinking a decoded 24-megapixel photo (at its halving, 3000 × 2000) to its drawn size in a
// 1080p frame, as every frame of a timelapse does: on all cores, and on one (its cost in CPU
// time, which a movie export shares with the encoder).
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include "core/base/pixel_image.hpp"
#include "core/render/image_resampling.hpp"

namespace {

using quorvale::PixelImage;

PixelImage decodedPhoto() {
  PixelImage image = PixelImage::allocate(3000, 2000);
  for (std::int32_t y = 0; y < image.height(); ++y)
    for (std::int32_t x = 0; x < image.width() * 4; ++x)
      image.row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
  return image;
}

void AreaShrinkPhotoTo1080p(benchmark::State& state) {
  const PixelImage photo = decodedPhoto();
  const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                    state.range(0) == 0 ? tbb::this_task_arena::max_concurrency()
                                                        : static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quorvale::areaShrunk(photo, 1620, 1080));
}
BENCHMARK(AreaShrinkPhotoTo1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
