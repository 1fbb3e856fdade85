#include "devmodes/selfcheck/run/fixtures.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

extern "C" {
#include <libavformat/avformat.h>
}

namespace quorvale::devmodes {
namespace {

TEST(TestTone, IsEightSecondsOfMonoLittleEndianFloatAt44100) {
  QTemporaryDir folder;
  const auto file = std::filesystem::path(folder.path().toStdString()) / "tone.caf";
  ASSERT_TRUE(writeTestTone(file, 8).has_value());

  AVFormatContext* context = nullptr;
  ASSERT_EQ(avformat_open_input(&context, file.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(context, nullptr), 0);
  ASSERT_EQ(context->nb_streams, 1u);
  const AVStream* stream = context->streams[0];
  EXPECT_EQ(stream->codecpar->codec_id, AV_CODEC_ID_PCM_F32LE);
  EXPECT_EQ(stream->codecpar->sample_rate, 44'100);
  EXPECT_EQ(stream->codecpar->ch_layout.nb_channels, 1);
  // Every sample is there, and none is silent at the peaks of the wave.
  std::int64_t samples = 0;
  float loudest = 0;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(context, packet) >= 0) {
    const auto* values = reinterpret_cast<const float*>(packet->data);
    for (int i = 0; i < packet->size / 4; ++i) loudest = std::max(loudest, values[i]);
    samples += packet->size / 4;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&context);
  EXPECT_EQ(samples, 8 * 44'100);
  EXPECT_NEAR(loudest, 0.25f, 0.001f);
}

TEST(TestTone, AFolderThatIsNotThereFails) {
  EXPECT_FALSE(writeTestTone("/nonexistent-folder/tone.caf", 1).has_value());
}

TEST(ImportSummaryDescription, NamesEveryFieldInOrder) {
  const app::ImportSummary summary{48, 47, 2, 1, 3};
  EXPECT_EQ(
      describe(summary),
      "ImportSummary(added: 48, addedToTimeline: 47, duplicates: 2, unsupported: 1, failed: 3)");
}

}  // namespace
}  // namespace quorvale::devmodes
