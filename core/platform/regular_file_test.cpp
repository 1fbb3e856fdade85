/*
 * Checks that paths which are not regular files are refused at once, with a precise error, both by
 * the function that opens a file and by the one that only reports the problem. The same demand is
 * then made of the readers built for photos, sound and whole files. Pipes filled late make waiting
 * visible: a reader that waits gets valid content and succeeds where it should refuse.
 */
#include "core/platform/regular_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "core/platform/atomic_file.hpp"
#include "core/platform/audio_decoder.hpp"
#include "core/platform/audio_test_files.hpp"
#include "core/platform/image_header.hpp"
#include "core/platform/image_test_files.hpp"
#include "core/platform/photo_file.hpp"
#include "core/platform/pipe_test_support.hpp"
#include "core/platform/raw_image_header.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& file) {
  return fixtures::readFile(file);
}

TEST(RegularFile, OpensOnlyRegularFilesWithoutWaiting) {
  const fixtures::ScratchFolder folder;
  const fs::path photo = folder.write("photo.txt", "bytes");
  fs::create_directories(folder / "folder");
  // Declared after the folder, so its destructor, which opens the pipe once more by its path, runs
  // before the folder's.
  const fixtures::LateWrittenPipe pipe(folder / "pipe", "bytes");
  struct Case {
    fs::path path;
    std::error_code error;  // none: opens
  };
  const std::vector<Case> cases{
      {photo, {}},
      {pipe.path(), notARegularFile()},
      {"/dev/zero", notARegularFile()},
      {folder / "folder", std::make_error_code(std::errc::is_a_directory)},
      {folder / "missing", std::make_error_code(std::errc::no_such_file_or_directory)},
      {fs::path(), std::make_error_code(std::errc::no_such_file_or_directory)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto opened = openRegularFile(c.path);
    const auto problem = regularFileProblem(c.path);
    if (!c.error) {
      ASSERT_TRUE(opened.has_value());
      // The flag that lets an open return without waiting for a pipe's writer must not stay set on
      // the descriptor handed back.
      EXPECT_EQ(::fcntl(opened->get(), F_GETFL) & O_NONBLOCK, 0);
      EXPECT_FALSE(problem.has_value());
    } else {
      ASSERT_FALSE(opened.has_value());
      EXPECT_EQ(opened.error(), c.error);
      // An empty optional never equals an error code, so this also fails when no problem is
      // reported.
      EXPECT_EQ(problem, c.error);
    }
  }
  EXPECT_EQ(notARegularFile().message(), "Not a regular file");
}

// The file is a regular one, so its type alone gives no reason to refuse it; only the missing read
// permission can.
TEST(RegularFile, ProblemIncludesAFileThatCantBeRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file whatever its mode";
  const fixtures::ScratchFolder folder;
  const fs::path locked = folder.write("locked.wav", "x");
  fs::permissions(locked, fs::perms::none);
  EXPECT_EQ(regularFileProblem(locked), std::make_error_code(std::errc::permission_denied));
}

// Every reader of photos, soundtracks and the application's files, given a pipe that a
// writer fills late with a file the reader would take.
TEST(RegularFile, NoReaderWaitsOnAPipe) {
  ASSERT_TRUE(vipsIsReady());
  const fixtures::ScratchFolder folder;
  const fs::path jpeg = folder / "real.jpg";
  fixtures::writeTestImage(jpeg, 8, 8, ".jpg");
  const fs::path wav = folder / "real.wav";
  const std::vector<float> tone = fixtures::sine(8000, 1, 800, 440.0, 0.5);
  fixtures::writeWav(wav, 8000, 1, tone, fixtures::WavEncoding::pcm16);

  struct Case {
    std::string name;
    fs::path source;
    // True when the reader gives no result for the path. The source serves twice: read directly,
    // and as the bytes its pipe delivers.
    std::function<bool(const fs::path&)> refuses;
  };
  const std::vector<Case> cases{
      {"image header", jpeg, [](const fs::path& p) { return !readImageHeader(p).has_value(); }},
      {"raw header", jpeg, [](const fs::path& p) { return !readRawImageHeader(p).has_value(); }},
      {"photo bytes", jpeg, [](const fs::path& p) { return !readPhotoFile(p).has_value(); }},
      {"whole file", wav, [](const fs::path& p) { return !readWholeFile(p).has_value(); }},
      {"copy", wav,
       [&](const fs::path& p) { return !copyFileAtomically(p, folder / "copy.wav").has_value(); }},
      {"audio", wav,
       [](const fs::path& p) {
         const auto decoder = AudioDecoder::open(p, {});
         // The kind and the text are checked too, so a failure for another reason, such as content
         // that can't be decoded, does not count as refusing the pipe.
         return !decoder.has_value() && decoder.error().kind == AudioError::Kind::openFailed &&
                decoder.error().detail == "Not a regular file";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The real file is taken, so a refusal below is the pipe's alone.
    ASSERT_TRUE(c.name == "raw header" || !c.refuses(c.source));
    // The case's position in the vector gives each pipe its own name, pipe-0 to pipe-5, which
    // works only because the loop takes each case by reference. The pipe's destructor waits for
    // its writer, so each round lasts about two seconds even when the reader refuses at once.
    const fixtures::LateWrittenPipe pipe(folder / ("pipe-" + std::to_string(&c - cases.data())),
                                         bytesOf(c.source));
    EXPECT_TRUE(c.refuses(pipe.path()));
  }
}

}  // namespace
}  // namespace quorvale
