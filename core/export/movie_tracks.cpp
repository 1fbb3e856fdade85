/*
 * Prepares a movie's video and audio tracks on one muxer. Both follow the same path: open the
 * encoder, copy its parameters into a temporary holder, register a stream from them, then build
 * what feeds the encoder, a pixel converter for video and an input with its pump for audio. The
 * encoder has to be open first, since the stream is described by what it reports. Failures come
 * back as values; for audio, success can also mean that there is no track.
 */
#include "core/export/movie_tracks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "core/base/path_text.hpp"
#include "core/export/movie_timing.hpp"
#include "core/platform/system/processor_count.hpp"

namespace quorvale {

namespace {

// Owns one FFmpeg parameter block for the length of a setup function, so every early return frees
// it. Copying is deleted because two owners would free the same block twice. The allocation can
// fail and leave null, which callers test before use.
struct CodecParameters {
  AVCodecParameters* value = avcodec_parameters_alloc();
  CodecParameters() = default;
  CodecParameters(const CodecParameters&) = delete;
  CodecParameters& operator=(const CodecParameters&) = delete;
  ~CodecParameters() { avcodec_parameters_free(&value); }
};

ExportFailure writerFailed(std::string text) {
  return ExportError::writerFailed(std::move(text));
}

}  // namespace

std::expected<VideoTrack, ExportFailure> addVideoTrack(MovieMuxer& muxer,
                                                       const ExportSettings& settings,
                                                       PixelSize size, const FrameRate& rate) {
  const VideoCodec codec = settings.codec;
  const auto rejected = [&] {
    return std::unexpected(writerFailed(fmt::format("The encoder rejected {} at {}\u00D7{}.",
                                                    title(codec), size.width, size.height)));
  };
  const std::optional<std::int32_t> timeScale = MovieTiming::timeScale(rate);
  // The limits are checked ahead of the casts to int below, which would otherwise change an
  // oversized side without notice.
  if (!timeScale || size.width > std::numeric_limits<int>::max() ||
      size.height > std::numeric_limits<int>::max())
    return rejected();

  VideoEncoderSettings encoderSettings;
  encoderSettings.codec = codec;
  encoderSettings.width = static_cast<int>(size.width);
  encoderSettings.height = static_cast<int>(size.height);
  encoderSettings.frameRate = rate;
  encoderSettings.timeScale = *timeScale;
  encoderSettings.keyframeInterval = MovieTiming::keyframeInterval(rate);
  // For the other codecs no rate is computed and the field keeps its default, so a quality that
  // yields no valid rate can't reject them.
  if (usesBitRate(codec)) {
    const auto bitRate =
        MovieTiming::averageBitRate(codec, settings.quality, size.width, size.height, rate);
    if (!bitRate) return rejected();
    encoderSettings.bitRate = *bitRate;
  }
  auto encoder = VideoEncoder::open(encoderSettings);
  if (!encoder) return rejected();

  CodecParameters parameters;
  // The null test comes first, as the second operand dereferences the pointer.
  if (parameters.value == nullptr || !encoder->copyParameters(*parameters.value)) return rejected();
  // One tick lasts 1/timeScale second: at 30 fps the scale is 600 and a frame spans 20 ticks.
  const auto stream = muxer.addStream(*parameters.value, {1, *timeScale});
  if (!stream) return rejected();

  // One thread's conversion of a 1080p frame into the 10-bit 4:2:2 layout takes longer than the
  // ProRes encoder needs for it on every core. A few threads per frame keep the conversions (one
  // per render thread) well ahead of any encoder; more would only wait longer for the last band
  // of each frame on a busy machine.
  const int conversionThreads =
      static_cast<int>(std::clamp<std::int64_t>(activeProcessorCount() / 2, 1, 4));
  // Made after the encoder because it converts into the pixel format the opened encoder reports.
  // The thread count is half the processors, held to 1 through 4: one processor gives 1, six give
  // 3, sixteen give 4.
  auto converter = YUVConverter::make(encoderSettings.width, encoderSettings.height,
                                      encoder->pixelFormat(), conversionThreads);
  if (!converter) return std::unexpected(writerFailed("No pixel buffer pool."));
  return VideoTrack{std::move(*encoder), std::move(*converter), *stream, *timeScale,
                    MovieTiming::ticksPerFrame(rate, *timeScale)};
}

std::expected<std::optional<AudioTrack>, ExportFailure> addAudioTrack(
    MovieMuxer& muxer, const Project& project, const ExportSettings& settings, std::int64_t frames,
    const AudioMixBuilder::ReadCheck& canRead) {
  // An empty optional is a success, so the movie goes on without sound.
  if (!settings.includeAudio) return std::nullopt;
  auto mix = AudioMixBuilder::build(project, canRead);
  if (!mix) {
    // Cancellation is told apart first, or stopping the export would be reported as an unreadable
    // soundtrack.
    if (mix.error().isCancelled()) return std::unexpected(ExportCancelled{});
    // Named, so the user knows which file to replace: the decoder's words alone don't say.
    return std::unexpected(ExportError::unreadableSoundtrack(
        lastPathComponent(project.soundtrack ? project.soundtrack->path : std::string()),
        mix.error().message()));
  }
  // The build succeeded but holds no mix: nothing to hear, and again no failure.
  if (!*mix) return std::nullopt;

  const auto rejected = [] {
    return std::unexpected(writerFailed(std::string(audioSettingsRejectedText)));
  };
  // Linear PCM or AAC follows from the video codec; the settings are not asked for an audio codec
  // here.
  auto encoder = AudioEncoder::open(writesLinearPCM(settings.codec) ? AudioEncoder::Codec::linearPCM
                                                                    : AudioEncoder::Codec::aac);
  if (!encoder) return rejected();
  CodecParameters parameters;
  if (parameters.value == nullptr || !encoder->copyParameters(*parameters.value)) return rejected();
  const auto stream = muxer.addStream(*parameters.value, AudioEncoder::timeBase());
  if (!stream) return rejected();

  // On the heap, so the address the pump is given below stays valid when the track is moved out to
  // the caller.
  auto input = std::make_unique<MovieAudioInput>(std::move(*encoder), muxer, *stream);
  // The length comes from the frame count, not from the soundtrack: 300 frames at 30000/1001 make
  // 300,300 ticks of 1/30000 second.
  auto pump =
      AudioPump::make(**mix, *input, MovieTiming::movieLength(project.sequence.frameRate, frames));
  if (!pump) return std::unexpected(writerFailed(pump.error().text));
  return AudioTrack{std::move(input), std::move(*pump)};
}

}  // namespace quorvale
