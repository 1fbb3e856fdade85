#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/base/json.hpp"
#include "core/base/media_time.hpp"

namespace quorvale {

// Frames per second as a reduced fraction whose value lies in 1...120. Every way of making a
// rate goes through the normalising constructor, so the invariant always holds; equal rates
// therefore have equal parts.
class FrameRate {
 public:
  static constexpr double minimumFPS = 1.0;
  static constexpr double maximumFPS = 120.0;

  // 30/1, the rate a missing or broken stored rate reads as.
  constexpr FrameRate() = default;
  // Normalises: a part below 1 gives 30/1; a value below 1 gives 1/1 and above 120 gives
  // 120/1; the fraction is then reduced. A numerator that still exceeds 32 bits (only a
  // hand-made file can hold one) is replaced by the nearest rate `fromFPS` makes, so times
  // built from it always fit a media timescale.
  FrameRate(std::int64_t numerator, std::int64_t denominator);

  // From a number of frames per second: whole rates, the broadcast rates (x × 1000/1001) and
  // otherwise thousandths.
  static FrameRate fromFPS(double fps);

  // The rates the frame-rate menus offer, in menu order; fixed data, safe from any thread.
  static std::span<const FrameRate> standardRates();

  std::int64_t numerator() const { return numerator_; }
  std::int64_t denominator() const { return denominator_; }

  double fps() const;
  // The whole frame count per second, at least 1 (timecode counts with it).
  std::int64_t roundedFPS() const;
  double secondsForFrames(std::int64_t frames) const;
  // 0 for durations that are 0 or less, NaN or infinite; else rounded, halves away from zero.
  std::int64_t framesForSeconds(double seconds) const;
  // A frame count at this rate as a frame count at `other`, rounded half up; saturates.
  std::int64_t convertFrames(std::int64_t frames, const FrameRate& other) const;
  // Time of a frame number: frame × denominator over the numerator; saturates.
  MediaTime time(std::int64_t frame) const;
  MediaTime frameDuration() const;

  // "24 fps", "29.97 fps".
  std::string description() const;
  // The text of a frames-per-second number: thousandths without trailing zeros ("23.976").
  static std::string fpsText(double fps);

  bool operator==(const FrameRate&) const = default;

 private:
  struct Reduced {};
  constexpr FrameRate(Reduced, std::int64_t numerator, std::int64_t denominator)
      : numerator_(numerator), denominator_(denominator) {}
  friend struct StandardRates;

  std::int64_t numerator_ = 30;
  std::int64_t denominator_ = 1;
};

// The standard rates, each also available on its own.
struct StandardRates {
  static constexpr FrameRate fps12{FrameRate::Reduced{}, 12, 1};
  static constexpr FrameRate fps15{FrameRate::Reduced{}, 15, 1};
  static constexpr FrameRate fps23_976{FrameRate::Reduced{}, 24000, 1001};
  static constexpr FrameRate fps24{FrameRate::Reduced{}, 24, 1};
  static constexpr FrameRate fps25{FrameRate::Reduced{}, 25, 1};
  static constexpr FrameRate fps29_97{FrameRate::Reduced{}, 30000, 1001};
  static constexpr FrameRate fps30{FrameRate::Reduced{}, 30, 1};
  static constexpr FrameRate fps48{FrameRate::Reduced{}, 48, 1};
  static constexpr FrameRate fps50{FrameRate::Reduced{}, 50, 1};
  static constexpr FrameRate fps59_94{FrameRate::Reduced{}, 60000, 1001};
  static constexpr FrameRate fps60{FrameRate::Reduced{}, 60, 1};
};

template <>
struct JsonCodec<FrameRate> {
  static Json encode(const FrameRate& rate);
  static Decoded<FrameRate> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::FrameRate> {
  std::size_t operator()(const quorvale::FrameRate& r) const noexcept;
};
