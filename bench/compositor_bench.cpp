// One 1080p frame from photos that are already decoded, as the monitor and the exporters
// compose it every frame. The clip's first frame (which colours, averages down and blurs the
// photo once for the whole clip) is made before timing starts; the counter "median_ms" is the
// median over the timed frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "bench/frame_timing.hpp"
#include "core/base/pixel_image.hpp"
#include "core/model/background.hpp"
#include "core/model/clip.hpp"
#include "core/render/compositor.hpp"

namespace {

using namespace quorvale;
using bench::timeFrames;

constexpr std::int32_t canvasWidth = 1920;
constexpr std::int32_t canvasHeight = 1080;
// A clip of three seconds at 30 frames per second.
constexpr int clipFrames = 90;

// A photo with smooth gradients and fine noise, opaque.
PixelImage photo(std::int32_t width, std::int32_t height, std::uint32_t seed) {
  PixelImage image = PixelImage::allocate(width, height);
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> noise(-12, 12);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = image.row(y);
    for (std::int32_t x = 0; x < width; ++x) {
      const int base = (x * 255 / width + y * 128 / height + static_cast<int>(seed) * 40) % 256;
      row[4 * x + 0] = static_cast<std::uint8_t>(std::clamp(base + noise(generator), 0, 255));
      row[4 * x + 1] = static_cast<std::uint8_t>(std::clamp(255 - base + noise(generator), 0, 255));
      row[4 * x + 2] =
          static_cast<std::uint8_t>(std::clamp(y * 255 / height + noise(generator), 0, 255));
      row[4 * x + 3] = 255;
    }
  }
  return image;
}

Clip movingClip(MotionPreset preset) {
  Clip clip;
  clip.motion = Motion{.preset = preset, .amount = 1.0, .easing = Easing::easeInOut};
  clip.adjust.saturation = 0.2;
  return clip;
}

double progressOf(int frame) {
  return static_cast<double>(frame % clipFrames) / (clipFrames - 1);
}

// A 4:3 photo fitted, still, on a colour background.
void CompositorStillOnColor(benchmark::State& state) {
  Compositor compositor;
  const PixelImage still = photo(2000, 1500, 1);
  const Clip clip;
  const Background background = Background::color(RGBA(0.1, 0.1, 0.12));
  timeFrames(state, [&](int) {
    return compositor.placeClip(still, clip, FitMode::fit, background, 0.0, canvasWidth,
                                canvasHeight);
  });
}
BENCHMARK(CompositorStillOnColor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A fitted photo zooming in over its own blurred image.
void CompositorKenBurnsOnBlur(benchmark::State& state) {
  Compositor compositor;
  const PixelImage moving = photo(2000, 1500, 2);
  const Clip clip = movingClip(MotionPreset::zoomIn);
  const Background background = Background::defaultBlur();
  timeFrames(state, [&](int i) {
    return compositor.placeClip(moving, clip, FitMode::fit, background, progressOf(i), canvasWidth,
                                canvasHeight);
  });
}
BENCHMARK(CompositorKenBurnsOnBlur)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Two moving clips on blurred backgrounds, the outgoing one zooming in, the incoming one
// panning, joined by a transition of `kind`.
void transitionBetweenMovingClips(benchmark::State& state, TransitionKind kind) {
  Compositor compositor;
  const PixelImage from = photo(2000, 1500, 3);
  const PixelImage to = photo(1500, 2000, 4);
  const Clip outgoing = movingClip(MotionPreset::zoomIn);
  const Clip incoming = movingClip(MotionPreset::panLeft);
  const Background background = Background::defaultBlur();
  constexpr int transitionFrames = 15;
  timeFrames(state, [&](int i) {
    const int step = i % transitionFrames;
    const PixelImage a =
        compositor.placeClip(from, outgoing, FitMode::fit, background,
                             0.85 + 0.15 * step / transitionFrames, canvasWidth, canvasHeight);
    const PixelImage b =
        compositor.placeClip(to, incoming, FitMode::fit, background, 0.15 * step / transitionFrames,
                             canvasWidth, canvasHeight);
    return Compositor::transition(a, b, kind, Direction::left, (step + 0.5) / transitionFrames,
                                  canvasWidth, canvasHeight);
  });
}

void CompositorCrossDissolve(benchmark::State& state) {
  transitionBetweenMovingClips(state, TransitionKind::crossDissolve);
}
BENCHMARK(CompositorCrossDissolve)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void CompositorPush(benchmark::State& state) {
  transitionBetweenMovingClips(state, TransitionKind::push);
}
BENCHMARK(CompositorPush)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
