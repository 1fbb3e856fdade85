/*
 * Turns a project's soundtrack into frame-exact stretches and volume ramps for export. build
 * decides whether there is audio at all, measures the decoded file, has segments lay it out in
 * seconds and fades settle the fade lengths, and only then converts to frames at 48 kHz. A movie
 * without sound is a normal result with an empty optional; an error means the file could not be
 * opened or measured. Nothing is kept between calls.
 */
#include "core/export/audio_mix_builder.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "core/base/numeric.hpp"
#include "core/platform/av/audio_decoder.hpp"
#include "core/platform/av/decoded_length.hpp"

namespace quorvale::AudioMixBuilder {

namespace {

std::int64_t framesAt(double seconds) {
  return roundedToInt64(seconds * static_cast<double>(sampleRate));
}

}  // namespace

std::int64_t framesIn(MediaTime time) {
  if (time.timescale <= 0) return 0;
  // Rounded to nearest, halves away from zero, in 128 bits so no product overflows.
  const Int128 scaled = static_cast<Int128>(time.value) * sampleRate;
  // For an odd time scale the half is cut down, which does no harm: an exact tie can't occur
  // there. For {1, 96000} the sum is (48000 + 48000) / 96000 = 1.
  const Int128 half = time.timescale / 2;
  const Int128 rounded =
      scaled >= 0 ? (scaled + half) / time.timescale : -((-scaled + half) / time.timescale);
  // The largest 64-bit value at time scale 1 is 48000 times too big for the result and stays at
  // the maximum.
  return saturatedToInt64(rounded);
}

float VolumeMix::volume(std::int64_t frame) const {
  float level = volumeAtStart;
  for (const VolumeRamp& ramp : ramps) {
    // Relies on the ramps being in time order; a later ramp that starts earlier would never be
    // reached.
    if (frame < ramp.start) break;
    // A ramp without frames is skipped here, which avoids dividing by zero, and acts as a jump to
    // its end level.
    if (ramp.frameCount > 0 && frame < ramp.start + ramp.frameCount) {
      const double progress =
          static_cast<double>(frame - ramp.start) / static_cast<double>(ramp.frameCount);
      return static_cast<float>(ramp.startVolume + (ramp.endVolume - ramp.startVolume) * progress);
    }
    level = ramp.endVolume;
  }
  return level;
}

std::vector<Segment> segments(bool loop, double fileDuration, double trimIn, double videoLength) {
  std::vector<Segment> out;
  // A length that is not finite would lay out stretches without end.
  if (!std::isfinite(fileDuration) || !std::isfinite(videoLength)) return out;
  const bool trimmed = trimIn >= 0;  // false also for NaN
  const double playable = trimmed ? fileDuration - trimIn : fileDuration;
  const double fileStart = trimmed ? trimIn : 0.0;
  // Written as negations so that a NaN would also end here.
  if (!(playable > 0.001) || !(videoLength > 0)) return out;

  double start = 0;
  // The limit bounds the memory: a file of 0.01 s looped under a very long movie stops at 100,000
  // stretches.
  while (out.size() < maximumSegments) {
    const double length = std::min(videoLength - start, playable);
    if (!(length > 0.0005)) break;
    out.push_back({fileStart, start, length});
    if (!loop) break;
    start += length;
    // Leaves out a last repeat of half a millisecond or less. Two passes of 10 s under 20.0004 s
    // stay two.
    if (!(videoLength - 0.0005 > start)) break;
  }
  return out;
}

Fades fades(const Soundtrack& soundtrack, double audioEnd, double videoLength,
            double sequenceFadeIn, double sequenceFadeOut) {
  const double ownIn = soundtrack.fadeInSeconds;
  const double ownOut = soundtrack.fadeOutSeconds;
  const double end = std::max(finiteOrZero(audioEnd), 0.0);
  const double sequenceIn = std::max(finiteOrZero(sequenceFadeIn), 0.0);
  const double sequenceOut = std::max(finiteOrZero(sequenceFadeOut), 0.0);

  Fades result;
  result.fadeIn = std::max(sequenceIn, ownIn);
  // The millisecond absorbs rounding: audio ending at 19.9995 s counts as reaching the end of 20
  // s.
  const bool reachesTheEnd = end >= finiteOrZero(videoLength) - 0.001;
  result.fadeOut = reachesTheEnd && ownOut <= sequenceOut ? sequenceOut : ownOut;
  const double both = result.fadeIn + result.fadeOut;
  // Fades of 3 s and 3 s over 4 s of audio are both scaled by 4/6 to 2 s, so the fade-out starts
  // where the fade-in ends.
  if (both > 0 && end < both) {
    result.fadeIn *= end / both;
    result.fadeOut *= end / both;
  }
  return result;
}

bool isReadableFile(const std::string& path) {
  return !path.empty() && access(path.c_str(), R_OK) == 0;
}

std::expected<std::optional<Mix>, AudioError> build(const Project& project,
                                                    const ReadCheck& canRead) {
  if (!project.soundtrack || project.soundtrack->muted) return std::nullopt;
  const Soundtrack& soundtrack = *project.soundtrack;
  // Asked before the decoder is opened, so a refused file is never touched.
  if (!canRead(soundtrack.path)) return std::nullopt;

  auto decoder =
      AudioDecoder::open(soundtrack.path, {sampleRate, channelCount, SampleLayout::interleaved});
  if (!decoder) {
    if (decoder.error().kind == AudioError::Kind::noAudioStream) return std::nullopt;
    return std::unexpected(decoder.error());
  }
  // The stretches follow the sound as decoded, so a repeat starts where the last one ended,
  // not after the padding an encoder counted in the container's duration.
  const std::expected<double, AudioError> fileDuration = decodedSeconds(*decoder);
  if (!fileDuration) return std::unexpected(fileDuration.error());

  const FrameRate& rate = project.sequence.frameRate;
  const double videoLength = rate.secondsForFrames(project.totalFrames());
  const std::vector<Segment> laidOut =
      segments(soundtrack.loop, *fileDuration, soundtrack.trimInSeconds, videoLength);
  // Also guards the calls to back() below, which need at least one stretch.
  if (laidOut.empty()) return std::nullopt;

  Mix mix;
  mix.composition.path = soundtrack.path;
  mix.composition.segments.reserve(laidOut.size());
  for (const Segment& segment : laidOut) {
    // Each end is rounded once, so one stretch ends exactly where the next begins.
    const std::int64_t outputStart = framesAt(segment.outputStart);
    // segments forms the next start from this same sum, so both round to the same frame.
    const std::int64_t outputEnd = framesAt(segment.outputStart + segment.duration);
    mix.composition.segments.push_back(
        {framesAt(segment.sourceStart), outputStart, outputEnd - outputStart});
  }
  const Segment& last = laidOut.back();
  const double audioEnd = last.outputStart + last.duration;
  const std::int64_t endFrame = mix.composition.segments.back().outputEnd();

  const Fades fade =
      fades(soundtrack, audioEnd, videoLength, rate.secondsForFrames(project.sequence.fadeInFrames),
            rate.secondsForFrames(project.sequence.fadeOutFrames));
  const auto volume = static_cast<float>(static_cast<double>(soundtrack.volume));
  mix.audioMix.volumeAtStart = fade.fadeIn > 0 ? 0.0f : volume;
  if (fade.fadeIn > 0) mix.audioMix.ramps.push_back({0.0f, volume, 0, framesAt(fade.fadeIn)});
  if (fade.fadeOut > 0) {
    // Rounding could make the fade a frame longer than the audio; the limit keeps the ramp from
    // starting before frame 0. With an end of 384000 and half a second, it starts at 360000.
    const std::int64_t length = std::min(framesAt(fade.fadeOut), endFrame);
    mix.audioMix.ramps.push_back({volume, 0.0f, endFrame - length, length});
  }
  mix.duration = {endFrame, sampleRate};
  return mix;
}

}  // namespace quorvale::AudioMixBuilder
