#pragma once

// A movie's soundtrack as it is exported: the stretches of the audio file laid out to the
// movie's length (trimmed, looped, cut at the end of the picture) on one track, with the
// volume and fades as ramps. The audio pump reads the result.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/media_time.hpp"
#include "core/model/project.hpp"
#include "core/model/soundtrack.hpp"
#include "core/platform/av/audio_error.hpp"
#include "core/timeline/audio_segment.hpp"

namespace quorvale::AudioMixBuilder {

// Every time of the mix counts frames at this rate; the mix is stereo.
inline constexpr int sampleRate = 48000;
inline constexpr int channelCount = 2;
inline constexpr std::size_t maximumSegments = 100'000;

using Segment = AudioSegment;

struct Fades {
  double fadeIn = 0.0;  // seconds
  double fadeOut = 0.0;

  bool operator==(const Fades&) const = default;
};

// One stretch of the file on the mix's track, in frames at `sampleRate`.
struct TrackSegment {
  std::int64_t sourceStart = 0;
  std::int64_t outputStart = 0;
  std::int64_t frameCount = 0;

  std::int64_t outputEnd() const { return outputStart + frameCount; }
  bool operator==(const TrackSegment&) const = default;
};

// The soundtrack file and where its stretches play, in output order without overlaps.
struct Composition {
  std::string path;
  std::vector<TrackSegment> segments;

  bool operator==(const Composition&) const = default;
};

// A straight change of volume from `startVolume` to `endVolume` over `frameCount` frames.
struct VolumeRamp {
  float startVolume = 0.0f;
  float endVolume = 1.0f;
  std::int64_t start = 0;
  std::int64_t frameCount = 0;

  bool operator==(const VolumeRamp&) const = default;
};

// The level of the track: `volumeAtStart` until the first ramp, each ramp's course while it
// runs and its end level after it. Ramps are in time order.
struct VolumeMix {
  float volumeAtStart = 1.0f;
  std::vector<VolumeRamp> ramps;

  // The gain of output frame `frame`.
  float volume(std::int64_t frame) const;
  bool operator==(const VolumeMix&) const = default;
};

struct Mix {
  Composition composition;
  VolumeMix audioMix;
  // The end of the last segment, at time scale `sampleRate`.
  MediaTime duration{0, sampleRate};

  bool operator==(const Mix&) const = default;
};

// A media time as a count of frames at `sampleRate`, to the nearest frame; 0 for a time
// without a positive time scale.
std::int64_t framesIn(MediaTime time);

// The file's stretches under a movie of `videoLength` seconds: each repetition plays the file
// from the trim point (a negative or not-a-number trim counts as none), the last one is cut
// where the picture ends, and without looping only the first is made.
std::vector<Segment> segments(bool loop, double fileDuration, double trimIn, double videoLength);

// The fade lengths of audio ending at `audioEnd` under a movie of `videoLength` seconds, with the
// sequence's fades in seconds: the longer fade-in; the sequence's fade-out when the audio runs to
// the end of the picture and the soundtrack's own is no longer, else the soundtrack's own; both
// shortened in proportion when together they are longer than the audio.
Fades fades(const Soundtrack& soundtrack, double audioEnd, double videoLength,
            double sequenceFadeIn, double sequenceFadeOut);

// Whether the soundtrack file may be read. The file-access registry takes this place once it
// exists; until then it is the system's own read-permission test.
using ReadCheck = std::function<bool(const std::string& path)>;
bool isReadableFile(const std::string& path);

// The mix of the project's soundtrack, or none when the movie goes without audio: no soundtrack,
// a muted or unreadable one, a file without audio, or nothing left to play after the trim.
// Fails with the decoder's error when the file can't be opened or doesn't say how long it is.
std::expected<std::optional<Mix>, AudioError> build(const Project& project,
                                                    const ReadCheck& canRead = isReadableFile);

}  // namespace quorvale::AudioMixBuilder
