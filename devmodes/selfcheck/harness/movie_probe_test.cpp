/*
 * Checks the movie reader against small files encoded by the ffmpeg command line tool. The suite
 * makes the files once in a temporary folder, and the tests only read them. Stream facts are
 * compared with a separate probe of the same file, and single pictures with a clip in which the
 * grey level tells the frame number. The last test runs the coroutine forms on an event loop.
 */
#include "devmodes/selfcheck/harness/movie_probe.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/platform/av/movie_test_probe.hpp"
#include "devmodes/selfcheck/harness/test_support.hpp"

namespace quorvale::selfcheck {
namespace movie_probe_test {

namespace fs = std::filesystem;

// Movies made by the ffmpeg tool, so that the reader is checked against files it did not write.
class MovieProbeTest : public ::testing::Test {
 protected:
  // The process id in the folder's name keeps test processes that run at the same time out of each
  // other's files.
  static void SetUpTestSuite() {
    folder =
        new fs::path(fs::temp_directory_path() / ("quorvale-probe-" + std::to_string(::getpid())));
    fs::create_directories(*folder);
    // Two seconds at 24 frames a second give the 48 frames that later tests expect.
    const std::string video = "-f lavfi -i testsrc2=s=160x90:r=24:d=2 ";
    const std::string audio = "-f lavfi -i sine=f=440:r=48000:d=2 ";
    make("h264_aac.mp4", video + audio + "-c:v libx264 -pix_fmt yuv420p -c:a aac");
    make("hevc_hvc1.mp4",
         video + audio + "-c:v libx265 -tag:v hvc1 -x265-params log-level=none -c:a aac");
    // This one has no audio and no explicit tag, so it covers both the default "hev1" code and a
    // movie without sound.
    make("hevc_hev1.mp4", video + "-c:v libx265 -x265-params log-level=none");
    make("prores_pcm.mov", video + audio + "-c:v prores_ks -profile:v 2 -c:a pcm_s16le");
    make("audio_only.m4a", audio + "-c:a aac");
    // Frame n is coded as the grey 16 + 2n, losslessly.
    for (const char* rate : {"24", "30000/1001"}) {
      // The tests read up to frame 95, whose grey is 16 + 190 = 206, still below 235, the top of
      // limited range. With -qp 0 the encoder changes no grey level, so neighbouring frames stay 2
      // apart.
      make(greyName(rate), std::string("-f lavfi -i \"nullsrc=s=64x36:r=") + rate +
                               ":d=4,geq=lum=16+2*N:cb=128:cr=128\" -c:v libx264 -qp 0 "
                               "-pix_fmt yuv420p");
    }
    std::ofstream(*folder / "notes.txt") << "not a movie\n";
  }
  static void TearDownTestSuite() {
    fs::remove_all(*folder);
    delete folder;
  }
  static std::string greyName(std::string_view rate) {
    return rate == "24" ? "grey_24.mp4" : "grey_2997.mp4";
  }
  static void make(const std::string& name, const std::string& arguments) {
    const std::string command = "ffmpeg -nostdin -v error -y " + arguments + " " +
                                fixtures::shellQuoted(*folder / name) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static fs::path* folder;
};
fs::path* MovieProbeTest::folder = nullptr;

// Turns a fraction such as "30000/1001" into 29.97. Text without a slash and a zero denominator
// both give 0, which matches the reader's value for an unknown rate.
double rate(const std::string& text) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) return 0;
  const double den = std::stod(text.substr(slash + 1));
  return den == 0 ? 0 : std::stod(text.substr(0, slash)) / den;
}

TEST_F(MovieProbeTest, AgreesWithFfprobeOnEveryKindOfMovie) {
  struct Case {
    std::string file;
    std::string codec;
    std::string audioCodec;
  };
  // The PCM movie expects "lpcm" and not its stored tag, since the reader names PCM by codec id.
  // The audio file expects an empty video code.
  const Case cases[] = {
      {"h264_aac.mp4", "avc1", "aac "},  {"hevc_hvc1.mp4", "hvc1", "aac "},
      {"hevc_hev1.mp4", "hev1", "none"}, {"prores_pcm.mov", "apcn", "lpcm"},
      {"audio_only.m4a", "", "aac "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto read = readProbe(*folder / c.file);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->codec, c.codec);
    EXPECT_EQ(read->audioCodec, c.audioCodec);

    const Json reference = fixtures::probeMovie(*folder / c.file);
    const Json video = fixtures::streamOfType(reference, "video");
    const Json audio = fixtures::streamOfType(reference, "audio");
    if (video.is_null()) {
      EXPECT_EQ(read->width, 0);
      EXPECT_EQ(read->frames, 0);
      EXPECT_EQ(read->fps, 0.0f);
    } else {
      EXPECT_EQ(read->codec, video.value("codec_tag_string", ""));
      // The fallbacks of -1 can't equal a real size or count, so a field absent from the reference
      // fails the test and doesn't pass unnoticed.
      EXPECT_EQ(read->width, video.value("width", -1));
      EXPECT_EQ(read->height, video.value("height", -1));
      EXPECT_FLOAT_EQ(read->fps, static_cast<float>(rate(video.value("avg_frame_rate", ""))));
      EXPECT_NEAR(read->duration, fixtures::numberIn(video, "duration"), 1e-6);
      EXPECT_EQ(read->frames, std::stoll(video.value("nb_read_packets", "-1")));
    }
    if (audio.is_null()) {
      EXPECT_EQ(read->audioDuration, 0);
    } else {
      EXPECT_NEAR(read->audioDuration, fixtures::numberIn(audio, "duration"), 1e-6);
    }
  }
}

TEST_F(MovieProbeTest, TextFormAndFourCharacterCodes) {
  const auto read = readProbe(*folder / "h264_aac.mp4");
  ASSERT_TRUE(read);
  // The match stops before the audio duration, so the test doesn't depend on how the AAC encoder
  // pads the end.
  EXPECT_TRUE(
      read->description().starts_with("avc1 160×90, 24.000 fps, 2.0000 s, 48 frames; audio aac  "))
      << read->description();
  const auto audioOnly = readProbe(*folder / "audio_only.m4a");
  ASSERT_TRUE(audioOnly);
  EXPECT_TRUE(
      audioOnly->description().starts_with(" 0×0, 0.000 fps, 0.0000 s, 0 frames; audio aac  "));
  const auto silent = readProbe(*folder / "hevc_hev1.mp4");
  ASSERT_TRUE(silent);
  EXPECT_TRUE(silent->description().ends_with("; audio none 0.000 s"));

  EXPECT_EQ(fourCharacterCode(0x31637661), "avc1");
  EXPECT_EQ(fourCharacterCode(0x20636161), "aac ");
  EXPECT_EQ(fourCharacterCode(0x01020304), "????");
}

TEST_F(MovieProbeTest, NonMoviesFailWithFfmpegsText) {
  // One file exists but holds plain text, the other doesn't exist; both must fail with the path in
  // front of FFmpeg's message.
  for (const char* name : {"notes.txt", "missing.mp4"}) {
    const auto read = readProbe(*folder / name);
    ASSERT_FALSE(read) << name;
    EXPECT_TRUE(read.error().starts_with((*folder / name).string() + ": ")) << read.error();
    EXPECT_FALSE(readMovieFrame(*folder / name, 0, 24, 1));
  }
  EXPECT_NE(readProbe(*folder / "missing.mp4").error().find("No such file"), std::string::npos);
}

TEST_F(MovieProbeTest, MovieFrameFindsTheFrameByItsTime) {
  struct Case {
    std::string rate;
    std::int64_t numerator;
    std::int64_t denominator;
  };
  for (const Case& c : {Case{"24", 24, 1}, Case{"30000/1001", 30000, 1001}}) {
    // Covers the first frame, the last one of the four-second clip at 24 fps, and frames between
    // them that can be reached only by decoding on from a keyframe.
    for (const std::int64_t frame : {0, 1, 47, 72, 95}) {
      SCOPED_TRACE(c.rate + " frame " + std::to_string(frame));
      const auto picture =
          readMovieFrame(*folder / greyName(c.rate), frame, c.numerator, c.denominator);
      ASSERT_TRUE(picture) << picture.error();
      ASSERT_EQ(picture->size(), QSize(64, 36));
      // The grey 16 + 2n in limited range reads as 2n × 255 / 219.
      const int red = qRed(picture->pixel(32, 18));
      // Frame 72 has grey 160, which reads as 144 × 255 / 219, about 168; 168 × 219 / 510 is 72.1
      // and rounds to 72. A red value that is off by one moves the result by 0.43, so it still
      // rounds to the right frame.
      EXPECT_EQ(std::lround(red * 219.0 / 510.0), frame);
    }
    // Frame 1000 would lie more than 33 seconds in, far beyond the clip's four, and must give an
    // error and not the last picture.
    EXPECT_FALSE(readMovieFrame(*folder / greyName(c.rate), 1000, c.numerator, c.denominator));
  }
}

TEST_F(MovieProbeTest, TheWaitingFormsRunOnAWorker) {
  QObject context;
  std::stop_source stop;
  Waits waits(context, stop.get_token());
  const fs::path movie = *folder / "h264_aac.mp4";
  const fs::path grey = *folder / "grey_24.mp4";
  const fs::path notes = *folder / "notes.txt";
  // The coroutine reaches its captures through this closure, so the lambda needs a name and must
  // live until the event loop is done with it.
  auto routine = [&]() -> Task<bool> {
    const auto read = co_await probe(waits, movie, Milliseconds{20000});
    const auto frame = co_await movieFrame(waits, grey, 72, 24, 1, Milliseconds{20000});
    const auto bad = co_await probe(waits, notes, Milliseconds{20000});
    co_return read && read->frames == 48 && frame && !frame->isNull() && !bad &&
        bad.error().kind == RunError::Kind::failed;
  };
  const auto outcome = testing::runOnEventLoop(routine());
  // Alternative 0 holds the value the routine returned; checking the index first keeps std::get
  // from throwing.
  ASSERT_EQ(outcome.index(), 0u);
  EXPECT_TRUE(std::get<0>(outcome));
}

}  // namespace movie_probe_test
}  // namespace quorvale::selfcheck
