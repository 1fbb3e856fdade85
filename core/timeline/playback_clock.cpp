#include "core/timeline/playback_clock.hpp"

#include <cmath>
#include <limits>

#include "core/base/hashing.hpp"
#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

// Lets a time that lands exactly on a frame boundary count as that frame, not the one before
// it, despite rounding error.
constexpr double boundarySlack = 0.000001;
constexpr double twoTo63 = 9223372036854775808.0;

// Seconds since the anchor; earlier (or unordered) times count as the anchor itself.
double elapsedSince(double anchor, double time) {
  const double elapsed = time - anchor;
  return elapsed > 0 ? elapsed : 0.0;
}

}  // namespace

PlaybackClock::Frame PlaybackClock::frame(double time) const {
  const std::int64_t n = totalFrames;
  if (n < 1) return {0, true};
  const std::int64_t anchor = clamped(anchorFrame, std::int64_t{0}, n - 1);
  if (!std::isfinite(time) || rate == 0.0) return {anchor, false};

  const double speed = std::abs(rate.value()) * frameRate.fps();
  const double raw = std::floor(speed * elapsedSince(anchorTime, time) + boundarySlack);
  // Far beyond the timeline the exact count no longer matters (and doubles no longer hold
  // it); saturating keeps the arithmetic below defined.
  const Int128 steps = raw < twoTo63 ? static_cast<Int128>(raw) : static_cast<Int128>(int64Max);
  const Int128 f = rate > 0.0 ? anchor + steps : anchor - steps;

  if (f >= 0 && f < n) return {static_cast<std::int64_t>(f), false};
  if (!loops) return {f < 0 ? 0 : n - 1, true};
  const Int128 wrapped = ((f % n) + n) % n;
  return {static_cast<std::int64_t>(wrapped), false};
}

double PlaybackClock::nextTickTime(double time) const {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  if (rate == 0.0) return infinity;
  const double frameSeconds =
      1.0 / (std::abs(rate.value()) * static_cast<double>(frameRate.numerator()) /
             static_cast<double>(frameRate.denominator()));
  const double k = std::floor(elapsedSince(anchorTime, time) / frameSeconds + boundarySlack);
  const double next = anchorTime + (k + 1.0) * frameSeconds;
  // A timer scheduled for a time that is not later would fire without end.
  const double base = std::isnan(time) ? anchorTime.value() : time;
  if (std::isnan(next) || next <= base) return std::nextafter(base, infinity);
  return next;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::PlaybackClock>::operator()(
    const quorvale::PlaybackClock& c) const noexcept {
  return quorvale::hashValues(c.anchorFrame, c.anchorTime, c.rate, c.frameRate, c.totalFrames,
                              c.loops);
}
