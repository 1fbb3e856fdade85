#pragma once

// The clock and rate figures of a movie export: the time base frames are counted in, how far
// apart key frames may lie, and the average bit rate handed to the encoder.

#include <cstdint>
#include <optional>

#include "core/base/export_formats.hpp"
#include "core/base/frame_rate.hpp"
#include "core/base/media_time.hpp"
#include "core/model/export_quality.hpp"

namespace quorvale::MovieTiming {

// Time bases are multiples of the rate's numerator near this, so every common rate lands on
// whole ticks: 30, 24, 25 and 60 fps all give 600.
inline constexpr std::int64_t preferredTimeScale = 600;
// H.264 and HEVC start a key frame at least this often.
inline constexpr double maximumKeyframeSeconds = 2.0;
// Far beyond any rate a user can choose (custom rates stop at 2000 Mbit/s) and still inside
// what the encoders' own settings hold.
inline constexpr std::int64_t maximumBitRate = 100'000'000'000;

// n × max(1, 600 div n) for the rate n/d; none when that does not fit a 32-bit time scale.
std::optional<std::int32_t> timeScale(const FrameRate& rate);

// Ticks of `timeScale` per frame: d × (timeScale ÷ n). Saturates.
std::int64_t ticksPerFrame(const FrameRate& rate, std::int32_t timeScale);

// The most frames between two key frames: the frames in `maximumKeyframeSeconds`, at least 1.
int keyframeInterval(const FrameRate& rate);

// The average video bit rate for the encoder, truncated to whole bits per second and at least
// 1; none when it is not finite, not above 0 or above `maximumBitRate` (only a custom rate made
// in code can be).
std::optional<std::int64_t> averageBitRate(VideoCodec codec, const ExportQuality& quality,
                                           std::int64_t width, std::int64_t height,
                                           const FrameRate& rate);

// The movie's length for `frames` frames: frames × d at time scale n. Saturates.
MediaTime movieLength(const FrameRate& rate, std::int64_t frames);

// Output frames as frames of 48 kHz audio (rounded down). Saturates.
std::int64_t audioFramesFor(const FrameRate& rate, std::int64_t frames, std::int64_t sampleRate);

}  // namespace quorvale::MovieTiming
