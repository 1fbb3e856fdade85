/*
 * Turns a frame rate n/d into the integer clock of a movie, with a key frame spacing and a bit
 * rate beside it. The functions keep no state, but one order matters: ticksPerFrame expects the
 * scale that timeScale gave for the same rate, a multiple of n that divides without remainder.
 * Large products saturate instead of wrapping.
 */
#include "core/export/movie_timing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/numeric.hpp"
#include "core/export/export_estimator.hpp"

namespace quorvale::MovieTiming {

std::optional<std::int32_t> timeScale(const FrameRate& rate) {
  const std::int64_t n = rate.numerator();
  if (n < 1) return std::nullopt;
  // At 7 fps 600 / 7 is 85, so the scale is 595. Above 600 the quotient is 0 and max makes the
  // factor 1, so 30000/1001 keeps 30000.
  const std::int64_t scale = saturatingMul(n, std::max<std::int64_t>(1, preferredTimeScale / n));
  // A product that saturated lands here too, so the cast below can't cut anything off.
  if (scale > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(scale);
}

std::int64_t ticksPerFrame(const FrameRate& rate, std::int32_t timeScale) {
  const std::int64_t n = std::max<std::int64_t>(1, rate.numerator());
  return saturatingMul(rate.denominator(), timeScale / n);
}

int keyframeInterval(const FrameRate& rate) {
  const double frames = std::floor(maximumKeyframeSeconds * rate.fps());
  return static_cast<int>(clamped(frames, 1.0, 100'000.0));
}

std::optional<std::int64_t> averageBitRate(VideoCodec codec, const ExportQuality& quality,
                                           std::int64_t width, std::int64_t height,
                                           const FrameRate& rate) {
  const double bits = ExportEstimator::videoBitsPerSecond(codec, quality, width, height, rate);
  // Tested before the conversion, so truncatedToInt64 sees a finite, positive number within the
  // limit.
  if (!std::isfinite(bits) || bits <= 0.0 || bits > static_cast<double>(maximumBitRate))
    return std::nullopt;
  // The tiniest frames at the lowest quality ask for less than a bit a second.
  return std::max<std::int64_t>(truncatedToInt64(bits), 1);
}

MediaTime movieLength(const FrameRate& rate, std::int64_t frames) {
  return {saturatingMul(frames, rate.denominator()),
          static_cast<std::int32_t>(std::clamp<std::int64_t>(
              rate.numerator(), 1, std::numeric_limits<std::int32_t>::max()))};
}

std::int64_t audioFramesFor(const FrameRate& rate, std::int64_t frames, std::int64_t sampleRate) {
  // Widened before multiplying, because the product can pass 64 bits while the quotient still
  // fits.
  const Int128 n = std::max<std::int64_t>(1, rate.numerator());
  return saturatedToInt64(static_cast<Int128>(frames) * rate.denominator() * sampleRate / n);
}

}  // namespace quorvale::MovieTiming
