/*
 * The constructor does the layout once and in order: it fills the segments, takes the audio's end
 * from the last one, and then settles the fades, which depend on that end. The queries only read
 * those results. sourceTime builds on segment, while gain needs just the end, the fades and the
 * volume.
 */
#include "core/timeline/soundtrack_schedule.hpp"

#include <algorithm>
#include <cmath>

#include "core/base/numeric.hpp"

namespace quorvale {

SoundtrackSchedule::SoundtrackSchedule(const Soundtrack& soundtrack, double videoSeconds,
                                       double fadeInSeconds, double fadeOutSeconds) {
  const double duration = soundtrack.durationSeconds;
  const double trim = soundtrack.trimInSeconds;
  const double playable = trim >= 0 ? duration - trim : duration;
  // std::max would pass a NaN trim through, so it is caught first; a NaN or negative trim plays
  // the file from its beginning at full length.
  const double fileStart = std::isnan(trim) ? 0.0 : std::max(trim, 0.0);
  // A non-finite video length would lay out segments for ever; it plays nothing.
  const double video = std::isfinite(videoSeconds) ? videoSeconds : 0.0;

  if (playable > 0.001 && video > 0) {
    double start = 0;
    while (segments.size() < maximumSegments) {
      const double length = std::min(video - start, playable);
      if (length <= 0.0005) break;
      segments.push_back({fileStart, start, length});
      if (!soundtrack.loop) break;
      start += length;
      // A remainder of half a millisecond or less, such as rounding leaves after many loops, does
      // not become a segment of its own.
      if (!(video - 0.0005 > start)) break;
    }
  }
  audioEnd = segments.empty() ? 0.0 : segments.back().outputStart + segments.back().duration;

  const double fi = std::isfinite(fadeInSeconds) ? fadeInSeconds : 0.0;
  const double fo = std::isfinite(fadeOutSeconds) ? fadeOutSeconds : 0.0;
  fadeIn = std::max(fi, static_cast<double>(soundtrack.fadeInSeconds));
  // The sequence's fade-out applies only if the audio lasts until the picture ends, within a
  // millisecond, and it is no shorter than the track's own.
  fadeOut = (audioEnd >= video - 0.001 && fo >= soundtrack.fadeOutSeconds)
                ? fo
                : static_cast<double>(soundtrack.fadeOutSeconds);
  const double fades = fadeIn + fadeOut;
  // Fades longer than the audio shrink in proportion until they just meet: 3 s and 3 s over 4 s of
  // audio become 2 s each.
  if (fades > 0 && audioEnd < fades) {
    fadeIn *= audioEnd / fades;
    fadeOut *= audioEnd / fades;
  }
  volume = soundtrack.volume;
}

std::optional<SoundtrackSchedule> SoundtrackSchedule::forProject(const Project& project) {
  if (!project.soundtrack || project.soundtrack->muted) return std::nullopt;
  const FrameRate& rate = project.sequence.frameRate;
  return SoundtrackSchedule(*project.soundtrack, rate.secondsForFrames(project.totalFrames()),
                            rate.secondsForFrames(project.sequence.fadeInFrames),
                            rate.secondsForFrames(project.sequence.fadeOutFrames));
}

std::optional<AudioSegment> SoundtrackSchedule::segment(double time) const {
  if (!std::isfinite(time) || time >= audioEnd || segments.empty() ||
      !(segments.front().duration > 0))
    return std::nullopt;
  const double guess = std::trunc(time / segments.front().duration);
  const double last = static_cast<double>(segments.size() - 1);
  // All segments but the last are equally long, so the division lands on or next to the right one
  // and the loops below correct rounding. The limit is applied while still a double, because
  // converting an oversized value to an integer is undefined.
  std::size_t k = guess <= 0 ? 0 : static_cast<std::size_t>(std::min(last, guess));
  while (k >= 1 && time < segments[k].outputStart) --k;
  while (k + 1 < segments.size() && time >= segments[k].outputStart + segments[k].duration) ++k;
  return segments[k];
}

std::optional<double> SoundtrackSchedule::sourceTime(double time) const {
  const auto s = segment(time);
  if (!s) return std::nullopt;
  return time - s->outputStart + s->sourceStart;
}

double SoundtrackSchedule::gain(double time) const {
  if (!std::isfinite(time) || time < 0 || time >= audioEnd) return 0.0;
  double g = (fadeIn > 0 && time < fadeIn) ? time / fadeIn * volume : volume;
  // The fade-out multiplies what the fade-in left, so the two ramps combine without a special
  // case.
  if (fadeOut > 0 && time > audioEnd - fadeOut) g *= std::max(audioEnd - time, 0.0) / fadeOut;
  return clamped(g, 0.0, 1.0);
}

}  // namespace quorvale
