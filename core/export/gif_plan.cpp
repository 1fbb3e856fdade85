#include "core/export/gif_plan.hpp"

#include <algorithm>
#include <cmath>

#include "core/base/numeric.hpp"
#include "core/timeline/frame_recipe.hpp"

namespace quorvale {

GIFPlan GIFPlan::make(std::int64_t sequenceFrames, const FrameRate& rate, double maximumFrameRate) {
  const double allowed = clamped(maximumFrameRate, 1.0, 50.0);
  const double effective = std::min(rate.fps(), allowed);
  // The small subtraction keeps an exact quotient such as 100 ÷ 25 from rising to the next
  // hundredth. The rate is at least 1, so the delay is at most 100.
  const double delay = std::ceil(100.0 / effective - 0.000000001);

  GIFPlan plan;
  plan.delayCentiseconds_ =
      std::max<std::int64_t>(minimumDelayCentiseconds, static_cast<std::int64_t>(delay));
  plan.rate_ = rate;
  if (sequenceFrames <= 0) return plan;
  plan.sequenceFrames_ = sequenceFrames;

  // ⌈F × d × 100 ÷ (n × delay)⌉ in 128 bits: F is below 2^63 and the rate's parts below 2^32.
  const Int128 numerator = static_cast<Int128>(sequenceFrames) * rate.denominator() * 100;
  const Int128 divisor = static_cast<Int128>(rate.numerator()) * plan.delayCentiseconds_;
  plan.frameCount_ = saturatedToInt64((numerator + divisor - 1) / divisor);
  return plan;
}

GIFPlan GIFPlan::forProject(const Project& project, const GIFOptions& options) {
  return make(project.totalFrames(), project.sequence.frameRate, options.maxFrameRate);
}

std::int64_t GIFPlan::sourceFrame(std::int64_t index) const {
  if (frameCount_ <= 0) return 0;
  const std::int64_t i = clamped<std::int64_t>(index, 0, frameCount_ - 1);
  const Int128 frame = static_cast<Int128>(delayCentiseconds_) * i * rate_.numerator() /
                       (static_cast<Int128>(rate_.denominator()) * 100);
  return std::min(saturatedToInt64(frame), sequenceFrames_ - 1);
}

std::int64_t GIFPlan::firstIndexShowing(std::int64_t frame) const {
  if (frame <= 0) return 0;
  if (frame >= sequenceFrames_) return frameCount_;
  // The least i with delay × i × n ≥ frame × d × 100, as sourceFrame rounds down.
  const Int128 numerator = static_cast<Int128>(frame) * rate_.denominator() * 100;
  const Int128 divisor = static_cast<Int128>(rate_.numerator()) * delayCentiseconds_;
  return std::min(saturatedToInt64((numerator + divisor - 1) / divisor), frameCount_);
}

std::int64_t GIFPlan::drawnFrameCount(const TimelineIndex& index, const SequenceSettings& sequence,
                                      const OverlaySettings& overlay) const {
  std::int64_t drawn = 0;
  std::optional<std::int64_t> previousKey;
  for (std::int64_t i = 0; i < frameCount_;) {
    const std::int64_t frame = sourceFrame(i);
    const std::optional<std::int64_t> key =
        FrameRecipe::make(frame, index, sequence, overlay).staticKey;
    const std::int64_t until =
        std::max(saturatingAdd(i, 1),
                 firstIndexShowing(FrameRecipe::staticKeyHoldsUntil(frame, index, sequence)));
    // Frames i ..< until share the key: with one, only the first can differ from the frame
    // before; without, each is drawn.
    if (key) {
      if (!FrameRecipe::repeats(key, previousKey)) drawn = saturatingAdd(drawn, 1);
    } else {
      drawn = saturatingAdd(drawn, until - i);
    }
    previousKey = key;
    i = until;
  }
  return drawn;
}

double GIFPlan::durationSeconds() const {
  return static_cast<double>(frameCount_) * static_cast<double>(delayCentiseconds_) / 100.0;
}

}  // namespace quorvale
