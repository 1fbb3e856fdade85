/*
 * Exercises the sample picture generator on real files in a scratch folder and checks names,
 * sizes, capture dates and what is left on disk after a failure. Tests on the shared fixture point
 * the data folder at the scratch folder first, then let sampleFolder() work out where to write.
 * Results are judged from outside the generator: by reading metadata and raw bytes back, comparing
 * modification times, and running exiftool or flock where installed. The last tests run writers
 * beside a reader, beside each other and against another process, to check whole-file replacement
 * and the generation lock.
 */
#include "core/sample/sample_media_generator.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/media/metadata_reader.hpp"
#include "core/model/project_template.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/system/environment_override.hpp"
#include "core/sample/sample_generation_lock.hpp"

namespace quorvale {
namespace sample_media_generator_test {

namespace fs = std::filesystem;
using namespace SampleMediaGenerator;
using fixtures::EnvironmentOverride;

// The user's data folder points into a scratch folder, so no test writes into the real home.
class SampleMediaTest : public testing::Test {
 protected:
  // Declaration order matters: the scratch folder must exist before dataHome takes its path, and
  // the override must be active before sampleFolder() is called for `folder`. Destruction runs in
  // reverse, so the variable is given up before the scratch object goes.
  fixtures::ScratchFolder scratch;
  EnvironmentOverride dataHome{"XDG_DATA_HOME", scratch.path().c_str()};
  const fs::path folder = sampleFolder();
  static constexpr PixelSize small{48, 32};
};

// A complete JPEG: starts with the start-of-image marker, ends with the end-of-image marker.
bool isCompleteJPEG(const fs::path& file) {
  // A file that can't be read counts as incomplete, so a reader looping over pictures also notices
  // one that vanishes for a moment while it is being replaced.
  const auto bytes = readWholeFile(file);
  // This must come before any indexing: in an empty file n - 2 would wrap round to a huge index,
  // and in one of 2 or 3 bytes the two markers would share bytes.
  if (!bytes || bytes->size() < 4) return false;
  // Plain char may be signed, in which case the byte 0xFF would read as -1 and never equal 0xFF;
  // the cast makes the comparison work either way.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>((*bytes)[i]); };
  const std::size_t n = bytes->size();
  return byte(0) == 0xFF && byte(1) == 0xD8 && byte(n - 2) == 0xFF && byte(n - 1) == 0xD9;
}

// Directory iteration has no fixed order, so the names go into a set that can be compared with an
// expected one. Subfolders aren't entered, and a missing folder throws.
std::set<std::string> folderEntries(const fs::path& path) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.insert(entry.path().filename());
  return names;
}

// Times come back in the order of `files`. A missing file throws, which fails the calling test, so
// checking the times also checks that the pictures exist.
std::vector<fs::file_time_type> modificationTimes(const std::vector<fs::path>& files) {
  std::vector<fs::file_time_type> times;
  for (const auto& file : files) times.push_back(fs::last_write_time(file));
  return times;
}

// What a command prints, or nothing when it can't be run.
std::optional<std::string> output(const std::string& command) {
  // The deleter closes the pipe on every way out. The exit status is dropped, so a command that
  // starts but fails gives whatever it printed, possibly an empty text.
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  std::string text;
  std::array<char, 4096> buffer{};
  // fread gives 0 at the end of the output, which ends the loop. The buffer has no terminating
  // zero, so exactly n bytes are appended.
  while (const auto n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
    text.append(buffer.data(), n);
  return text;
}

// Asks the shell to look the command up and judges by the exit status alone. The name goes into
// the command line unquoted, so it has to be a plain word.
bool haveTool(const char* name) {
  return std::system(("command -v " + std::string(name) + " > /dev/null 2>&1").c_str()) == 0;
}

TEST(SampleFolder, LiesInTheUserDataFolder) {
  const fixtures::ScratchFolder scratch;
  {
    const EnvironmentOverride dataHome("XDG_DATA_HOME", scratch.path().c_str());
    EXPECT_EQ(sampleFolder(), scratch / "Quorvale" / "Sample");
  }
  {
    // Without a data folder variable the path is expected to be built from HOME. The overrides end
    // with their block, so this case doesn't disturb the one above.
    const EnvironmentOverride dataHome("XDG_DATA_HOME", nullptr);
    const EnvironmentOverride home("HOME", "/home/someone");
    EXPECT_EQ(sampleFolder(), fs::path("/home/someone/.local/share/Quorvale/Sample"));
  }
  EXPECT_FALSE(fs::exists(scratch / "Quorvale"));  // nothing is created
}

TEST(SampleFileNames, CountFromOneWithThreeDigits) {
  EXPECT_EQ(fileName(0), "Sunrise 001.jpg");
  EXPECT_EQ(fileName(47), "Sunrise 048.jpg");
  // Three digits are a minimum width, not a limit: index 999 gives the number 1000, written in
  // full.
  EXPECT_EQ(fileName(999), "Sunrise 1000.jpg");
}

TEST_F(SampleMediaTest, WritesEveryPictureWhateverTheConcurrency) {
  const Date first = sampleProjectFirstDate;
  // The values cover 0, which has to behave like 1, and 64, far more than the 5 pictures to share
  // out. Each round overwrites the files of the round before.
  for (const std::int64_t concurrency :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{3}, std::int64_t{64}}) {
    SCOPED_TRACE(concurrency);
    const auto files = writeImages(folder, 5, small, true, true, 0.8, first, concurrency);
    ASSERT_TRUE(files) << message(files.error());
    ASSERT_EQ(files->size(), 5U);
    for (std::size_t i = 0; i < files->size(); ++i) {
      EXPECT_EQ((*files)[i], folder / fileName(static_cast<std::int64_t>(i)));
      const auto metadata = MetadataReader::readProperties((*files)[i]);
      ASSERT_TRUE(metadata);
      EXPECT_EQ(metadata->pixelWidth, small.width);
      EXPECT_EQ(metadata->pixelHeight, small.height);
      // The date survives a trip through the EXIF text: picture 4 must read back as 4 × 900 = 3600
      // seconds, one hour, after the first.
      EXPECT_EQ(metadata->dateTaken,
                Date::fromUnixSeconds(first.unixSeconds() + 900.0 * static_cast<double>(i)));
    }
  }
}

TEST_F(SampleMediaTest, NoPicturesStillMakeTheFolder) {
  // `folder` itself doesn't exist yet, so this also shows that missing parents are created.
  const auto files = writeImages(folder / "deeper", 0, small, false, false, 0.9, Date{}, 4);
  ASSERT_TRUE(files);
  EXPECT_TRUE(files->empty());
  EXPECT_TRUE(fs::is_directory(folder / "deeper"));
}

TEST_F(SampleMediaTest, AFolderThatCantBeMadeFailsBeforeDrawing) {
  // A plain file used as a parent makes creating the folder fail whatever the user's permissions
  // are.
  const auto plainFile = scratch.write("plain", "not a folder");
  const auto below = plainFile / "Sample";
  const auto files = writeImages(below, 3, small, false, false, 0.9, Date{}, 2);
  ASSERT_FALSE(files);
  const auto* error = std::get_if<FolderError>(&files.error());
  // get_if gives null when the variant holds an ExportError, so the test must stop here before it
  // reads through the pointer.
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->folder, below);
  EXPECT_EQ(message(files.error()), fileErrorDescription(error->code, below));

  const auto project = makeSampleProject(below, 3, small);
  ASSERT_FALSE(project);
  EXPECT_TRUE(std::holds_alternative<FolderError>(project.error()));
}

TEST_F(SampleMediaTest, APictureThatCantBeWrittenStopsTheRest) {
  // A folder in the place of the second picture can't be replaced by a file.
  fs::create_directories(folder / fileName(1) / "occupied");
  // A concurrency of 1 fixes the outcome: picture 0 is finished before picture 1 fails. With more,
  // picture 2 could already be under way and the checks below would depend on timing.
  const auto files = writeImages(folder, 4, small, false, false, 0.9, Date{}, 1);
  ASSERT_FALSE(files);
  const auto* error = std::get_if<ExportError>(&files.error());
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->is<ExportError::CannotCreateOutput>());
  EXPECT_NE(message(files.error()).find(fileName(1)), std::string::npos);
  // What was written stays; one at a time, nothing after the failure started.
  EXPECT_TRUE(isCompleteJPEG(folder / fileName(0)));
  EXPECT_FALSE(fs::exists(folder / fileName(2)));
  EXPECT_FALSE(fs::exists(folder / fileName(3)));
}

TEST_F(SampleMediaTest, SampleProjectIsATimelapseOfThreeFrameClipsWithFades) {
  const auto project = makeSampleProject(folder, 6, {64, 36});
  ASSERT_TRUE(project) << message(project.error());

  Project expected = makeProject(ProjectTemplate::timelapse, 64, 36);
  EXPECT_EQ(project->sequence.frameRate, expected.sequence.frameRate);
  EXPECT_EQ(project->sequence.size(), (PixelSize{64, 36}));
  EXPECT_EQ(project->sequence.defaultClipFrames, 3);
  EXPECT_EQ(project->sequence.fadeInFrames, 6);
  EXPECT_EQ(project->sequence.fadeOutFrames, 6);
  EXPECT_EQ(project->exportSettings, expected.exportSettings);
  EXPECT_FALSE(project->soundtrack);
  EXPECT_EQ(project->grants.size(), 0U);

  ASSERT_EQ(project->assets.size(), 6U);
  ASSERT_EQ(project->clips.size(), 6U);
  for (std::size_t i = 0; i < 6; ++i) {
    const auto& asset = project->assets[i];
    EXPECT_EQ(asset.fileName, fileName(static_cast<std::int64_t>(i)));
    EXPECT_EQ(asset.pixelSize(), (PixelSize{64, 36}));
    EXPECT_EQ(asset.dateTaken,
              Date::fromUnixSeconds(1782018000.0 + 900.0 * static_cast<double>(i)));
    EXPECT_EQ(project->clips[i].assetID, asset.id);
    EXPECT_EQ(project->clips[i].durationFrames, 3);
  }
  // 6 clips × 3 frames = 18: the two 6-frame fades add nothing to the length.
  EXPECT_EQ(project->totalFrames(), 18);
}

TEST_F(SampleMediaTest, SecondSampleProjectWritesNothingUnlessAPictureIsMissing) {
  ASSERT_TRUE(makeSampleProject(folder, 4, small));
  std::vector<fs::path> files;
  for (std::int64_t i = 0; i < 4; ++i) files.push_back(folder / fileName(i));
  // Times a little in the past, so that a rewrite can't keep them by chance.
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& file : files) fs::last_write_time(file, past);

  const auto again = makeSampleProject(folder, 4, small);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->clips.size(), 4U);
  // Times still equal to `past` show that no picture was touched by the second run.
  EXPECT_EQ(modificationTimes(files), std::vector<fs::file_time_type>(4, past));

  // One missing picture brings back the whole set: all four times must be newer than `past`, not
  // just that of the file removed here.
  fs::remove(files[2]);
  ASSERT_TRUE(makeSampleProject(folder, 4, small));
  for (const auto& time : modificationTimes(files)) EXPECT_GT(time, past);
}

TEST_F(SampleMediaTest, NoPicturesMakeAnEmptyProjectAndNoFolder) {
  const auto project = makeSampleProject(folder, 0, small);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->assets.size(), 0U);
  EXPECT_EQ(project->clips.size(), 0U);
  // Unlike writeImages, which makes its folder even for a count of 0, the project run leaves the
  // disk alone when there is nothing to draw.
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SampleMediaTest, FullSequenceSpansTheDayInQuarterHours) {
  // Written in UTC, so the EXIF wall-clock texts are the UTC times.
  const EnvironmentOverride zone("TZ", "UTC");
  const auto project = makeSampleProject(folder, defaultCount, {32, 18});
  ASSERT_TRUE(project);
  EXPECT_EQ(project->assets.size(), 48U);
  EXPECT_EQ(project->clips.size(), 48U);
  // 48 clips × 3 frames = 144.
  EXPECT_EQ(project->totalFrames(), 144);

  if (!haveTool("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  // -s3 prints bare values and -q drops the headings between files, leaving one line per file in
  // argument order. The single quotes keep names with a space in one piece.
  const auto printed = output(
      "exiftool -q -s3 -DateTimeOriginal '" + (folder / "Sunrise 001.jpg").string() + "' '" +
      (folder / "Sunrise 002.jpg").string() + "' '" + (folder / "Sunrise 048.jpg").string() + "'");
  ASSERT_TRUE(printed);
  // The last picture has index 47: 47 × 15 minutes is 11 h 45 min, and 05:00 plus that is 16:45.
  EXPECT_EQ(*printed, "2026:06:21 05:00:00\n2026:06:21 05:15:00\n2026:06:21 16:45:00\n");
}

TEST_F(SampleMediaTest, ConcurrentRunsNeverShowAHalfWrittenPicture) {
  // A reader importing the folder while another run rewrites it sees whole files only.
  ASSERT_TRUE(writeImages(folder, 6, {160, 90}, true, true, 0.9, Date{}, 2));
  // The run above has put all six files in place before the reader starts, since a file not there
  // yet would be counted as torn.
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};
  // The thread only counts; the verdict is left to the main thread after the join, when the
  // counters no longer change.
  std::thread reader([&] {
    while (!done.load()) {
      for (std::int64_t i = 0; i < 6; ++i) {
        if (!isCompleteJPEG(folder / fileName(i))) ++torn;
        ++reads;
      }
    }
  });
  for (int round = 0; round < 3; ++round)
    ASSERT_TRUE(writeImages(folder, 6, {160, 90}, true, true, 0.9, Date{}, 3));
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0) << "of " << reads.load() << " reads";

  // Two sample-project runs at once both succeed and leave only whole pictures behind.
  fs::remove_all(folder);
  // Each run fills its own element, so the two threads share no result and need no lock. An
  // element still empty afterwards would mean its run never finished.
  std::array<std::optional<std::expected<Project, Failure>>, 2> results;
  {
    // jthread joins in its destructor, so the closing brace of this block waits for both runs and
    // the results can then be read.
    std::array<std::jthread, 2> runs{std::jthread([&] {
                                       results[0] = makeSampleProject(folder, 8, {96, 54});
                                     }),
                                     std::jthread([&] {
                                       results[1] = makeSampleProject(folder, 8, {96, 54});
                                     })};
  }
  for (const auto& result : results) {
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->clips.size(), 8U);
  }
  // The lock file stays in the folder after the runs, so it belongs to the expected entries;
  // comparing whole sets makes any other leftover fail the test.
  std::set<std::string> expectedEntries{SampleGenerationLock::fileName};
  for (std::int64_t i = 0; i < 8; ++i) {
    EXPECT_TRUE(isCompleteJPEG(folder / fileName(i))) << i;
    expectedEntries.insert(fileName(i));
  }
  EXPECT_EQ(folderEntries(folder), expectedEntries);  // no temporary left behind
}

TEST_F(SampleMediaTest, GenerationLockHoldsOffOtherProcesses) {
  if (!haveTool("flock")) GTEST_SKIP() << "flock is not installed";
  // The lock file lies inside the folder, so the folder has to exist before either side can open
  // it.
  fs::create_directories(folder);
  const auto lockFile = (folder / SampleGenerationLock::fileName).string();
  // With -n flock gives up at once instead of waiting. Exit status 0 means it got the lock, ran
  // `true` and let go again, so a successful try leaves nothing held.
  const auto tryLock = [&] {
    return std::system(("flock -n '" + lockFile + "' true").c_str()) == 0;
  };
  {
    // The lock lasts as long as this object; the end of the block releases it, which the second
    // try below depends on.
    const SampleGenerationLock lock(folder);
    EXPECT_FALSE(tryLock()) << "another process took the lock while it was held";
  }
  EXPECT_TRUE(tryLock());
}

}  // namespace sample_media_generator_test
}  // namespace quorvale
