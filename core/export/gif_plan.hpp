#pragma once

#include <cstdint>

#include "core/base/frame_rate.hpp"
#include "core/model/export_settings.hpp"
#include "core/model/project.hpp"
#include "core/timeline/timeline_index.hpp"

namespace quorvale {

// How a timeline becomes an animated GIF. A GIF shows each frame for a whole number of
// hundredths of a second, so it is not written at the sequence rate: one delay for all frames,
// no shorter than 2 hundredths and no faster than the allowed maximum rate, and a choice of
// which sequence frames the GIF shows. The export estimate uses the same plan, so its figures
// match the file.
//
// The frames are computed on demand rather than listed: a timeline of absurd length (a
// hand-made file) would otherwise need memory in proportion to it.
class GIFPlan {
 public:
  static constexpr std::int64_t minimumDelayCentiseconds = 2;

  // A plan for `sequenceFrames` frames at `rate`, at most `maximumFrameRate` frames per second
  // (clamped into 1...50; NaN counts as 1). Never fails; 0 frames or fewer give an empty plan.
  static GIFPlan make(std::int64_t sequenceFrames, const FrameRate& rate, double maximumFrameRate);
  // The plan of `project`'s whole timeline with `options`: the one the exporter writes.
  static GIFPlan forProject(const Project& project, const GIFOptions& options);

  // The display time of every GIF frame in hundredths of a second, 2...100.
  std::int64_t delayCentiseconds() const { return delayCentiseconds_; }
  // 100 ÷ delay: the GIF's real frame rate.
  double effectiveFrameRate() const { return 100.0 / static_cast<double>(delayCentiseconds_); }
  // The number of GIF frames (saturates).
  std::int64_t frameCount() const { return frameCount_; }
  // The sequence frame that GIF frame `index` shows, never past the sequence's last frame. An
  // index outside the plan is brought to its nearest frame; an empty plan gives 0.
  std::int64_t sourceFrame(std::int64_t index) const;
  // The first GIF frame that shows sequence frame `frame` or a later one; frameCount() when
  // none does.
  std::int64_t firstIndexShowing(std::int64_t frame) const;
  // The GIF frames drawn anew: the first, and each that doesn't look exactly like the one
  // before (FrameRecipe::repeats); the rest repeat the previous picture in a few bytes. Found
  // a run of alike frames at a time, so a long timeline costs no more than its clips.
  std::int64_t drawnFrameCount(const TimelineIndex& index, const SequenceSettings& sequence,
                               const OverlaySettings& overlay) const;
  // The GIF's playing time: frames × delay ÷ 100.
  double durationSeconds() const;

  bool operator==(const GIFPlan&) const = default;

 private:
  std::int64_t delayCentiseconds_ = 100;
  std::int64_t frameCount_ = 0;
  std::int64_t sequenceFrames_ = 0;
  FrameRate rate_{};
};

}  // namespace quorvale
