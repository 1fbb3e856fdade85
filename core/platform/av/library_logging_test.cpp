/*
 * Checks the quieting at file descriptor 2, so text that C libraries print counts as well as the
 * program's own. The photo is prepared first; then a decode of its truncated bytes and a ten-frame
 * H.264 encode run while the descriptor points to a file, which must stay empty.
 */
#include "core/platform/av/library_logging.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "core/platform/av/audio_test_files.hpp"
#include "core/platform/av/video_encoder.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/images/vips_photo_decoder.hpp"

namespace quorvale {
namespace library_logging_test {

namespace fs = std::filesystem;

// Everything written to file descriptor 2 while `work` runs.
template <class Work>
std::string standardErrorOf(Work work) {
  // The process id keeps test processes running side by side from sharing a capture file.
  const fs::path capture =
      fs::temp_directory_path() / ("quorvale-stderr-" + std::to_string(::getpid()));
  // Text buffered before the redirect would otherwise land in the capture.
  std::fflush(stderr);
  // Keeps the real standard error open, so it can be put back after `work`.
  const int saved = ::dup(2);
  const int file = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, 2);
  ::close(file);
  work();
  // Must come before the descriptor is restored, or buffered output from `work` would escape the
  // capture.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::string text = fixtures::readFile(capture);
  fs::remove(capture);
  return text;
}

TEST(LibraryLogging, ATruncatedPhotoAndAShortMovieWriteNothingToStandardError) {
  quietLibraryLogging();
  const fs::path photo =
      fs::temp_directory_path() / ("quorvale-truncated-" + std::to_string(::getpid()) + ".jpg");
  fixtures::writeTestImage(photo, 640, 480, ".jpg");
  const std::string file = fixtures::readFile(photo);
  fs::remove(photo);
  std::vector<std::uint8_t> bytes(file.begin(), file.end());
  // Keeps the header but loses the later image data, so decoding starts and then runs out of
  // input.
  bytes.resize(bytes.size() / 2);

  const std::string written = standardErrorOf([&] {
    (void)decodePhotoWithVips(bytes, 320);

    auto encoder = VideoEncoder::open({.codec = VideoCodec::h264,
                                       .width = 64,
                                       .height = 36,
                                       .frameRate = FrameRate(30, 1),
                                       .bitRate = 500'000});
    ASSERT_TRUE(encoder.has_value());
    AVFrame* frame = av_frame_alloc();
    frame->format = encoder->pixelFormat();
    frame->width = 64;
    frame->height = 36;
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    for (int plane = 0; plane < 3; ++plane) {
      // The two chroma planes have half the luma height: 18 rows for 36.
      const int rows = plane == 0 ? 36 : 18;
      for (int y = 0; y < rows; ++y)
        std::fill_n(frame->data[plane] + y * frame->linesize[plane], frame->linesize[plane],
                    std::uint8_t{128});
    }
    // Timestamps run 0, 20, … 180, each frame ending where the next begins.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(encoder->encode(*frame, i * 20, 20).has_value());
    // Finishing inside the capture includes anything printed while the encoder drains.
    ASSERT_TRUE(encoder->finish().has_value());
    av_frame_free(&frame);
  });
  EXPECT_EQ(written, "");
}

}  // namespace library_logging_test
}  // namespace quorvale
