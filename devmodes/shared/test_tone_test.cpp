/*
 * Writes tones into temporary folders and reads them back through FFmpeg's demuxer, so format,
 * length and level are judged by what the file holds. No decoder is needed: the stream is raw PCM,
 * so a packet's bytes are the samples. A last test covers a path that can't be opened.
 */
#include "devmodes/shared/test_tone.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace quorvale::devmodes {
namespace {

TEST(TestTone, IsMonoLittleEndianFloatAt44100WithEverySampleAndAQuietStart) {
  QTemporaryDir folder;
  const auto file = std::filesystem::path(folder.path().toStdString()) / "tone.caf";
  ASSERT_TRUE(writeTestTone(file, 5).has_value());

  AVFormatContext* context = nullptr;
  ASSERT_EQ(avformat_open_input(&context, file.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(context, nullptr), 0);
  ASSERT_EQ(context->nb_streams, 1u);
  const AVStream* stream = context->streams[0];
  EXPECT_EQ(stream->codecpar->codec_id, AV_CODEC_ID_PCM_F32LE);
  EXPECT_EQ(stream->codecpar->sample_rate, 44'100);
  EXPECT_EQ(stream->codecpar->ch_layout.nb_channels, 1);
  std::vector<float> samples;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(context, packet) >= 0) {
    // Packet sizes are in bytes, 4 to a sample. Reading them as floats directly relies on a
    // little-endian machine, the byte order of the file.
    const auto* values = reinterpret_cast<const float*>(packet->data);
    samples.insert(samples.end(), values, values + packet->size / 4);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&context);
  // Proves that the last, shorter packet arrived too: 220,500 isn't a multiple of the writer's
  // chunk of 4,096.
  ASSERT_EQ(samples.size(), 5u * 44'100);
  // The envelope starts at 0.25, but the sine is 0 at index 0, so the first sample is exactly 0.
  EXPECT_EQ(samples.front(), 0.0f);
  float loudest = 0;
  for (float sample : samples) loudest = std::max(loudest, std::abs(sample));
  EXPECT_LE(loudest, 0.95f);
  // The swell reaches well above the floor of the envelope.
  EXPECT_GT(loudest, 0.5f);
}

TEST(TestTone, LengthIsCutToWholeSamples) {
  QTemporaryDir folder;
  const auto file = std::filesystem::path(folder.path().toStdString()) / "short.caf";
  // The two samples fit one packet of 8 bytes, which the loop below counts as 8 / 4.
  ASSERT_TRUE(writeTestTone(file, 0.00005).has_value());  // 2.205 samples
  AVFormatContext* context = nullptr;
  ASSERT_EQ(avformat_open_input(&context, file.c_str(), nullptr, nullptr), 0);
  std::int64_t count = 0;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(context, packet) >= 0) {
    count += packet->size / 4;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&context);
  EXPECT_EQ(count, 2);
}

// The extension is enough to choose the container, so the failure comes from opening the file, and
// its text carries the full path.
TEST(TestTone, AFolderThatIsNotThereFailsWithThePath) {
  const auto written = writeTestTone("/nonexistent-folder/tone.caf", 1);
  ASSERT_FALSE(written.has_value());
  EXPECT_NE(written.error().find("/nonexistent-folder/tone.caf"), std::string::npos);
}

}  // namespace
}  // namespace quorvale::devmodes
