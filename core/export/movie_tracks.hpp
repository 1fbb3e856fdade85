#pragma once

// The two tracks of an exported movie, set up on its muxer before writing starts: the video
// encoder with its stream and pixel conversion, and the soundtrack's encoder, input and pump.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "core/export/audio_mix_builder.hpp"
#include "core/export/audio_pump.hpp"
#include "core/export/export_outcome.hpp"
#include "core/export/movie_audio_input.hpp"
#include "core/model/export_settings.hpp"
#include "core/model/project.hpp"
#include "core/platform/av/movie_muxer.hpp"
#include "core/platform/av/video_encoder.hpp"
#include "core/platform/av/yuv_converter.hpp"

namespace quorvale {

struct VideoTrack {
  VideoEncoder encoder;
  YUVConverter converter;
  int stream = 0;
  std::int32_t timeScale = 600;  // of the movie and its video track
  std::int64_t ticksPerFrame = 20;
};

// Fails with "The encoder rejected <codec> at <W>×<H>." when the encoder or the muxer won't
// take the settings, a bit rate out of reach included.
std::expected<VideoTrack, ExportFailure> addVideoTrack(MovieMuxer& muxer,
                                                       const ExportSettings& settings,
                                                       PixelSize size, const FrameRate& rate);

struct AudioTrack {
  // Its address is fixed: the pump feeds it.
  std::unique_ptr<MovieAudioInput> input;
  // After the input, so it stops before the input goes away.
  AudioPump pump;
};

// The soundtrack of a movie of `frames` frames, or none when it goes without audio: audio left
// out, no soundtrack, or one that can't be heard. Fails with the soundtrack file's own error,
// or a writer failure when the track can't be set up.
std::expected<std::optional<AudioTrack>, ExportFailure> addAudioTrack(
    MovieMuxer& muxer, const Project& project, const ExportSettings& settings, std::int64_t frames,
    const AudioMixBuilder::ReadCheck& canRead);

}  // namespace quorvale
