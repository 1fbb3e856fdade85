#pragma once

#include <optional>
#include <vector>

#include "core/model/project.hpp"
#include "core/model/soundtrack.hpp"
#include "core/timeline/audio_segment.hpp"

namespace quorvale {

// Which stretch of the soundtrack plays at which output time, where the audio ends and how
// loud it is at any moment, for monitor playback and the soundtrack lane.
struct SoundtrackSchedule {
  static constexpr std::size_t maximumSegments = 100'000;

  std::vector<AudioSegment> segments;
  double fadeIn = 0.0;
  double fadeOut = 0.0;
  double audioEnd = 0.0;
  double volume = 1.0;

  SoundtrackSchedule() = default;
  SoundtrackSchedule(const Soundtrack& soundtrack, double videoSeconds, double fadeInSeconds,
                     double fadeOutSeconds);
  // None without a soundtrack or when it is muted; the fades are the sequence's.
  static std::optional<SoundtrackSchedule> forProject(const Project& project);

  std::optional<AudioSegment> segment(double time) const;
  std::optional<double> sourceTime(double time) const;
  // The playback volume at `time`, 0...1.
  double gain(double time) const;

  bool operator==(const SoundtrackSchedule&) const = default;
};

}  // namespace quorvale
