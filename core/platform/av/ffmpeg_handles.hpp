#pragma once

// Owning handles for the FFmpeg objects the audio and video layers use: each frees its object
// with the library's own release call when it goes out of scope, so no early return leaks one.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace quorvale::ffmpeg {

struct FormatContextDeleter {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct AudioFifoDeleter {
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct ResamplerDeleter {
  void operator()(SwrContext* context) const { swr_free(&context); }
};

// An input opened with avformat_open_input (closed with avformat_close_input).
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Resampler = std::unique_ptr<SwrContext, ResamplerDeleter>;
using AudioFifo = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

// Options handed to an open call, freed with the dictionary (the call leaves in it what it
// did not use).
struct Dictionary {
  AVDictionary* entries = nullptr;
  Dictionary() = default;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  ~Dictionary() { av_dict_free(&entries); }
  void set(const char* key, const std::string& value) {
    av_dict_set(&entries, key, value.c_str(), 0);
  }
};

// An owned channel layout (some layouts hold an allocated channel map).
class ChannelLayout {
 public:
  ChannelLayout() = default;
  explicit ChannelLayout(const AVChannelLayout& layout) {
    av_channel_layout_copy(&layout_, &layout);
  }
  ChannelLayout(const ChannelLayout& other) { av_channel_layout_copy(&layout_, &other.layout_); }
  ChannelLayout& operator=(const ChannelLayout& other) {
    if (this != &other) {
      av_channel_layout_uninit(&layout_);
      av_channel_layout_copy(&layout_, &other.layout_);
    }
    return *this;
  }
  ~ChannelLayout() { av_channel_layout_uninit(&layout_); }

  // The standard layout of `channelCount` channels.
  static ChannelLayout standard(int channelCount) {
    ChannelLayout result;
    av_channel_layout_default(&result.layout_, channelCount);
    return result;
  }

  const AVChannelLayout& get() const { return layout_; }
  int channelCount() const { return layout_.nb_channels; }
  bool operator==(const ChannelLayout& other) const {
    return av_channel_layout_compare(&layout_, &other.layout_) == 0;
  }

 private:
  AVChannelLayout layout_{};
};

// Moves every packet the encoder has ready (at most `most` of them) into `packets`, stamped
// with the time base (and the duration, when one is given). 0 once the encoder wants more
// input or has ended, or `most` came, else the library's error.
inline int receivePackets(AVCodecContext* codec, std::vector<Packet>& packets, AVRational timeBase,
                          std::optional<std::int64_t> duration = std::nullopt,
                          std::size_t most = std::numeric_limits<std::size_t>::max()) {
  for (std::size_t received = 0; received < most; ++received) {
    Packet packet(av_packet_alloc());
    if (!packet) return AVERROR(ENOMEM);
    const int result = avcodec_receive_packet(codec, packet.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
    if (result < 0) return result;
    packet->time_base = timeBase;
    if (duration) packet->duration = *duration;
    packets.push_back(std::move(packet));
  }
  return 0;
}

}  // namespace quorvale::ffmpeg
