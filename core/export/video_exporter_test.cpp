/*
 * Tests movie export end to end: real movies are encoded, mostly from synthetic pictures, then
 * probed and decoded again. The fixture provides a staging folder and an output folder, and builds
 * a new exporter for each run around the current `log_`. Through that log a source tells what it
 * did, and a test plants hooks that make a render fail or request a stop. A test that counts over
 * several exports therefore replaces or resets `log_` before each one. Tests of failure put a
 * known text at the destination first and compare it afterwards.
 */
#include "core/export/video_exporter.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/export/export_estimator.hpp"
#include "core/export/export_render_chain.hpp"
#include "core/platform/av/audio_test_files.hpp"
#include "core/platform/av/movie_test_probe.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/system/pipe_test_support.hpp"

namespace quorvale {
namespace video_exporter_test {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;

struct Colour {
  std::uint8_t r, g, b;
  bool operator==(const Colour&) const = default;
};

// Clip i is drawn in colours[i % 3]; frames without a clip are black.
constexpr Colour colours[] = {{200, 60, 40}, {40, 180, 90}, {50, 70, 210}};

// What the synthetic frame sources of one export did.
struct SourceLog {
  // Atomic because the rendering worker changes these two while the test's thread may read them;
  // the fields further down that aren't atomic are guarded by `mutex` or set before the export
  // starts.
  std::atomic<int> renders{0};
  std::atomic<bool> prefetchCancelled{false};
  std::mutex mutex;
  std::vector<std::int64_t> advanced;  // under `mutex`
  std::thread::id renderThread;        // under `mutex`
  // Called before each render with the frame number (on the rendering worker).
  std::function<void(std::int64_t)> beforeRender;
  bool giveNothingAt(std::int64_t frame) const { return emptyFrame && *emptyFrame == frame; }
  std::optional<std::int64_t> emptyFrame;  // a broken source: no picture for this frame
};

// Gives a picture that tells which clip it came from. Indexes wrap after three, so clip 4 has the
// colour of clip 1. A transition takes the colour of the clip it leads to, without any blending,
// and an empty recipe is black.
Colour colourOf(const FrameRecipe& recipe) {
  if (const auto* single = std::get_if<FrameRecipe::Single>(&recipe.content))
    return colours[single->sample.clipIndex % 3];
  if (const auto* transition = std::get_if<FrameRecipe::TransitionContent>(&recipe.content))
    return colours[transition->to.clipIndex % 3];
  return {0, 0, 0};
}

class SolidSource : public FrameSource {
 public:
  explicit SolidSource(std::shared_ptr<SourceLog> log) : log_(std::move(log)) {}

  // The lock is dropped before the hook runs, so a hook may take its time or throw without holding
  // up `advance`. A hook that throws leaves the render uncounted, while a frame that `emptyFrame`
  // turns into an empty picture has been counted already.
  PixelImage render(const FrameRecipe& recipe, PixelSize size, std::stop_token) override {
    {
      std::lock_guard lock(log_->mutex);
      log_->renderThread = std::this_thread::get_id();
    }
    if (log_->beforeRender) log_->beforeRender(recipe.frame);
    ++log_->renders;
    if (log_->giveNothingAt(recipe.frame)) return {};
    PixelImage image = PixelImage::allocate(static_cast<std::int32_t>(size.width),
                                            static_cast<std::int32_t>(size.height));
    const Colour c = colourOf(recipe);
    for (std::int32_t y = 0; y < image.height(); ++y) {
      std::uint8_t* row = image.row(y);
      for (std::int32_t x = 0; x < image.width(); ++x) {
        row[4 * x] = c.r;
        row[4 * x + 1] = c.g;
        row[4 * x + 2] = c.b;
        row[4 * x + 3] = 255;
      }
    }
    return image;
  }
  void advance(std::int64_t frame) override {
    std::lock_guard lock(log_->mutex);
    log_->advanced.push_back(frame);
  }
  void cancelPrefetch() override { log_->prefetchCancelled = true; }

 private:
  std::shared_ptr<SourceLog> log_;
};

// Counts both ends of the activity, so a test can tell an export that never began one (0 and 0)
// from one that began and ended it (1 and 1).
struct ActivityLog : ProcessActivity {
  std::atomic<int> begun{0};
  std::atomic<int> ended{0};
  std::string reason;
  void begin(std::string_view why) override {
    reason = std::string(why);
    ++begun;
  }
  void end() override { ++ended; }
};

// Builds clips that have a length but no photo, which is enough for sources that paint from the
// recipe alone. An empty list gives a project without frames: the case the exporter refuses as an
// empty timeline.
Project movieProject(std::vector<std::int64_t> clipFrames, FrameRate rate = FrameRate(30, 1),
                     PixelSize size = {64, 36}) {
  Project project;
  project.sequence.setSize(size);
  project.sequence.frameRate = rate;
  std::vector<Clip> clips;
  for (const std::int64_t frames : clipFrames) {
    Clip clip;
    clip.durationFrames = frames;
    clips.push_back(clip);
  }
  project.clips.assign(std::move(clips));
  return project;
}

// Sound is off here, so tests of the picture need no soundtrack; those about sound set
// `includeAudio` themselves.
ExportSettings movieSettings(ExportContainer container, VideoCodec codec) {
  ExportSettings settings;
  settings.container = container;
  settings.codec = codec;
  settings.includeAudio = false;
  return settings;
}

// A folder that doesn't exist counts as empty, since iterating over it would throw. Entries in
// subfolders aren't counted: a staging folder that was left behind adds one, whatever it holds.
std::size_t entriesIn(const fs::path& folder) {
  if (!fs::exists(folder)) return 0;
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The text for a failed read differs from what the tests write, so a destination that has vanished
// can't pass for one that is unchanged.
std::string contentOf(const fs::path& file) {
  return readWholeFile(file).value_or("<unreadable>");
}

// An exporter over synthetic sources, staging in a folder of the test's own.
class VideoExporterTest : public testing::Test {
 protected:
  VideoExporterTest() {
    fs::create_directories(staging());
    fs::create_directories(out());
  }

  fs::path staging() const { return scratch_ / "staging"; }
  fs::path out() const { return scratch_ / "out"; }

  // The source maker copies the `log_` of this moment. A test that puts a new log in place has to
  // do so before it calls this or `run`, or the export reports to the old one.
  VideoExporter exporter(VideoExporter::GIFExport gif = {}) {
    VideoExporter::Setup setup;
    setup.frames = [log = log_](const Project&, PixelSize) {
      return std::make_unique<SolidSource>(log);
    };
    setup.temporaryDirectory = staging();
    setup.activity = activity_;
    setup.gif = std::move(gif);
    return VideoExporter(std::move(setup));
  }

  ExportOutcome run(const Project& project, const ExportSettings& settings, const fs::path& file,
                    const ExportProgressCallback& progress = {}, std::stop_token stop = {}) {
    return exporter().exportProject(project, settings, file, progress, stop);
  }

  // Nothing of a failed or cancelled export remains, and the activity was ended.
  void expectNothingLeft() const {
    EXPECT_EQ(entriesIn(staging()), 0u) << "a staging folder remains";
    // Equal counts rather than 1 and 1, so the check also suits an export that was refused before
    // the activity began.
    EXPECT_EQ(activity_->begun.load(), activity_->ended.load());
  }

  ScratchFolder scratch_;
  std::shared_ptr<SourceLog> log_ = std::make_shared<SourceLog>();
  std::shared_ptr<ActivityLog> activity_ = std::make_shared<ActivityLog>();
};

// Nothing for a success, but also for a failure of another kind, such as a cancellation or an
// audio error. Tests assert that there is a value before they compare it, so those kinds fail with
// a description of their own.
std::optional<ExportError> exportErrorIn(const ExportOutcome& outcome) {
  if (outcome) return std::nullopt;
  if (const auto* error = std::get_if<ExportError>(&outcome.error())) return *error;
  return std::nullopt;
}

// What went wrong, for a failed assertion's message.
std::string describe(const ExportOutcome& outcome) {
  if (outcome) return "exported";
  if (const auto* error = std::get_if<ExportError>(&outcome.error()))
    return error->errorDescription();
  if (const auto* error = std::get_if<AudioError>(&outcome.error())) return error->message();
  return "cancelled";
}

// One allowed pairing of container and codec, with the texts the probe is expected to give for the
// video stream it produces.
struct CodecCase {
  ExportContainer container;
  VideoCodec codec;
  const char* codecName;
  const char* tag;
  const char* profile;
  const char* decodedPixelFormat;  // as the decoder reads the stream back
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const CodecCase& c, std::ostream* out) {
  *out << title(c.codec) << " in " << title(c.container);
}

class MovieCodecs : public VideoExporterTest, public testing::WithParamInterface<CodecCase> {};

// Three clips of 12 frames at 30 a second make 36 frames and 1.2 seconds, the figures checked in
// the result and again in the file itself.
TEST_P(MovieCodecs, WriteTaggedBT709MoviesWithEveryFrameInPlace) {
  const CodecCase& c = GetParam();
  const Project project = movieProject({12, 12, 12});
  const fs::path file =
      out() / (std::string("movie.") + (c.container == ExportContainer::mp4 ? "mp4" : "mov"));

  const auto result = run(project, movieSettings(c.container, c.codec), file);
  ASSERT_TRUE(result.has_value()) << describe(result);
  EXPECT_EQ(result->url, file);
  EXPECT_EQ(result->size, (PixelSize{64, 36}));
  EXPECT_EQ(result->frameCount, 36);
  EXPECT_DOUBLE_EQ(result->durationSeconds, 1.2);
  EXPECT_EQ(result->fileSize, static_cast<std::int64_t>(fs::file_size(file)));
  EXPECT_FALSE(result->hasAudio);
  expectNothingLeft();
  EXPECT_EQ(activity_->begun.load(), 1);
  EXPECT_EQ(activity_->reason, "Exporting a Quorvale video");

  const Json probe = fixtures::probeMovie(file);
  const Json video = fixtures::streamOfType(probe, "video");
  ASSERT_TRUE(video.is_object()) << probe.dump();
  EXPECT_EQ(fixtures::streamCount(probe, "audio"), 0);
  EXPECT_EQ(video.value("codec_name", ""), c.codecName);
  EXPECT_EQ(video.value("codec_tag_string", ""), c.tag);
  EXPECT_EQ(video.value("profile", ""), c.profile);
  EXPECT_EQ(video.value("pix_fmt", ""), c.decodedPixelFormat);
  EXPECT_EQ(video.value("width", 0), 64);
  EXPECT_EQ(video.value("height", 0), 36);
  // At 30 frames a second a tick of 1/600 second gives 20 whole ticks a frame, so no frame time
  // has to be rounded.
  EXPECT_EQ(video.value("time_base", ""), "1/600");
  EXPECT_EQ(video.value("nb_read_packets", ""), "36");
  EXPECT_NEAR(fixtures::numberIn(video, "duration"), 1.2, 1e-9);
  EXPECT_EQ(video.value("color_primaries", ""), "bt709");
  EXPECT_EQ(video.value("color_transfer", ""), "bt709");
  EXPECT_EQ(video.value("color_space", ""), "bt709");
  EXPECT_EQ(video.value("color_range", ""), "tv");

  // The index comes before the media, so a player can start at once.
  const auto boxes = fixtures::topLevelBoxes(file);
  // Both searches return iterators into the same list of boxes, so comparing them compares
  // positions in the file. The two assertions come first because a missing box would give the end
  // iterator and make the comparison meaningless.
  const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  ASSERT_NE(moov, boxes.end());
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov, mdat);

  // Each clip's colour comes back when the file is read as it is tagged.
  for (int clip = 0; clip < 3; ++clip) {
    // Looks at frames 6, 18 and 30, the middle of each clip. A picture that was a few frames out
    // of place would still pass here; the test of the moving pattern catches that.
    const auto rgb = fixtures::decodedFrameRGB(file, clip * 12 + 6);
    ASSERT_EQ(rgb.size(), 64u * 36u * 3u) << "frame of clip " << clip;
    // Column 32 of row 18, the centre of the 64 × 36 picture: (18 × 64 + 32) × 3 = byte 3552 of
    // the packed RGB data.
    const std::size_t middle = (18 * 64 + 32) * 3;
    const Colour expected = colours[clip];
    // Eight code values of slack cover what is lost in the conversion to video colours and in the
    // codec. The clip colours lie much further apart than that, so a swapped clip still fails.
    EXPECT_NEAR(rgb[middle], expected.r, 8) << "clip " << clip;
    EXPECT_NEAR(rgb[middle + 1], expected.g, 8) << "clip " << clip;
    EXPECT_NEAR(rgb[middle + 2], expected.b, 8) << "clip " << clip;
  }
}

INSTANTIATE_TEST_SUITE_P(
    , MovieCodecs,
    testing::Values(
        CodecCase{ExportContainer::mp4, VideoCodec::h264, "h264", "avc1", "High", "yuv420p"},
        CodecCase{ExportContainer::mov, VideoCodec::h264, "h264", "avc1", "High", "yuv420p"},
        CodecCase{ExportContainer::mp4, VideoCodec::hevc, "hevc", "hvc1", "Main", "yuv420p"},
        CodecCase{ExportContainer::mov, VideoCodec::hevc, "hevc", "hvc1", "Main", "yuv420p"},
        CodecCase{ExportContainer::mov, VideoCodec::proRes422, "prores", "apcn", "Standard",
                  "yuv422p10le"},
        // The decoder reads every 4444 stream at 12 bits, whatever depth it was written at.
        CodecCase{ExportContainer::mov, VideoCodec::proRes4444, "prores", "ap4h", "4444",
                  "yuv444p12le"}),
    [](const testing::TestParamInfo<CodecCase>& param) {
      // Tag and container together name a case, since "avc1" and "hvc1" both occur twice and
      // GoogleTest demands names that are unique within the suite.
      return std::string(param.param.tag) + "_" + std::string(rawValue(param.param.container));
    });

// Paints each frame with detail in every row that moves from frame to frame, and a blue of
// the frame's own, on two render threads at once as the export's own source does.
class MovingPatternSource : public FrameSource {
 public:
  static constexpr std::size_t concurrency = 2;

  // A pure function of frame and position, so the render threads can call it without a lock and
  // the test can work out the expected pixel again instead of storing pictures. Red and green stay
  // within 38 to 218 and never wrap. Blue is 30 plus the remainder of frame × 67 by 190: 30, 97,
  // 164, then 41 for frame 3. It doesn't repeat within the 40 frames used here, because 67 and 190
  // share no factor.
  static Colour pixel(std::int64_t frame, int x, int y) {
    const double phase = static_cast<double>(frame) * 0.9;
    return {static_cast<std::uint8_t>(128 + 90 * std::sin(x / 9.0 + phase)),
            static_cast<std::uint8_t>(128 + 90 * std::cos(y / 7.0 - phase)),
            static_cast<std::uint8_t>(30 + frame * 67 % 190)};
  }

  PixelImage render(const FrameRecipe& recipe, PixelSize size, std::stop_token) override {
    PixelImage image = PixelImage::allocate(static_cast<std::int32_t>(size.width),
                                            static_cast<std::int32_t>(size.height));
    for (std::int32_t y = 0; y < image.height(); ++y)
      for (std::int32_t x = 0; x < image.width(); ++x) {
        const Colour c = pixel(recipe.frame, x, y);
        std::uint8_t* p = image.row(y) + 4 * x;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
      }
    return image;
  }
  // This source needs no prefetching and logs nothing, so both hooks are empty;
  // `concurrentRenders` is what matters to the test.
  void advance(std::int64_t) override {}
  void cancelPrefetch() override {}
  std::size_t concurrentRenders() const override { return concurrency; }
};

// The encoders run on many threads at once, and so do the renders and conversions before
// them: each decoded frame still matches its own rendered picture in every band of rows (no
// band from another frame, no frame out of place), within what the codec loses.
TEST_F(VideoExporterTest, EveryFrameDecodesAsItWasRendered) {
  // The tolerance belongs to the codec: it has to lie above that codec's own loss and well below
  // 30, the least distance demanded from a neighbouring frame further down.
  struct Case {
    ExportContainer container;
    VideoCodec codec;
    double tolerance;  // the mean difference of a band's samples, in 8-bit code values
  };
  // HEVC at the bit rate of so small a frame loses most; ProRes 4444 next to nothing.
  const Case cases[] = {{ExportContainer::mp4, VideoCodec::hevc, 10.0},
                        {ExportContainer::mov, VideoCodec::proRes422, 4.0},
                        {ExportContainer::mov, VideoCodec::proRes4444, 2.0}};
  // Bands of 16 rows divide the height evenly into nine, so the loop over `height / band` leaves
  // no rows unchecked.
  constexpr int width = 256, height = 144, band = 16;
  // One frame per clip, so that no frame shares its picture with another; more frames than
  // any encoder keeps in flight.
  constexpr int frames = 40;
  const Project project =
      movieProject(std::vector<std::int64_t>(frames, 1), FrameRate(30, 1), {width, height});
  VideoExporter::Setup setup;
  // Builds its own setup because the fixture's exporter paints clips in flat colours, in which a
  // band taken from another frame of the same clip would go unnoticed.
  setup.frames = [](const Project&, PixelSize) { return std::make_unique<MovingPatternSource>(); };
  setup.temporaryDirectory = staging();
  setup.activity = activity_;
  const VideoExporter exporter(std::move(setup));

  // How far band `b` of a decoded frame lies from that band of sequence frame `frame`.
  const auto bandDifference = [&](const std::vector<std::uint8_t>& rgb, std::int64_t frame, int b) {
    // Averages over 16 rows × 256 columns × 3 channels = 12,288 samples. A band from the wrong
    // frame stands out in its own mean, where a mean over the whole picture would dilute it to a
    // ninth.
    double sum = 0;
    for (int y = b * band; y < (b + 1) * band; ++y)
      for (int x = 0; x < width; ++x) {
        const Colour c = MovingPatternSource::pixel(frame, x, y);
        const std::uint8_t* d = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        sum += std::abs(d[0] - c.r) + std::abs(d[1] - c.g) + std::abs(d[2] - c.b);
      }
    return sum / (band * width * 3);
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(title(c.codec));
    const fs::path file =
        out() / (c.container == ExportContainer::mp4 ? "pattern.mp4" : "pattern.mov");
    const auto result = exporter.exportProject(project, movieSettings(c.container, c.codec), file);
    ASSERT_TRUE(result.has_value()) << describe(result);
    const auto decoded = fixtures::decodedFramesRGB(file, width, height);
    // The count is asserted before the loop, which indexes `decoded` up to 39; a missing frame
    // would otherwise be read past the end.
    ASSERT_EQ(decoded.size(), static_cast<std::size_t>(frames));
    for (std::int64_t f = 0; f < frames; ++f) {
      for (int b = 0; b < height / band; ++b) {
        const double own = bandDifference(decoded[static_cast<std::size_t>(f)], f, b);
        ASSERT_LE(own, c.tolerance) << "frame " << f << ", rows from " << b * band;
        // The neighbouring frames, the likeliest to stand in for it, lie much further away
        // (about 50) than any codec loses.
        for (const std::int64_t other : {f - 1, f + 1}) {
          // Frames 0 and 39 have one neighbour each; the other index lies outside the movie.
          if (other < 0 || other >= frames) continue;
          ASSERT_GT(bandDifference(decoded[static_cast<std::size_t>(f)], other, b), 30.0)
              << "frame " << f << " against " << other << ", rows from " << b * band;
        }
      }
    }
  }
}

// A time base has to hold a whole number of ticks for each frame, or the times would drift through
// rounding.
TEST_F(VideoExporterTest, FramesAreTimedInTheTimeBaseOfTheirRate) {
  struct Case {
    FrameRate rate;
    std::int64_t frames;
    const char* timeBase;
    std::int64_t ticks;
  };
  // At 30 a second a frame is 600 ÷ 30 = 20 ticks. At 30000/1001 the numerator itself serves as
  // time base and a frame lasts 1001 ticks. For 7 a second 600 doesn't divide evenly, but 595 = 7
  // × 85 does.
  const Case cases[] = {{FrameRate(30, 1), 30, "1/600", 20},
                        {FrameRate(30000, 1001), 30, "1/30000", 1001},
                        {FrameRate(7, 1), 14, "1/595", 85}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate.description());
    const fs::path file = out() / "timed.mp4";
    const auto result = run(movieProject({c.frames}, c.rate),
                            movieSettings(ExportContainer::mp4, VideoCodec::h264), file);
    ASSERT_TRUE(result.has_value());
    // Frames times the denominator over the numerator: 30 frames at 30000/1001 last 30 × 1001 ÷
    // 30000 = 1.001 seconds, and 14 frames at 7 a second last 2.
    const double seconds = static_cast<double>(c.frames) *
                           static_cast<double>(c.rate.denominator()) /
                           static_cast<double>(c.rate.numerator());
    EXPECT_DOUBLE_EQ(result->durationSeconds, seconds);
    const Json video = fixtures::streamOfType(fixtures::probeMovie(file), "video");
    EXPECT_EQ(video.value("time_base", ""), c.timeBase);
    EXPECT_NEAR(fixtures::numberIn(video, "duration"), seconds, 1e-6);
    const auto packets = fixtures::videoPackets(file);
    // Asserted so that a lost or doubled packet shows up as a wrong count rather than as a run of
    // wrong times. After it, packet 29 at 30000/1001 has to start at tick 29 × 1001 = 29,029.
    ASSERT_EQ(packets.size(), static_cast<std::size_t>(c.frames));
    for (std::size_t i = 0; i < packets.size(); ++i)
      EXPECT_EQ(packets[i].pts, static_cast<std::int64_t>(i) * c.ticks) << "frame " << i;
  }
}

TEST_F(VideoExporterTest, KeyFramesOfBitRateCodecsAreAtMostTwoSecondsApart) {
  for (const VideoCodec codec : {VideoCodec::h264, VideoCodec::hevc}) {
    SCOPED_TRACE(title(codec));
    const fs::path file = out() / "keys.mp4";
    // Five seconds of one still picture: nothing but the interval asks for key frames.
    ASSERT_TRUE(run(movieProject({150}), movieSettings(ExportContainer::mp4, codec), file));
    const auto packets = fixtures::videoPackets(file);
    ASSERT_EQ(packets.size(), 150u);
    // Stands for "no key frame yet", so the first one found has no distance to be measured. That
    // it is frame 0 is checked after the loop.
    std::int64_t lastKey = -1;
    int keys = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
      if (!packets[i].key) continue;
      ++keys;
      if (lastKey >= 0) {
        EXPECT_LE(static_cast<std::int64_t>(i) - lastKey, 60) << "frame " << i;
      }
      lastKey = static_cast<std::int64_t>(i);
    }
    EXPECT_EQ(packets.front().key, true);
    // Two seconds at 30 a second are 60 frames. Keys at 0, 60 and 120 are the fewest that cover
    // 150 frames; with just two, the stretch after the second would be at least 90 long.
    EXPECT_GE(keys, 3);
    // The loop measures distances between key frames, so the stretch from the last one to the end
    // of the movie needs a check of its own.
    EXPECT_LE(150 - lastKey, 60);
  }
}

// A frame that looks like the one before it is reused rather than rendered again, yet it still has
// to reach the file as a frame. The test compares the number of renders with the number of packets
// for that reason.
TEST_F(VideoExporterTest, StillFramesAreRenderedOnceAndMovingOnesEveryTime) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> clips;
    bool moving;
    std::int64_t fadeIn;
    int renders;
  };
  // The fade makes frames 0 to 9 differ from one another, and frames 10 to 29 look alike, so 10 +
  // 1 = 11 renders. Three still clips need one render each, and a clip in motion needs one for
  // each of its 30 frames.
  const Case cases[] = {
      {"one still clip", {90}, false, 0, 1},
      {"three still clips", {30, 30, 30}, false, 0, 3},
      {"a moving clip", {30}, true, 0, 30},
      {"a fade-in over a still clip", {30}, false, 10, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new log for each case, as the counts and the list of advanced frames would otherwise carry
    // on from the case before.
    log_ = std::make_shared<SourceLog>();
    Project project = movieProject(c.clips);
    project.sequence.fadeInFrames = c.fadeIn;
    if (c.moving) {
      project.clips.modify(0, [](Clip& clip) {
        clip.motion.preset = MotionPreset::zoomIn;
        clip.motion.amount = 0.5;
      });
    }
    const fs::path file = out() / "still.mp4";
    const auto result = run(project, movieSettings(ExportContainer::mp4, VideoCodec::h264), file);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(log_->renders.load(), c.renders);
    const std::int64_t total = project.totalFrames();
    EXPECT_EQ(
        fixtures::streamOfType(fixtures::probeMovie(file), "video").value("nb_read_packets", ""),
        std::to_string(total));
    // The prefetch hook saw every frame in order, and was stopped at the end.
    std::vector<std::int64_t> expected(static_cast<std::size_t>(total));
    // The numbers run from 0 to total − 1: `advance` has to be called for reused frames too, not
    // just for those that are rendered.
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(log_->advanced, expected);
    EXPECT_TRUE(log_->prefetchCancelled.load());
  }
}

// Small frames come out at even sides, and at every quality: the lowest asks for a few hundred
// bits a second, under the encoder's whole kilobit.
TEST_F(VideoExporterTest, ScaledOutputHasEvenSides) {
  for (const ExportQuality& quality : {ExportQuality::high(), ExportQuality::low()}) {
    SCOPED_TRACE(rawValue(quality.kind()));
    ExportSettings settings = movieSettings(ExportContainer::mp4, VideoCodec::h264);
    settings.quality = quality;
    settings.scale = 0.3;  // 64 × 36 → 19.2 × 10.8 → 20 × 10
    const fs::path file = out() / "small.mp4";
    const auto result = run(movieProject({10}), settings, file);
    ASSERT_TRUE(result.has_value()) << describe(result);
    // Each side goes to the nearest even number: 19.2 lies closer to 20 than to 18, and 10.8
    // closer to 10 than to 12.
    EXPECT_EQ(result->size, (PixelSize{20, 10}));
    const Json video = fixtures::streamOfType(fixtures::probeMovie(file), "video");
    EXPECT_EQ(video.value("width", 0), 20);
    EXPECT_EQ(video.value("height", 0), 10);
  }
}

TEST_F(VideoExporterTest, ProgressIsReportedOnTheExportThreadEndingWithTheWholeCount) {
  std::vector<ExportProgress> reports;
  // The callback compares its own thread with this one and merely sets a flag, which is checked
  // once the export has returned.
  const auto caller = std::this_thread::get_id();
  bool otherThread = false;
  const auto result = run(movieProject({40}), movieSettings(ExportContainer::mp4, VideoCodec::h264),
                          out() / "progress.mp4", [&](const ExportProgress& p) {
                            if (std::this_thread::get_id() != caller) otherThread = true;
                            reports.push_back(p);
                          });
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(otherThread);
  ASSERT_GE(reports.size(), 2u);
  // The first frame always reports, but counts only once encoded: the encoder looks ahead,
  // so nothing of it is done yet.
  EXPECT_EQ(reports.front().framesCompleted, 0);
  // Equal neighbours are allowed: a report can fall due while the encoder still holds back the
  // frames it was given.
  for (std::size_t i = 1; i < reports.size(); ++i)
    EXPECT_GE(reports[i].framesCompleted, reports[i - 1].framesCompleted);
  // The last report and the result have to carry the same elapsed time, so the exporter must take
  // that time once and use it for both.
  EXPECT_EQ(reports.back(), (ExportProgress{40, 40, result->elapsedSeconds}));
  // Rendering ran beside the encoder, not on the caller's thread.
  std::lock_guard lock(log_->mutex);
  EXPECT_NE(log_->renderThread, caller);
}

// Each case trips one check and passes those before it, so the error tells which check spoke. The
// rest of the loop shows that nothing had been started by then: no staging folder, no activity and
// no render.
TEST_F(VideoExporterTest, ChecksBeforeAnyFolderIsMade) {
  struct Case {
    const char* name;
    Project project;
    ExportSettings settings;
    fs::path destination;
    ExportError expected;
  };
  const ExportSettings h264 = movieSettings(ExportContainer::mp4, VideoCodec::h264);
  const Case cases[] = {
      {"no clips", movieProject({}), h264, out() / "a.mp4", ExportError::emptyTimeline()},
      {"a missing folder", movieProject({10}), h264, out() / "missing" / "a.mp4",
       ExportError::cannotCreateOutput("The folder \u201Cmissing\u201D doesn't exist.")},
      {"a file as the folder", movieProject({10}), h264, out() / "file.txt" / "a.mp4",
       ExportError::cannotCreateOutput("The folder \u201Cfile.txt\u201D doesn't exist.")},
      {"ProRes in MPEG-4", movieProject({10}),
       movieSettings(ExportContainer::mp4, VideoCodec::proRes422), out() / "a.mp4",
       ExportError::unsupportedCodecForContainer(VideoCodec::proRes422, ExportContainer::mp4)},
  };
  // Has to exist before the loop: the third case needs a parent path that is there but isn't a
  // folder. Without the file the case would repeat the one with the missing folder.
  std::ofstream(out() / "file.txt") << "not a folder";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = run(c.project, c.settings, c.destination);
    ASSERT_TRUE(exportErrorIn(result).has_value()) << describe(result);
    EXPECT_EQ(*exportErrorIn(result), c.expected);
    EXPECT_FALSE(fs::exists(c.destination));
    EXPECT_EQ(entriesIn(staging()), 0u);
    EXPECT_EQ(activity_->begun.load(), 0);
    EXPECT_EQ(log_->renders.load(), 0);
  }
}

// Each case lets the checks pass and breaks a later stage: making the staging folder, opening the
// encoder, drawing a frame or making the source. Whatever the stage, the cleanup has to come to
// the same end.
TEST_F(VideoExporterTest, FailuresAfterTheChecksLeaveNothingBehind) {
  // A file at the destination that every failure must leave as it is.
  const fs::path destination = out() / "keep.mp4";
  std::ofstream(destination) << "the earlier export";

  // `arrange` gets the settings, the setup and the log, and changes the one its failure depends
  // on. `expected` is a function and not a value, because the staging case checks just the kind of
  // error.
  struct Case {
    const char* name;
    std::function<void(ExportSettings&, VideoExporter::Setup&, SourceLog&)> arrange;
    std::function<bool(const ExportError&)> expected;
  };
  const Case cases[] = {
      {"a staging folder that can't be made",
       [](ExportSettings&, VideoExporter::Setup& setup, SourceLog&) {
         // The proc file system lets nobody create a folder, not even the superuser, so this fails
         // whoever runs the tests.
         setup.temporaryDirectory = "/proc/quorvale-staging";
       },
       [](const ExportError& e) { return e.is<ExportError::CannotCreateOutput>(); }},
      {"a bit rate no encoder takes",
       [](ExportSettings& settings, VideoExporter::Setup&, SourceLog&) {
         settings.quality = ExportQuality::custom(1e9);
       },
       [](const ExportError& e) {
         return e == ExportError::writerFailed("The encoder rejected H.264 at 64\u00D736.");
       }},
      {"a frame the source can't draw",
       [](ExportSettings&, VideoExporter::Setup&, SourceLog& log) { log.emptyFrame = 10; },
       [](const ExportError& e) {
         return e == ExportError::writerFailed("Couldn't render frame 10.");
       }},
      {"no memory for a frame",
       [](ExportSettings&, VideoExporter::Setup&, SourceLog& log) {
         log.beforeRender = [](std::int64_t frame) {
           if (frame == 10) throw std::bad_alloc();
         };
       },
       [](const ExportError& e) { return e == ExportError::writerFailed("Out of memory."); }},
      {"no thread to be had for the frames",
       [](ExportSettings&, VideoExporter::Setup& setup, SourceLog&) {
         setup.frames = [](const Project&, PixelSize) -> std::unique_ptr<FrameSource> {
           // Thrown while the source is being made, before any frame. An exception that left the
           // exporter here would end the test, so it has to come back as a failure like the
           // others.
           throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
         };
       },
       [](const ExportError& e) {
         // The system's own description, in the user's language.
         const std::string reason =
             std::make_error_code(std::errc::resource_unavailable_try_again).message();
         // The expected text is asked from the same error code, so it matches in whatever language
         // the system gives it.
         return e == ExportError::writerFailed(reason + ".");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_ = std::make_shared<SourceLog>();
    ExportSettings settings = movieSettings(ExportContainer::mp4, VideoCodec::h264);
    VideoExporter::Setup setup;
    setup.frames = [log = log_](const Project&, PixelSize) {
      return std::make_unique<SolidSource>(log);
    };
    setup.temporaryDirectory = staging();
    setup.activity = activity_;
    // Runs after the ordinary setup is complete, so a case can override parts of it. The log is
    // shared with the source maker, so hooks planted now are in place when the export starts.
    c.arrange(settings, setup, *log_);
    // Still clips are rendered once each, so clips of five frames call for renders at 0, 5, 10 and
    // 15. Frame 10, where two of the cases fail, has to be the start of a clip; at frame 11, for
    // instance, their hooks would never be reached.
    const auto result =
        VideoExporter(setup).exportProject(movieProject({5, 5, 5, 5}), settings, destination);
    ASSERT_TRUE(exportErrorIn(result).has_value()) << describe(result);
    EXPECT_TRUE(c.expected(*exportErrorIn(result))) << describe(result);
    EXPECT_TRUE(contentOf(destination) == "the earlier export") << "the earlier file was touched";
    expectNothingLeft();
  }
}

// The folder exists, so the early checks pass, and staging takes place in the test's own folder.
// The whole movie is therefore made before the move to the destination fails, and the staged file
// has to be discarded at that late point.
TEST_F(VideoExporterTest, AnUnwritableDestinationFailsAtTheCommit) {
  // Not even the superuser can create files here, so this holds whoever runs the tests.
  const fs::path destination = "/proc/unwritable-export.mp4";
  const auto result =
      run(movieProject({10}), movieSettings(ExportContainer::mp4, VideoCodec::h264), destination);
  ASSERT_TRUE(exportErrorIn(result).has_value()) << describe(result);
  EXPECT_TRUE(exportErrorIn(result)->is<ExportError::CannotCreateOutput>()) << describe(result);
  EXPECT_FALSE(fs::exists(destination));
  expectNothingLeft();
  // Tells a failure at the commit from one in the early checks, which would have left this count
  // at 0.
  EXPECT_EQ(activity_->begun.load(), 1);
}

// Limits the size of files to provoke a write error without filling a real disk. The limit holds
// for a whole process, so the export runs in a forked child and the test itself stays free of it.
TEST_F(VideoExporterTest, ADiskThatFillsUpEndsAsAWriterFailure) {
  const fs::path destination = out() / "full.mov";
  std::ofstream(destination) << "the earlier export";
  const Project project = movieProject({30, 30}, FrameRate(30, 1), {256, 144});
  const ExportSettings settings = movieSettings(ExportContainer::mov, VideoCodec::proRes4444);

  // The child process may write no file beyond 16 KiB; writes past that fail with EFBIG
  // instead of killing it.
  constexpr rlim_t limitBytes = 16 * 1024;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Sets the soft and the hard limit together. Both die with the child, so nothing has to be
    // restored.
    const rlimit limit{limitBytes, limitBytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto result = run(project, settings, destination);
    const std::optional<ExportError> error = exportErrorIn(result);
    // The child can't report through GoogleTest, whose results stay in its own memory. It puts the
    // verdict into its exit status instead, and leaves by `_exit`, so that neither destructors nor
    // exit handlers copied from the parent run twice and remove the scratch folder.
    const bool asExpected = error && error->is<ExportError::WriterFailed>() &&
                            error->errorDescription() == "The export failed: File too large.";
    ::_exit(asExpected ? 0 : 1);
  }
  int status = 0;
  // Waits before looking at the files, since the child works in the same folders. `WIFEXITED` then
  // rules out a child killed by a signal, whose exit status would mean nothing.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the export did not fail with \"File too large.\"";
  EXPECT_TRUE(contentOf(destination) == "the earlier export") << "the earlier file was touched";
  // Checks the folder alone and not `expectNothingLeft`: the child counted its activity in a copy
  // of the log that the parent never sees.
  EXPECT_EQ(entriesIn(staging()), 0u);

  // Without the limit the same export fits.
  ASSERT_TRUE(run(project, settings, destination).has_value());
  // Proves that the limit was what stopped the first try: the finished movie really is larger than
  // 16 KiB.
  EXPECT_GT(fs::file_size(destination), limitBytes);
}

// A soundtrack of noise, so the AAC encoder has something to spend its bits on.
fs::path writeNoise(const fs::path& file, double seconds) {
  // A fixed seed gives the same noise on each run, and so about the same bit rate.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  // Samples of the two channels alternate, hence the factor 2: five seconds take 5 × 48,000 × 2 =
  // 480,000 values.
  std::vector<float> samples(static_cast<std::size_t>(seconds * 48000) * 2);
  for (float& s : samples) s = noise(random);
  fixtures::writeWav(file, 48000, 2, samples);
  return file;
}

// Five seconds of sound meet three seconds of picture, so the sound has to be cut. The codec of
// the picture decides the kind of sound: AAC beside H.264 and HEVC, linear PCM beside ProRes.
TEST_F(VideoExporterTest, TheSoundtrackIsWrittenAsAACOrLinearPCMUpToTheEndOfThePicture) {
  struct Case {
    ExportContainer container;
    VideoCodec codec;
    const char* audioCodec;
  };
  const Case cases[] = {{ExportContainer::mp4, VideoCodec::h264, "aac"},
                        {ExportContainer::mov, VideoCodec::hevc, "aac"},
                        {ExportContainer::mov, VideoCodec::proRes422, "pcm_s16le"}};
  const fs::path song = writeNoise(scratch_ / "noise.wav", 5.0);
  Project project = movieProject({45, 45});  // three seconds
  Soundtrack soundtrack;
  soundtrack.path = song.string();
  // Without a fade the noise keeps its level up to the cut, so the bit rate isn't pulled down by a
  // quiet ending.
  soundtrack.fadeOutSeconds = 0;
  project.soundtrack = soundtrack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audioCodec);
    ExportSettings settings = movieSettings(c.container, c.codec);
    settings.includeAudio = true;
    const fs::path file = out() / (c.container == ExportContainer::mp4 ? "sound.mp4" : "sound.mov");
    const auto result = run(project, settings, file);
    ASSERT_TRUE(result.has_value()) << describe(result);
    EXPECT_TRUE(result->hasAudio);
    const Json probe = fixtures::probeMovie(file);
    const Json audio = fixtures::streamOfType(probe, "audio");
    ASSERT_TRUE(audio.is_object()) << probe.dump();
    EXPECT_EQ(audio.value("codec_name", ""), c.audioCodec);
    EXPECT_EQ(audio.value("sample_rate", ""), "48000");
    EXPECT_EQ(audio.value("channels", 0), 2);
    // AAC comes in packets of 1024 samples, about 0.021 seconds at 48,000 a second. The slack of
    // 0.03 leaves room for one of them.
    EXPECT_NEAR(fixtures::numberIn(audio, "duration"), 3.0, 0.03);
    const double bitRate = fixtures::numberIn(audio, "bit_rate");
    if (std::string(c.audioCodec) == "aac") {
      // An encoder only aims at its bit rate, so AAC gets a margin. The PCM rate below follows
      // exactly from its format: 48,000 × 2 × 16 = 1,536,000.
      EXPECT_NEAR(bitRate, 256'000, 30'000);
    } else {
      EXPECT_DOUBLE_EQ(bitRate, 48000.0 * 2 * 16);
    }
    EXPECT_NEAR(fixtures::numberIn(fixtures::streamOfType(probe, "video"), "duration"), 3.0, 1e-6);
  }
}

// A soundtrack that can't be read fails the export with its name, and one that is a pipe
// fails at once instead of waiting for a writer.
TEST_F(VideoExporterTest, ASoundtrackThatCantBeReadIsNamed) {
  const fs::path song = writeNoise(scratch_ / "noise.wav", 1.0);
  // Holds a complete and valid sound file, so the export can fail on it just because it is a pipe,
  // not because of what it would deliver.
  const fixtures::LateWrittenPipe pipe(scratch_ / "pipe.wav", contentOf(song));
  struct Case {
    fs::path soundtrack;
    std::string reason;
  };
  const Case cases[] = {
      {pipe.path(), "Couldn't open the audio file: Not a regular file."},
      {scratch_ / "notes.mp3", "The file is not in a format that can be read"},
  };
  // Written after the table that names it but before the loop. A file that isn't there would be
  // left out silently, as the test of silent movies shows, and the export would succeed.
  std::ofstream(scratch_ / "notes.mp3") << "just some text, no audio";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soundtrack);
    Project project = movieProject({30});
    project.soundtrack = Soundtrack{.path = c.soundtrack.string()};
    ExportSettings settings = movieSettings(ExportContainer::mp4, VideoCodec::h264);
    settings.includeAudio = true;
    const fs::path file = out() / "sound.mp4";
    const auto result = run(project, settings, file);
    const std::optional<ExportError> error = exportErrorIn(result);
    ASSERT_TRUE(error.has_value()) << describe(result);
    // The failure has to arrive as an export error that carries the file's name. A bare audio
    // error would already have stopped at the assertion before this one.
    ASSERT_TRUE(error->is<ExportError::UnreadableSoundtrack>()) << describe(result);
    const std::string message = error->errorDescription();
    // Compares the beginning only, as the text may go on after the reason.
    EXPECT_TRUE(message.starts_with("Couldn't read the soundtrack \u201C" +
                                    c.soundtrack.filename().string() + "\u201D: " + c.reason))
        << message;
    // The trouble lies with the soundtrack, so advice about the destination would send the user to
    // the wrong place.
    EXPECT_FALSE(std::string(error->recoverySuggestion()).contains("destination")) << message;
    EXPECT_FALSE(fs::exists(file));
    expectNothingLeft();
  }
}

// A small file system of the test's own, where the process may mount one (as root, or in a
// namespace that lets it); the reason when it can't.
class SmallFileSystem {
 public:
  SmallFileSystem(fs::path at, std::size_t bytes) : at_(std::move(at)) {
    fs::create_directories(at_);
    const std::string options = "size=" + std::to_string(bytes);
    // Needs the right to mount, which ordinary users and many containers lack. A refusal is kept
    // as text rather than thrown, so that the test can skip itself and say why.
    if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::string("a tmpfs can't be mounted here: ") + std::strerror(errno);
    }
  }
  // A copy would unmount the same folder a second time.
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem() {
    // A detached unmount works even while something still has a file open there. The folder has to
    // be free again before the fixture removes the scratch folder around it.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const fs::path& path() const { return at_; }

  // Writes a file until the file system has no byte left.
  void fill() const {
    const int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(1 << 16, 'x');
    // Large blocks fill the disk quickly. Once no more of them go in, single bytes take up
    // whatever space is left, so the next write by the export finds none at all.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
  }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string why_;
};

// A full disk says so, whether the export can't fit from the start (then nothing is
// rendered) or the disk fills while it is written; the earlier file at the destination stays.
TEST_F(VideoExporterTest, AFullDiskIsNamedAsSuch) {
  // 4 << 20 bytes are 4 MiB. Declared inside the test, the object is gone before the fixture's
  // scratch folder, in which it is mounted, gets removed.
  const SmallFileSystem disk(scratch_ / "disk", 4 << 20);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  struct Case {
    const char* name;
    Project project;
    ExportSettings settings;
    bool fillsWhileWriting;
  };
  const Case cases[] = {
      {"too big to fit", movieProject({300, 300}, FrameRate(30, 1), {1280, 720}),
       movieSettings(ExportContainer::mov, VideoCodec::proRes4444), false},
      {"fills up", movieProject({30, 30}, FrameRate(30, 1), {256, 144}),
       movieSettings(ExportContainer::mov, VideoCodec::proRes422), true},
  };
  const fs::path destination = disk.path() / "movie.mov";
  std::ofstream(destination) << "the earlier export";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t estimate =
        ExportEstimator::estimate(c.project, c.settings, {}).estimatedBytes;
    // Guards the premise of both cases: the first has to be estimated above 4 MiB, to be refused
    // from the start, and the second below it, to get as far as writing. If the estimates change,
    // this fails instead of the test quietly checking something else.
    ASSERT_EQ(estimate > (4 << 20), !c.fillsWhileWriting) << estimate;
    log_->renders = 0;
    // Holds references to `disk` and to the current case, although the log belongs to the fixture
    // and outlives both; it is cleared after the loop for that reason.
    log_->beforeRender = [&](std::int64_t frame) {
      // Still frames are rendered once per clip: the second clip's first frame is rendered.
      if (c.fillsWhileWriting && frame > 0) disk.fill();
    };
    VideoExporter::Setup setup;
    setup.frames = [log = log_](const Project&, PixelSize) {
      return std::make_unique<SolidSource>(log);
    };
    // Staging has to be on the small disk as well, or the movie would be written somewhere with
    // room to spare and fail at the commit at the earliest.
    setup.temporaryDirectory = disk.path();
    const auto result =
        VideoExporter(std::move(setup)).exportProject(c.project, c.settings, destination);
    const std::optional<ExportError> error = exportErrorIn(result);
    ASSERT_TRUE(error.has_value()) << describe(result);
    // The disk goes by the name of the folder it is mounted on. Both ways of running out of space
    // have to give this same error.
    EXPECT_EQ(*error, ExportError::diskFull("disk")) << describe(result);
    EXPECT_TRUE(error->errorDescription().starts_with("The disk is full"));
    EXPECT_FALSE(std::string(error->recoverySuggestion()).contains("HEVC"));
    // Tells the two ways apart: an export refused from the start renders nothing, while the other
    // has drawn at least the frame that set off the filling.
    EXPECT_EQ(log_->renders.load() > 0, c.fillsWhileWriting);
    EXPECT_EQ(contentOf(destination), "the earlier export");
    // Gives the space back. The case that is refused from the start never makes this file, and
    // `fs::remove` then returns false without throwing.
    fs::remove(disk.path() / "filler");
  }
  log_->beforeRender = nullptr;
}

// Wraps the export's own source and takes the photo folder away when it reaches a frame.
class FolderRemovingSource : public FrameSource {
 public:
  FolderRemovingSource(std::unique_ptr<FrameSource> inner, fs::path folder, std::int64_t at)
      : inner_(std::move(inner)), folder_(std::move(folder)), at_(at) {}
  PixelImage render(const FrameRecipe& recipe, PixelSize size, std::stop_token stop) override {
    // The folder goes before the wrapped source is asked, so the render of this very frame is the
    // first that can miss its photo. With `at_` at −1 no frame matches and the folder stays.
    if (recipe.frame == at_) {
      std::error_code ignored;
      fs::remove_all(folder_, ignored);
    }
    return inner_->render(recipe, size, stop);
  }
  void advance(std::int64_t frame) override { inner_->advance(frame); }
  void cancelPrefetch() override { inner_->cancelPrefetch(); }
  // Answers for itself where the other methods pass the call on. With two renders at once, an
  // earlier photo might still be being read when frame 6 takes the folder away, and the test could
  // no longer say which photos are spared.
  std::size_t concurrentRenders() const override { return 1; }
  // Has to be passed on: the wrapped source is the one that knows which photos it lost, and
  // without this the export would finish with placeholders.
  std::vector<std::string> vanishedPhotos() const override { return inner_->vanishedPhotos(); }

 private:
  std::unique_ptr<FrameSource> inner_;
  fs::path folder_;
  std::int64_t at_;
};

// Photos that go away during an export fail it with their names and leave nothing at the
// destination; photos already missing when it starts are placeholders, as the sheet warned.
TEST_F(VideoExporterTest, PhotosThatVanishDuringTheExportFailItByName) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> removedAt;  // none: removed before the export
    bool fails;
  };
  // Clips of three frames start at 0, 3, 6 and so on, so frame 6 opens the third clip. By then
  // photo-0 and photo-1 have been drawn, and photo-2 is the first that can be missing.
  const Case cases[] = {{"removed during the export", 6, true},
                        {"missing from the start", std::nullopt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path photos = scratch_ / "Photos";
    fs::create_directories(photos);
    Project project = movieProject({});
    std::vector<MediaAsset> assets;
    std::vector<Clip> clips;
    for (int i = 0; i < 6; ++i) {
      const fs::path file = photos / ("photo-" + std::to_string(i) + ".jpg");
      fixtures::writeTestImage(file, 64, 36, ".jpg");
      assets.emplace_back(Uuid::random(), file.string(), std::nullopt, std::nullopt, 64, 36, 0,
                          std::nullopt, std::nullopt, Date::fromUnixSeconds(0), std::nullopt);
      Clip clip;
      // The clip finds its photo through this id. It is read here, while `assets` still holds the
      // entry, as the list is moved into the project after the loop.
      clip.assetID = assets.back().id;
      clip.durationFrames = 3;
      clips.push_back(clip);
    }
    project.assets.assign(std::move(assets));
    project.clips.assign(std::move(clips));
    if (!c.removedAt) fs::remove_all(photos);

    FileAccess registry{std::make_shared<SimulatedSandbox>(), scratch_ / "key"};
    // A cache that keeps nothing, so every frame reads its photo from the disk.
    const ExportRenderChain chain(registry, 1);
    VideoExporter::Setup setup;
    // The maker is copied out of the chain and each source it makes gets wrapped. A case without a
    // frame for the removal passes −1, which no frame of the timeline has.
    setup.frames = [own = chain.frameSources(), photos, at = c.removedAt.value_or(-1)](
                       const Project& p, PixelSize size) -> std::unique_ptr<FrameSource> {
      return std::make_unique<FolderRemovingSource>(own(p, size), photos, at);
    };
    setup.temporaryDirectory = staging();
    const fs::path destination = out() / "vanished.mp4";
    const auto result =
        VideoExporter(std::move(setup))
            .exportProject(project, movieSettings(ExportContainer::mp4, VideoCodec::h264),
                           destination);
    if (!c.fails) {
      // Photos that were gone beforehand don't stop the export: the source draws placeholders for
      // them and doesn't report them as vanished.
      EXPECT_TRUE(result.has_value()) << describe(result);
      fs::remove(destination);
      continue;
    }
    const std::optional<ExportError> error = exportErrorIn(result);
    ASSERT_TRUE(error.has_value()) << describe(result);
    ASSERT_TRUE(error->is<ExportError::PhotosBecameUnreadable>()) << describe(result);
    const auto& names = std::get<ExportError::PhotosBecameUnreadable>(error->value).fileNames;
    ASSERT_FALSE(names.empty());
    // Photos are rendered side by side, so which of the removed ones fails first is not fixed;
    // it is never one drawn before the folder went, and the message names it.
    EXPECT_NE(names.front(), "photo-0.jpg");
    EXPECT_NE(names.front(), "photo-1.jpg");
    EXPECT_TRUE(error->errorDescription().contains("\u201C" + names.front() + "\u201D"))
        << error->errorDescription();
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_EQ(entriesIn(staging()), 0u);
  }
}

// Four ways to end up without sound, none of them an error. The file must then have no audio
// stream at all, rather than a silent one.
TEST_F(VideoExporterTest, WithoutAnAudibleSoundtrackTheMovieHasNoAudioTrack) {
  const fs::path song = writeNoise(scratch_ / "noise.wav", 1.0);
  struct Case {
    const char* name;
    std::optional<Soundtrack> soundtrack;
    bool includeAudio;
  };
  Soundtrack audible;
  audible.path = song.string();
  Soundtrack muted = audible;
  muted.muted = true;
  Soundtrack missing = audible;
  // A path where nothing exists is left out quietly, unlike a file that is there but can't be read
  // as sound, which fails the export.
  missing.path = (scratch_ / "gone.wav").string();
  const Case cases[] = {{"no soundtrack", std::nullopt, true},
                        {"a muted soundtrack", muted, true},
                        {"a missing file", missing, true},
                        {"audio left out", audible, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project = movieProject({15});
    project.soundtrack = c.soundtrack;
    ExportSettings settings = movieSettings(ExportContainer::mp4, VideoCodec::h264);
    settings.includeAudio = c.includeAudio;
    const fs::path file = out() / "silent.mp4";
    const auto result = run(project, settings, file);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->hasAudio);
    EXPECT_EQ(fixtures::streamCount(fixtures::probeMovie(file), "audio"), 0);
  }
}

// Every clip moves, so every frame is rendered.
Project movingProject(std::vector<std::int64_t> clipFrames, const fs::path& soundtrackFile) {
  // The motion matters to the tests that cancel. Still clips of 20 frames would be rendered at 0,
  // 20, 40 and 60 only, and a stop planned for frame 79 would never be requested.
  Project project = movieProject(std::move(clipFrames));
  for (std::size_t i = 0; i < project.clips.size(); ++i) {
    project.clips.modify(i, [](Clip& clip) { clip.motion.preset = MotionPreset::panLeft; });
  }
  Soundtrack soundtrack;
  soundtrack.path = soundtrackFile.string();
  project.soundtrack = soundtrack;
  return project;
}

TEST_F(VideoExporterTest, CancellingAtAnyFrameEndsAsCancelledAndLeavesNothing) {
  const fs::path destination = out() / "keep.mov";
  std::ofstream(destination) << "the earlier export";
  // Eighty frames last 80 ÷ 30, about 2.67 seconds, so three seconds of noise cover the picture
  // and sound is being written up to the end.
  const Project project = movingProject({20, 20, 20, 20}, writeNoise(scratch_ / "noise.wav", 3.0));
  enum class Where { beforeStart, firstProgressReport, rendering };
  for (const VideoCodec codec : {VideoCodec::h264, VideoCodec::proRes422}) {
    ExportSettings settings = movieSettings(ExportContainer::mov, codec);
    settings.includeAudio = true;
    // Fixed seeds, a different one for each codec: the frames are picked at random but are the
    // same on every run, so a failure can be repeated.
    std::mt19937 random(codec == VideoCodec::h264 ? 11u : 12u);
    std::uniform_int_distribution<std::int64_t> frame(0, 79);
    // The number matters only to the points that stop while rendering; for these two it just
    // appears in the trace.
    std::vector<std::pair<Where, std::int64_t>> points{{Where::beforeStart, 0},
                                                       {Where::firstProgressReport, 1}};
    for (int i = 0; i < 4; ++i) points.emplace_back(Where::rendering, frame(random));
    points.emplace_back(Where::rendering, 79);  // the last frame
    for (const auto& [where, at] : points) {
      SCOPED_TRACE(testing::Message()
                   << title(codec) << ", way " << static_cast<int>(where) << ", frame " << at);
      log_ = std::make_shared<SourceLog>();
      std::stop_source stop;
      if (where == Where::beforeStart) stop.request_stop();
      if (where == Where::rendering) {
        // Uses "at or after", since two renders may run side by side and finish out of order.
        // Requesting a stop again changes nothing.
        log_->beforeRender = [&stop, at = at](std::int64_t f) {
          if (f >= at) stop.request_stop();
        };
      }
      const ExportProgressCallback progress = [&stop, where = where](const ExportProgress& p) {
        // Leaves out the closing report, in which all frames are complete: a stop requested there
        // would come too late to cancel anything.
        if (where == Where::firstProgressReport && p.framesCompleted < p.totalFrames)
          stop.request_stop();
      };
      const auto result = run(project, settings, destination, progress, stop.get_token());
      ASSERT_FALSE(result.has_value());
      EXPECT_TRUE(isCancellation(result.error())) << describe(result);
      EXPECT_TRUE(contentOf(destination) == "the earlier export") << "the earlier file was touched";
      expectNothingLeft();
      // Holds for a stop requested before the start as well, so even then the source is made and
      // told to give up its prefetching.
      EXPECT_TRUE(log_->prefetchCancelled.load());
    }
  }
}

// Stops from another thread at moments that have nothing to do with frames, so the request can
// also land while the encoder opens, while sound is written or while the file is finished. Both
// outcomes are valid; a mixture of them is not.
TEST_F(VideoExporterTest, CancellingAtARandomMomentEitherFinishesOrLeavesNothing) {
  const fs::path destination = out() / "keep.mp4";
  std::ofstream(destination) << "the earlier export";
  const Project project = movingProject({30, 30}, writeNoise(scratch_ / "noise.wav", 2.0));
  ExportSettings settings = movieSettings(ExportContainer::mp4, VideoCodec::h264);
  settings.includeAudio = true;

  // The seed fixes the eight delays, not what the export is doing when they run out, so the
  // outcome of a round can differ from run to run.
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> microseconds(0, 100'000);
  int cancelled = 0;
  for (int round = 0; round < 8; ++round) {
    const int delay = microseconds(random);
    SCOPED_TRACE(testing::Message() << "stop after " << delay << " microseconds");
    log_ = std::make_shared<SourceLog>();
    // A millisecond per frame keeps the frame loop open long enough to be hit most times.
    log_->beforeRender = [](std::int64_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::stop_source stop;
    // Declared after `stop`, which it refers to, so it would be joined before `stop` is destroyed
    // even if the export threw.
    std::jthread stopper([&stop, delay] {
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
      stop.request_stop();
    });
    const auto result = run(project, settings, destination, {}, stop.get_token());
    stopper.join();
    expectNothingLeft();
    if (result) {
      // Stopped after the last frame: the whole movie is there.
      const Json probe = fixtures::probeMovie(destination);
      EXPECT_EQ(fixtures::streamOfType(probe, "video").value("nb_read_packets", ""), "60");
      // Puts the old text back over the finished movie, because later rounds compare the
      // destination with it when they are cancelled.
      std::ofstream(destination) << "the earlier export";
    } else {
      ++cancelled;
      EXPECT_TRUE(isCancellation(result.error())) << describe(result);
      EXPECT_TRUE(contentOf(destination) == "the earlier export") << "the earlier file was touched";
    }
  }
  // If each round had finished in time, the branch for cancellation would never have been tested.
  EXPECT_GT(cancelled, 0);
}

// An exporter given no sources draws movies and GIFs through a renderer chain of its own.
TEST_F(VideoExporterTest, WithoutSourcesItRendersThroughAChainOfItsOwn) {
  // Leaves `frames`, `gif` and `activity` unset, so the defaults from the constructor do the work
  // and the export runs without an activity to notify.
  VideoExporter::Setup setup;
  setup.temporaryDirectory = staging();
  const VideoExporter own(std::move(setup));
  ExportSettings gif;
  gif.container = ExportContainer::gif;
  for (const auto& [settings, name] :
       {std::pair{movieSettings(ExportContainer::mp4, VideoCodec::h264), "a.mp4"},
        std::pair{gif, "a.gif"}}) {
    SCOPED_TRACE(name);
    const auto result = own.exportProject(movieProject({4, 6}), settings, out() / name);
    ASSERT_TRUE(result.has_value()) << describe(result);
    // The same ten timeline frames give ten movie frames but five GIF frames: a third of a second
    // at 15 a second instead of 30.
    EXPECT_EQ(result->frameCount, settings.container == ExportContainer::gif ? 5 : 10);
    EXPECT_GT(result->fileSize, 0);
  }
  EXPECT_EQ(entriesIn(staging()), 0u);
}

TEST_F(VideoExporterTest, AnimatedGIFsGoToTheGIFExporter) {
  ExportSettings settings;
  settings.container = ExportContainer::gif;
  const fs::path destination = out() / "loop.gif";
  std::optional<std::filesystem::path> staged;
  // An invented result with values that no real export of this project would give, so the
  // comparison below shows that it comes back untouched, size in bytes included, although no file
  // was written.
  const ExportResult made{destination, {64, 36}, 5, 0.5, 100, false, 0.1};
  // Takes the place of the GIF exporter and checks what it is handed: the settings and the
  // destination unchanged, and the staging parent from the setup, which is kept for the check
  // after the call.
  auto gifExporter = exporter([&](const Project&, const ExportSettings& s, const fs::path& to,
                                  const std::optional<fs::path>& temporary,
                                  const ExportProgressCallback&, std::stop_token) -> ExportOutcome {
    EXPECT_EQ(s, settings);
    EXPECT_EQ(to, destination);
    staged = temporary;
    return made;
  });
  const auto result = gifExporter.exportProject(movieProject({10}), settings, destination);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, made);
  EXPECT_EQ(staged, staging());
  EXPECT_EQ(activity_->begun.load(), 0);  // the GIF exporter's own business

  // The timeline and folder checks come first.
  const auto empty = gifExporter.exportProject(movieProject({}), settings, destination);
  // An empty timeline is refused before the export branches, so the function for GIFs isn't called
  // here.
  ASSERT_TRUE(exportErrorIn(empty).has_value()) << describe(empty);
  EXPECT_EQ(*exportErrorIn(empty), ExportError::emptyTimeline());
}

}  // namespace video_exporter_test
}  // namespace quorvale
