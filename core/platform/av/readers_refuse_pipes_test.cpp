// Every reader of photos and soundtracks opens its file through the regular-file check, so
// none of them waits on a pipe. The readers lie in the layers above the check, so their test
// stands beside the highest of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/av/audio_decoder.hpp"
#include "core/platform/av/audio_test_files.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/files/regular_file.hpp"
#include "core/platform/images/image_header.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/images/photo_file.hpp"
#include "core/platform/images/raw_image_header.hpp"
#include "core/platform/system/pipe_test_support.hpp"

namespace quorvale {
namespace readers_refuse_pipes_test {

namespace fs = std::filesystem;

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
         return !decoder.has_value() && decoder.error().kind == AudioError::Kind::openFailed &&
                decoder.error().detail == "Not a regular file";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The real file is taken, so a refusal below is the pipe's alone.
    ASSERT_TRUE(c.name == "raw header" || !c.refuses(c.source));
    const fixtures::LateWrittenPipe pipe(folder / ("pipe-" + std::to_string(&c - cases.data())),
                                         fixtures::readFile(c.source));
    EXPECT_TRUE(c.refuses(pipe.path()));
  }
}

}  // namespace readers_refuse_pipes_test
}  // namespace quorvale
