// Before any Qt header: GLib (under libvips) names a member "signals", which Qt defines away.
#include "core/export/export_test_support.hpp"
// clang-format off
#include "app/exporting/export_session.hpp"
// clang-format on

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/platform/qt_test_support.hpp"
#include "app/work/progress_relay.hpp"
#include "app/work/seeded_random.hpp"
#include "core/export/export_estimator.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/files/test_folder_support.hpp"

namespace quorvale::app {
namespace export_session_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// An exporter that paints synthetic frames, `frameDelay` each, instead of decoding photos.
std::shared_ptr<const VideoExporter> syntheticExporter(std::chrono::milliseconds frameDelay = 0ms) {
  // Just the frame source is replaced here. The rest of the setup keeps its defaults, so encoding
  // and writing the file happen for real and a test can probe the result with ffprobe.
  VideoExporter::Setup setup;
  setup.frames = fixtures::syntheticFrames(
      std::make_shared<fixtures::SourceLog>(),
      [frameDelay](const FrameRecipe& recipe, PixelSize size, std::stop_token) {
        // The stop token is unnamed and unused, so a stop request does not cut this sleep short: a
        // picture already begun takes its full delay.
        std::this_thread::sleep_for(frameDelay);
        return fixtures::solidPicture(size, fixtures::colourOfFrame(recipe.frame));
      });
  return std::make_shared<const VideoExporter>(std::move(setup));
}

ExportSettings mp4() {
  ExportSettings settings;
  settings.container = ExportContainer::mp4;
  settings.codec = VideoCodec::h264;
  return settings;
}

// Gives each test a folder of its own and a running Qt application, which a session needs because
// a run's end is posted to the application object as a queued call.
class ExportSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fixtures::freshTestFolder(
        "export-session-test", ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    // Has to come before the removal. A test that fails an assertion mid-run destroys its session
    // and leaves the worker cleaning up in this folder, and joining it first keeps the two from
    // colliding.
    ExportSession::waitForLingeringRuns();
    fs::remove_all(folder_);
  }

  // Everything in the test's folder, so leftovers of staging show.
  std::vector<std::string> folderContents() const {
    // Directory order is unspecified and subfolders are not entered, so compare the result with at
    // most one name, or sort it first.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Built before SetUp and destroyed after TearDown, so it is still there when the last worker
  // posts its result.
  qt_test::TestApplication application_;
  fs::path folder_;
};

TEST_F(ExportSessionTest, ARunGoesFromIdleThroughExportingToFinished) {
  ExportSession session(syntheticExporter());
  QSignalSpy phases(&session, &ExportSession::phaseChanged);
  QSignalSpy busy(&session, &ExportSession::busyChanged);
  std::vector<ExportResult> finished;
  int failures = 0;
  session.onFinished = [&](const ExportResult& result) { finished.push_back(result); };
  session.onFailed = [&](const QString&) { ++failures; };

  // Three clips of 10 frames make the 30 that the first progress, the result and the probe below
  // must all agree on.
  const Project project = fixtures::projectWithClips({10, 10, 10}, {320, 180});
  const fs::path out = folder_ / "out.mp4";
  session.start(project, mp4(), out);
  // These checks cannot race with the worker. start() sets phase, progress, destination and
  // settings before it returns, and the run's end waits in the event queue until events are
  // processed.
  EXPECT_TRUE(std::holds_alternative<ExportSession::Exporting>(session.phase()));
  EXPECT_TRUE(session.isBusy());
  EXPECT_EQ(session.progress(), (ExportProgress{0, 30, 0.0}));
  EXPECT_EQ(session.destination(), out);
  EXPECT_EQ(session.settings(), mp4());

  // A second start while busy changes nothing.
  session.start(fixtures::projectWithClips({5}), mp4(), folder_ / "other.mp4");
  EXPECT_EQ(session.destination(), out);

  // end() sets the phase and calls onFinished within one queued call, so once the session is no
  // longer busy the callback's count is final too.
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return !session.isBusy(); }));
  const auto* done = std::get_if<ExportSession::Finished>(&session.phase());
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->result.url, out);
  EXPECT_EQ(done->result.frameCount, 30);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(phases.count(), 2);  // exporting, finished
  // busyChanged fires just when the answer flips: once on entering Exporting, once on leaving it
  // for Finished.
  EXPECT_EQ(busy.count(), 2);
  // Reads the file independently of what the exporter reported. The expected line is codec, width,
  // height and the number of video packets, here one for each of the 30 frames.
  EXPECT_EQ(
      fixtures::commandOutput("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                              "stream=codec_name,width,height,nb_read_packets -of csv=p=0 '" +
                              out.string() + "'"),
      "h264,320,180,30\n");
  // An exact match shows both that no staging file stayed behind and that the ignored second start
  // wrote no other.mp4.
  EXPECT_EQ(folderContents(), std::vector<std::string>{"out.mp4"});

  // Resetting clears the finished page; a reset while idle is silent.
  session.reset();
  EXPECT_TRUE(std::holds_alternative<ExportSession::Idle>(session.phase()));
  EXPECT_FALSE(session.progress().has_value());
  // The phase is already Idle here, so setPhase() finds it equal and returns before it emits.
  const auto before = phases.count();
  session.reset();
  EXPECT_EQ(phases.count(), before);
}

// A GIF holds fewer frames than the timeline when its rate is lower: the estimate, every
// progress report from the first on, and the file count the same frames.
TEST_F(ExportSessionTest, AGIFsEstimateProgressAndFileCountTheSameFrames) {
  // The 180 timeline frames last 7.5, 6 and 7.2 seconds at these rates. The first two limits lie
  // below the timeline's rate and the third above it, so both sides of the limit are covered.
  const struct {
    FrameRate rate;
    double maxFrameRate;
  } cases[] = {{FrameRate(24, 1), 15}, {FrameRate(30, 1), 10}, {FrameRate(25, 1), 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate.fps() << " fps, at most " << c.maxFrameRate);
    ExportSession session(syntheticExporter());
    std::vector<std::int64_t> totals;
    // The first total comes from within start(), the later ones through the relay. reset() also
    // emits this signal, with no progress left to read, hence the check.
    QObject::connect(&session, &ExportSession::progressChanged, [&] {
      if (session.progress()) totals.push_back(session.progress()->totalFrames);
    });
    const Project project = fixtures::projectWithClips({60, 60, 60}, {64, 36}, c.rate);
    ExportSettings settings;
    settings.container = ExportContainer::gif;
    settings.gif.maxFrameRate = c.maxFrameRate;
    const std::int64_t estimated = ExportEstimator::estimate(project, settings, {}).frameCount;
    const fs::path out = folder_ / "out.gif";
    session.start(project, settings, out);
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return !session.isBusy(); }));
    const auto* done = std::get_if<ExportSession::Finished>(&session.phase());
    ASSERT_NE(done, nullptr);
    // Without this the next comparison would pass on an empty list, since it is built to the same
    // length.
    ASSERT_FALSE(totals.empty());
    EXPECT_EQ(totals, std::vector<std::int64_t>(totals.size(), estimated));
    EXPECT_EQ(done->result.frameCount, estimated);
    EXPECT_EQ(fixtures::commandOutput("ffprobe -v error -count_frames -show_entries "
                                      "stream=nb_read_frames -of csv=p=0 '" +
                                      out.string() + "'"),
              std::to_string(estimated) + "\n");
    session.reset();
    // The next case writes to the same path, so removing the file makes sure the probe there reads
    // that case's own export.
    fs::remove(out);
  }
}

TEST_F(ExportSessionTest, CancellingLeavesNothingAndPostsNoFailure) {
  ExportSession session(syntheticExporter(20ms));
  int finished = 0;
  int failures = 0;
  session.onFinished = [&](const ExportResult&) { ++finished; };
  session.onFailed = [&](const QString&) { ++failures; };
  session.cancel();  // idle: nothing
  EXPECT_TRUE(std::holds_alternative<ExportSession::Idle>(session.phase()));

  const fs::path out = folder_ / "out.mp4";
  // A still's frames after its first are repeats that cost no rendering, so the run is long
  // enough in frames that it is still in flight when the test cancels it on a quiet machine.
  session.start(fixtures::projectWithClips({3000}, {320, 180}), mp4(), out);
  // Waits until frames have really been completed, so the cancel hits a run at work and not one
  // still starting.
  ASSERT_TRUE(qt_test::processEventsUntil(
      [&] { return session.progress() && session.progress()->framesCompleted > 2; }));
  // No events are processed between this copy and the cancel, so it is the last progress applied.
  // Reports still queued then find the phase is no longer Exporting and are dropped.
  const auto progressAtCancel = session.progress();
  session.cancel();
  EXPECT_TRUE(std::holds_alternative<ExportSession::Cancelling>(session.phase()));
  EXPECT_TRUE(session.isBusy());
  session.reset();  // busy: nothing
  EXPECT_TRUE(std::holds_alternative<ExportSession::Cancelling>(session.phase()));

  bool waited = false;
  // A run is in flight, so the callback waits for runEnded. end() emits that last, after the note
  // and the phase are set, which lets both be checked as soon as it fires.
  session.waitForCompletion([&] { waited = true; });
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return waited; }));
  EXPECT_TRUE(std::holds_alternative<ExportSession::Idle>(session.phase()));
  EXPECT_TRUE(session.cancelledNote());
  EXPECT_EQ(session.progress(), progressAtCancel);  // nothing moved it while cancelling
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_FALSE(fs::exists(out));
  // end() joins the worker before the phase turns idle, so nothing can still be writing here and
  // an empty folder is final.
  EXPECT_TRUE(folderContents().empty());

  // Opening the sheet again clears the note.
  session.reset();
  EXPECT_FALSE(session.cancelledNote());
}

// Cancels at repeatable random moments of a long run, from before its first frame to well
// into it: each time cancelling at once, then idle with the note, and nothing left behind.
TEST_F(ExportSessionTest, CancellingAtAnyMomentEndsIdleWithNothingLeft) {
  // The fixed seed gives the same moments on each run of the test, so a failure can be repeated.
  SeededRandom random{21};
  std::vector<std::chrono::milliseconds> moments{0ms};
  // The remainder keeps the moments below 300 ms. The 0 ms already in the list adds the cancel
  // that follows directly on the start.
  for (int i = 0; i < 5; ++i) moments.emplace_back(random() % 300);
  for (const auto moment : moments) {
    SCOPED_TRACE(moment.count());
    ExportSession session(syntheticExporter(20ms));
    // One counter serves both callbacks, since a cancelled run may call neither.
    int notices = 0;
    session.onFinished = [&](const ExportResult&) { ++notices; };
    session.onFailed = [&](const QString&) { ++notices; };
    const fs::path out = folder_ / "out.mp4";
    session.start(fixtures::projectWithClips({3000}, {320, 180}), mp4(), out);
    qt_test::processEventsFor(moment);
    session.cancel();
    // Holds only while the run is still in flight: had it ended within the moment, cancel() would
    // do nothing. The 3000 frames are there to prevent that.
    EXPECT_TRUE(std::holds_alternative<ExportSession::Cancelling>(session.phase()));
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return !session.isBusy(); }));
    EXPECT_TRUE(std::holds_alternative<ExportSession::Idle>(session.phase()));
    EXPECT_TRUE(session.cancelledNote());
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(folderContents().empty());
  }
}

TEST_F(ExportSessionTest, FailuresEndWithTheirMessageAndSuggestion) {
  // A regular file where the destination's folder should be: nothing can be created there,
  // whoever runs the test.
  std::ofstream(folder_ / "not-a-folder") << "x";
  ExportSettings proresInMp4 = mp4();
  proresInMp4.codec = VideoCodec::proRes422;
  // An open project, which the usual Replace question in the save panel lets through.
  const fs::path project = folder_ / "Trip.quorvale";
  // The temporary stream closes at the end of this statement, so the content is on disk before an
  // export is tried.
  std::ofstream(project) << "{}";
  // Passed to all three cases, but only the last one's destination matches it, so the others fail
  // for their own reasons.
  const std::vector<KeptFile> openProjects{
      {ExportError::DestinationInUse::Use::openProject, project}};
  const struct {
    ExportSettings settings;
    fs::path destination;
    QString suggestion;
    bool keepsTheOldFile;
  } cases[] = {
      {proresInMp4, folder_ / "out.mp4",
       QStringLiteral("Choose QuickTime (.mov) as the format, or pick H.264 or HEVC."), false},
      {mp4(), folder_ / "not-a-folder" / "out.mp4",
       QStringLiteral("Choose a folder you can write to, and check that the disk has free space."),
       false},
      {mp4(), project, QStringLiteral("Choose another name or folder for the export."), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination.string());
    ExportSession session(syntheticExporter());
    std::vector<QString> failures;
    session.onFailed = [&](const QString& message) { failures.push_back(message); };
    // The open project is refused inside this call: end() runs directly, without a worker or an
    // Exporting phase. onFailed must therefore be set beforehand, and the wait below then finds
    // the session idle at once.
    session.start(fixtures::projectWithClips({5}, {64, 36}), c.settings, c.destination,
                  openProjects);
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return !session.isBusy(); }));
    const auto* failed = std::get_if<ExportSession::Failed>(&session.phase());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->suggestion, c.suggestion);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], failed->message);
    EXPECT_FALSE(failed->message.isEmpty());
    if (c.keepsTheOldFile) {
      // A file that is gone or unreadable becomes an empty string, which differs from the original
      // content and so fails the check.
      EXPECT_EQ(readWholeFile(c.destination).value_or(""), "{}");
    } else {
      // For the path below a regular file this reports false instead of throwing, as a parent that
      // is no folder counts as not found.
      EXPECT_FALSE(fs::exists(c.destination));
    }
  }
}

TEST_F(ExportSessionTest, ASessionGoneMidRunCancelsWithoutWaiting) {
  const fs::path out = folder_ / "out.mp4";
  {
    ExportSession session(syntheticExporter(20ms));
    session.start(fixtures::projectWithClips({3000}, {320, 180}), mp4(), out);
    // The progress can be read without a check because start() fills it before returning and
    // nothing clears it during a run.
    ASSERT_TRUE(
        qt_test::processEventsUntil([&] { return session.progress()->framesCompleted > 1; }));
    // Goes away here, with the run in flight (long enough that a loaded machine never ends it
    // first).
  }
  // The destructor asked the run to stop and handed it to the lingering list. This joins its
  // thread, so the checks below see the folder after the cleanup.
  ExportSession::waitForLingeringRuns();
  QCoreApplication::processEvents();  // the dropped result finds no session
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(folderContents().empty());
}

// An exporter that counts the pictures it paints.
std::shared_ptr<const VideoExporter> countingExporter(std::shared_ptr<std::atomic<int>> painted,
                                                      std::chrono::milliseconds frameDelay) {
  VideoExporter::Setup setup;
  setup.frames = fixtures::syntheticFrames(
      std::make_shared<fixtures::SourceLog>(),
      [painted, frameDelay](const FrameRecipe& recipe, PixelSize size, std::stop_token) {
        std::this_thread::sleep_for(frameDelay);
        // Counted on the exporter's side while the test reads it from its own thread, hence the
        // shared atomic.
        ++*painted;
        return fixtures::solidPicture(size, fixtures::colourOfFrame(recipe.frame));
      });
  return std::make_shared<const VideoExporter>(std::move(setup));
}

TEST_F(ExportSessionTest, AReplacedExporterServesTheNextRunNotTheOneInFlight) {
  auto first = std::make_shared<std::atomic<int>>(0);
  auto second = std::make_shared<std::atomic<int>>(0);
  auto firstExporter = countingExporter(first, 10ms);
  ExportSession session(firstExporter);
  EXPECT_EQ(session.exporter(), firstExporter);

  session.start(fixtures::projectWithClips({20}, {320, 180}), mp4(), folder_ / "one.mp4");
  auto secondExporter = countingExporter(second, 0ms);
  // The worker captured its own reference to the first exporter when it started, so this changes
  // what the next start() picks up and leaves the current run alone.
  session.setExporter(secondExporter);
  EXPECT_EQ(session.exporter(), secondExporter);
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return !session.isBusy(); }));
  EXPECT_TRUE(std::holds_alternative<ExportSession::Finished>(session.phase()));
  // The worker is joined by now, so the count is final. Its exact value is left open because
  // repeated frames of a still need no new picture.
  const int paintedByFirst = first->load();
  EXPECT_GT(paintedByFirst, 0);
  EXPECT_EQ(second->load(), 0);

  session.start(fixtures::projectWithClips({12}, {320, 180}), mp4(), folder_ / "two.mp4");
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return !session.isBusy(); }));
  EXPECT_TRUE(std::holds_alternative<ExportSession::Finished>(session.phase()));
  EXPECT_EQ(first->load(), paintedByFirst);
  EXPECT_GT(second->load(), 0);

  // None is no exporter at all: the session's own default takes its place.
  session.setExporter(nullptr);
  ASSERT_NE(session.exporter(), nullptr);
  EXPECT_NE(session.exporter(), secondExporter);
  // The default exporter sets no temporary directory, which is how it comes to stage beside the
  // destination.
  EXPECT_FALSE(session.exporter()->temporaryDirectory().has_value());
}

TEST(ProgressRelay, DeliversTheNewestOnceAndNothingAfterTheEnd) {
  qt_test::TestApplication application;
  std::vector<int> delivered;
  auto relay = ProgressRelay<int>::make([&](const int& value) { delivered.push_back(value); });
  std::thread worker([&] {
    for (int i = 1; i <= 1000; ++i) relay->report(i);
  });
  // Joining before any events are processed makes the outcome fixed: this thread delivers nothing
  // in between, so 1000 reports shrink to one pending delivery of the newest value, 1000.
  worker.join();
  EXPECT_TRUE(relay->isQueued());
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, std::vector<int>{1000});

  relay->report(1001);
  // 1001 is still waiting when the relay ends, and it must be dropped. A session relies on this so
  // that late progress does not arrive after the run's end.
  relay->finish();
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, std::vector<int>{1000});
}

}  // namespace export_session_test
}  // namespace quorvale::app
