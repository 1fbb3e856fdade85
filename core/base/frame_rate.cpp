/*
 * Holds frame rates as exact fractions and converts between frames, seconds and media times. The
 * public constructor clamps and reduces; fromFPS picks a fraction for a floating-point rate and
 * passes it to that constructor, as JSON decoding does with stored parts. Conversions between
 * frame counts and to media times stay in integers and saturate, while those involving seconds go
 * through double.
 */
#include "core/base/frame_rate.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/base/hashing.hpp"
#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

// Keeps the casts of the numerator to 32 bits in time and frameDuration lossless.
constexpr std::int64_t timescaleLimit = std::numeric_limits<std::int32_t>::max();

constexpr std::array standardRateTable{
    StandardRates::fps12, StandardRates::fps15,    StandardRates::fps23_976, StandardRates::fps24,
    StandardRates::fps25, StandardRates::fps29_97, StandardRates::fps30,     StandardRates::fps48,
    StandardRates::fps50, StandardRates::fps59_94, StandardRates::fps60};

}  // namespace

FrameRate::FrameRate(std::int64_t numerator, std::int64_t denominator) {
  if (numerator < 1 || denominator < 1) return;  // stays 30/1
  if (numerator < denominator) {
    numerator_ = 1;
    denominator_ = 1;
    return;
  }
  // Comparing products avoids a rounded quotient, and 128 bits are needed because denominator *
  // 120 can exceed 64.
  if (static_cast<Int128>(numerator) > static_cast<Int128>(denominator) * 120) {
    numerator_ = 120;
    denominator_ = 1;
    return;
  }
  const std::int64_t divisor = std::gcd(numerator, denominator);
  numerator_ = numerator / divisor;
  denominator_ = denominator / divisor;
  // This ends after one round, since fromFPS passes a numerator of at most 120000. The value is at
  // least 1, so the denominator never exceeds the numerator and is bounded with it.
  if (numerator_ > timescaleLimit) *this = fromFPS(fps());
}

FrameRate FrameRate::fromFPS(double value) {
  // NaN needs its own test: its comparisons are false, so it would pass through to the integer
  // casts.
  const double x = (std::isnan(value) || value <= minimumFPS) ? 1.0 : std::min(value, maximumFPS);
  const double whole = std::round(x);
  if (std::abs(x - whole) < 0.000001) return FrameRate(static_cast<std::int64_t>(whole), 1);
  // For 29.97, x * 1.001 rounds to 30 and 30 / 1.001 = 29.97003 is close enough, giving
  // 30000/1001. For 12.5 the candidate is 13 / 1.001 = 12.987, too far off, so it becomes
  // 12500/1000, reduced to 25/2.
  const double broadcast = std::round(x * 1.001);
  if (std::abs(broadcast / 1.001 - x) < 0.0006)
    return FrameRate(static_cast<std::int64_t>(broadcast) * 1000, 1001);
  return FrameRate(static_cast<std::int64_t>(std::round(x * 1000.0)), 1000);
}

std::span<const FrameRate> FrameRate::standardRates() {
  return standardRateTable;
}

double FrameRate::fps() const {
  return static_cast<double>(numerator_) / static_cast<double>(denominator_);
}

std::int64_t FrameRate::roundedFPS() const {
  const std::int64_t rounded = roundedToInt64(fps());
  return rounded < 1 ? 1 : rounded;
}

double FrameRate::secondsForFrames(std::int64_t frames) const {
  return static_cast<double>(frames) * static_cast<double>(denominator_) /
         static_cast<double>(numerator_);
}

std::int64_t FrameRate::framesForSeconds(double seconds) const {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return roundedToInt64(seconds * static_cast<double>(numerator_) /
                        static_cast<double>(denominator_));
}

// Adds one half before dividing, with everything doubled to stay in integers: 3 frames from 24/1
// to 30/1 give (180 + 24) / 48, which truncates to 4.
std::int64_t FrameRate::convertFrames(std::int64_t frames, const FrameRate& other) const {
  // Parts are at most 32 bits, so both products fit 128 bits; only the quotient can exceed
  // 64 bits, and it saturates. Floor division keeps "round half up" for negative counts too.
  const Int128 top = 2 * static_cast<Int128>(frames) * denominator_ * other.numerator_ +
                     static_cast<Int128>(numerator_) * other.denominator_;
  const Int128 bottom = 2 * static_cast<Int128>(numerator_) * other.denominator_;
  Int128 quotient = top / bottom;
  // Truncation leaves negative inexact quotients one too high: -1 frame from 30/1 to 24/1 gives
  // -18 / 60 = 0, lowered to -1.
  if ((top % bottom != 0) && (top < 0)) --quotient;
  return saturatedToInt64(quotient);
}

MediaTime FrameRate::time(std::int64_t frame) const {
  // With the numerator as timescale, every frame starts on a whole tick.
  return {saturatingMul(frame, denominator_), static_cast<std::int32_t>(numerator_)};
}

MediaTime FrameRate::frameDuration() const {
  return {denominator_, static_cast<std::int32_t>(numerator_)};
}

std::string FrameRate::fpsText(double fps) {
  const double r = std::round(fps * 1000.0) / 1000.0;
  // The size bound keeps the cast within 64 bits and sends infinities to the other branch.
  if (r == std::trunc(r) && std::abs(r) < 9.0e15)
    return fmt::format("{}", static_cast<std::int64_t>(r));
  std::string text = fmt::format("{:.3f}", r);
  while (!text.empty() && text.back() == '0') text.pop_back();
  // The point stops the trimming from reaching zeros of the whole part, and goes too if no
  // decimals are left.
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string FrameRate::description() const {
  return fpsText(fps()) + " fps";
}

Json JsonCodec<FrameRate>::encode(const FrameRate& rate) {
  return ObjectWriter()
      .put("numerator", rate.numerator())
      .put("denominator", rate.denominator())
      .done();
}

Decoded<FrameRate> JsonCodec<FrameRate>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  return FrameRate(object->get<std::int64_t>("numerator", 30),
                   object->get<std::int64_t>("denominator", 1));
}

}  // namespace quorvale

std::size_t std::hash<quorvale::FrameRate>::operator()(
    const quorvale::FrameRate& r) const noexcept {
  return quorvale::hashValues(r.numerator(), r.denominator());
}
