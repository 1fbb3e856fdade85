#pragma once

// Encodes a movie's frames: H.264 (High profile) and HEVC (Main profile, tagged "hvc1") at an
// average bit rate with a bounded key-frame distance, or ProRes 422 (standard) and ProRes 4444
// at their own constant quality. Every stream is tagged BT.709 in limited range. Frames go in
// as YUV frames of `pixelFormat()` and come out as packets timed in `timeBase()`. Use one
// encoder from one thread at a time.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "core/base/export_formats.hpp"
#include "core/base/frame_rate.hpp"
#include "core/platform/av/ffmpeg_handles.hpp"

namespace quorvale {

struct VideoEncoderSettings {
  VideoCodec codec = VideoCodec::h264;
  int width = 0;
  int height = 0;
  FrameRate frameRate;
  std::int32_t timeScale = 600;  // ticks per second of every timestamp
  std::int64_t bitRate = 0;      // average bits per second; H.264 and HEVC only
  int keyframeInterval = 60;     // most frames between key frames; H.264 and HEVC only
};

// How the H.264 encoder runs, for a comparison that hands the same to another program: its
// threads (the codec context's count) and the library's own options ("key=value:…") on top
// of its default preset for a movie of `settings`' size, rate and bit rate.
int h264Threads();
std::string h264Parameters(const VideoEncoderSettings& settings);

struct VideoEncoderError {
  // The library's own description, or what was wrong with the call.
  std::string detail;
  bool operator==(const VideoEncoderError&) const = default;
};

// The threads the HEVC and ProRes encoders run with, sized to this machine, for a comparison
// that hands the same to another program: the HEVC library's own options
// ("pools=…:frame-threads=…") and the ProRes encoder's frame threads.
std::string hevcThreadParameters();
int proResThreads();

class VideoEncoder {
 public:
  // Fails when the encoder is missing or won't take the settings (a frame too large, for one).
  static std::expected<VideoEncoder, VideoEncoderError> open(const VideoEncoderSettings& settings);

  VideoEncoder(VideoEncoder&&) noexcept;
  VideoEncoder& operator=(VideoEncoder&&) noexcept;
  ~VideoEncoder();

  // The layout the frames must have (yuv420p, yuv422p10le or yuv444p10le).
  AVPixelFormat pixelFormat() const;
  AVRational timeBase() const;
  // The four-character code the container should store: avc1, hvc1, apcn or ap4h.
  std::uint32_t codecTag() const;
  // What a muxer's stream needs to describe the track, the codec tag included.
  std::expected<void, VideoEncoderError> copyParameters(AVCodecParameters& parameters) const;

  // Encodes `frame` (left unchanged; it may be handed in again) presented at `pts` ticks
  // and lasting `duration` ticks, and returns the packets completed so far.
  std::expected<std::vector<ffmpeg::Packet>, VideoEncoderError> encode(const AVFrame& frame,
                                                                       std::int64_t pts,
                                                                       std::int64_t duration);
  // Ends the input (at the first call) and hands back what the encoder still holds, at most
  // `most` packets a call, so that the frames still encoding can be counted as they come
  // out; nothing once all came.
  std::expected<std::vector<ffmpeg::Packet>, VideoEncoderError> drain(std::size_t most);
  // Drains what the encoder still holds at once; later calls give nothing.
  std::expected<std::vector<ffmpeg::Packet>, VideoEncoderError> finish();

 private:
  struct Impl;
  explicit VideoEncoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvale
