/*
 * Checks the encoder from its packets to a playable file. One test runs a second of tone through
 * both codecs, checks stream parameters and packet times, writes the packets to a movie and
 * decodes that to compare length and level. The other uses linear PCM, where samples can be read
 * straight from the packet bytes, to check silence in gaps, refused blocks and the state after
 * finishing.
 */
#include "core/platform/av/audio_encoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/platform/av/audio_decoder.hpp"
#include "core/platform/av/audio_test_files.hpp"

namespace quorvale {
namespace {

using fixtures::sine;
using fixtures::TemporaryFolder;

// Encodes `samples` in blocks of `blockFrames`, then finishes.
std::vector<ffmpeg::Packet> encodeAll(AudioEncoder& encoder, std::span<const float> samples,
                                      std::size_t blockFrames) {
  std::vector<ffmpeg::Packet> packets;
  // The assertion needs a function returning void, hence the lambda. A failure leaves only the
  // lambda, so the loop goes on with the test already marked as failed.
  const auto keep = [&](std::expected<std::vector<ffmpeg::Packet>, AudioEncoderError> made) {
    ASSERT_TRUE(made.has_value()) << made.error().message();
    for (auto& packet : *made) packets.push_back(std::move(packet));
  };
  // `frame` counts stereo frames while the span counts floats, so offsets and lengths are doubled.
  // The last block is cut to what remains.
  for (std::size_t frame = 0; frame * 2 < samples.size(); frame += blockFrames) {
    const std::size_t count = std::min(blockFrames, samples.size() / 2 - frame);
    keep(encoder.encode(samples.subspan(frame * 2, count * 2), static_cast<std::int64_t>(frame)));
  }
  keep(encoder.finish());
  return packets;
}

// Writes the packets as the one track of a movie file, as the exporter's muxer would.
bool writeMovie(const std::filesystem::path& path, const char* container,
                const AudioEncoder& encoder, std::vector<ffmpeg::Packet>& packets) {
  AVFormatContext* raw = nullptr;
  if (avformat_alloc_output_context2(&raw, nullptr, container, path.c_str()) < 0) return false;
  // Owns the context from here on, so each early return below releases it. The file is closed
  // first, since freeing the context doesn't close it.
  const std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> movie(
      raw, [](AVFormatContext* context) {
        if (context->pb != nullptr) avio_closep(&context->pb);
        avformat_free_context(context);
      });
  AVStream* stream = avformat_new_stream(movie.get(), nullptr);
  if (stream == nullptr || !encoder.copyParameters(*stream->codecpar)) return false;
  stream->time_base = AudioEncoder::timeBase();
  if (avio_open(&movie->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(movie.get(), nullptr) < 0) return false;
  for (auto& packet : packets) {
    // Writing the header may replace the stream's time base, so the ticks are converted to
    // whatever it is now.
    av_packet_rescale_ts(packet.get(), AudioEncoder::timeBase(), stream->time_base);
    packet->stream_index = stream->index;
    // Takes over the packet's data and leaves the packet blank, so callers must look at their
    // packets before writing them.
    if (av_interleaved_write_frame(movie.get(), packet.get()) < 0) return false;
  }
  // Also writes out packets the muxer still holds for interleaving.
  return av_write_trailer(movie.get()) >= 0;
}

TEST(AudioEncoder, EncodesAacAndLinearPcmWithTimestampsInSamples) {
  TemporaryFolder folder;
  const std::vector<float> tone = sine(48000, 2, 48000, 440, 0.5);  // one second
  // 48000 frames make 46 packets of 1024 and one of 896, so 47 for PCM. AAC's priming adds 1024
  // ticks: 49024 in all, or 47 full packets and one of 896.
  const struct {
    AudioEncoder::Codec codec;
    AVCodecID codecID;
    int padding;          // the encoder's priming, before the first sample heard
    std::size_t packets;  // 1024 frames each, the last one shorter
    const char* container;
  } cases[] = {
      {AudioEncoder::Codec::aac, AV_CODEC_ID_AAC, 1024, 48, "mp4"},
      {AudioEncoder::Codec::linearPCM, AV_CODEC_ID_PCM_S16LE, 0, 47, "mov"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.container);
    auto encoder = AudioEncoder::open(c.codec);
    ASSERT_TRUE(encoder.has_value()) << encoder.error().message();
    EXPECT_EQ(encoder->initialPadding(), c.padding);

    // `avcodec_parameters_free` wants the address of the pointer, which the lambda supplies from
    // its own copy.
    std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)> parameters(
        avcodec_parameters_alloc(), [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
    ASSERT_TRUE(encoder->copyParameters(*parameters).has_value());
    EXPECT_EQ(parameters->codec_id, c.codecID);
    EXPECT_EQ(parameters->sample_rate, 48000);
    EXPECT_EQ(parameters->ch_layout.nb_channels, 2);
    if (c.codec == AudioEncoder::Codec::aac) {
      EXPECT_EQ(parameters->bit_rate, 256000);
      EXPECT_GT(parameters->extradata_size, 0);  // the configuration movie files carry
    }

    // Blocks that don't line up with the codec's frames.
    std::vector<ffmpeg::Packet> packets = encodeAll(*encoder, tone, 1000);
    ASSERT_EQ(packets.size(), c.packets);
    // Each packet must start where the one before ended, so the durations are summed from minus
    // the padding. For AAC that is -1024 + 49024 = 48000.
    std::int64_t expected = -c.padding;
    for (const auto& packet : packets) {
      EXPECT_EQ(packet->pts, expected);
      EXPECT_EQ(packet->dts, packet->pts);
      expected += packet->duration;
    }
    EXPECT_EQ(packets.front()->duration, 1024);
    EXPECT_EQ(expected, 48000);  // the last packet ends with the last sample

    // The packets make a movie track that reads back as the tone.
    const auto path = folder / (std::string("tone.") + c.container);
    // This empties the packets, so the checks on them come before.
    ASSERT_TRUE(writeMovie(path, c.container, *encoder, packets));
    auto decoder = AudioDecoder::open(path);
    ASSERT_TRUE(decoder.has_value()) << decoder.error().message();
    EXPECT_EQ(decoder->outputFormat(), (AudioFormat{48000, 2, SampleLayout::interleaved}));
    std::size_t frames = 0;
    double power = 0;
    ASSERT_TRUE(decoder
                    ->readAll({},
                              [&](const AudioBlock& block) {
                                frames += block.frameCount;
                                for (const float s : block.interleaved()) power += s * s;
                              })
                    .has_value());
    // Priming or padding may survive decoding, so the length may be off by up to one codec frame.
    EXPECT_NEAR(static_cast<double>(frames), 48000, 1024);
    // The level of a sine of amplitude 0.5.
    EXPECT_NEAR(std::sqrt(power / static_cast<double>(2 * frames)), 0.5 / std::sqrt(2.0), 0.01);
  }
}

TEST(AudioEncoder, FillsGapsWithSilenceAndRefusesBlocksOutOfOrder) {
  auto encoder = AudioEncoder::open(AudioEncoder::Codec::linearPCM);
  ASSERT_TRUE(encoder.has_value());
  const std::vector<float> full(2 * 2000, 0.5f);
  // The first block plays 480 frames into the movie: silence comes before it.
  auto first = encoder->encode(full, 480);
  ASSERT_TRUE(first.has_value());
  // 480 frames of silence and 2000 of sound make 2480: two packets of 1024, with 432 still held.
  ASSERT_EQ(first->size(), 2u);
  const AVPacket& packet = *first->front();
  // 1024 frames of two channels at two bytes each, 4096 bytes.
  ASSERT_EQ(packet.size, 1024 * 4);
  std::vector<std::int16_t> samples(1024 * 2);
  std::memcpy(samples.data(), packet.data, static_cast<std::size_t>(packet.size));
  EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + 2 * 480,
                          [](std::int16_t s) { return s == 0; }));
  // The first sample after the gap: 0.5 becomes about 16384 in 16 bits, with a little room for
  // rounding.
  EXPECT_NEAR(samples[2 * 480], 0.5 * 32768, 2);

  // 2480 frames are in; a block that starts earlier overlaps what was written.
  const auto overlapping = encoder->encode(full, 2400);
  ASSERT_FALSE(overlapping.has_value());
  EXPECT_FALSE(overlapping.error().message().empty());
  // The start of 2480 is right, so only the three floats can be the reason. Both refusals come
  // before anything is queued, which the 432 frames below confirm.
  const auto odd = encoder->encode(std::span<const float>(full).first(3), 2480);
  EXPECT_FALSE(odd.has_value());  // half a stereo frame

  auto last = encoder->finish();
  ASSERT_TRUE(last.has_value());
  ASSERT_EQ(last->size(), 1u);
  // Two packets of 1024 came before, so this one starts at 2048 and is cut short rather than
  // padded.
  EXPECT_EQ(last->front()->pts, 2048);
  EXPECT_EQ(last->front()->duration, 2480 - 2048);
  EXPECT_TRUE(encoder->finish()->empty());
  // 2480 would be a valid start, so it is the finished state that refuses the block.
  EXPECT_FALSE(encoder->encode(full, 2480).has_value());
}

}  // namespace
}  // namespace quorvale
