/*
 * Generates small movies with the ffmpeg tool and compares readMovieFacts with what ffprobe
 * reports about the same files. The expected audio count is also given by hand, so both readers
 * being wrong in the same way would still show.
 */
#include "devmodes/selfcheck/sandbox/movie_facts.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quorvale::devmodes::sandbox {
namespace {

namespace fs = std::filesystem;

// The command's exit status isn't looked at. If nothing is printed the result is empty, and
// std::stod or std::stoll then throws, which fails the test.
std::string output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

bool haveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(MovieFacts, AgreeWithTheSystemProbeWithAndWithoutSound) {
  if (!haveTool("ffmpeg") || !haveTool("ffprobe")) GTEST_SKIP() << "ffmpeg tools missing";
  const fs::path root = fs::temp_directory_path() / ("sandbox-movie-" + std::to_string(::getpid()));
  fs::create_directories(root);
  struct Case {
    const char* name;
    const char* inputs;
    std::int64_t audio;
  };
  // In "sound.mp4" the tone lasts 3 s and the picture 2 s, so the length has to come from the
  // longer track. Width and height are even because yuv420p halves both for its colour planes.
  const Case cases[] = {
      {"silent.mp4", "-f lavfi -i testsrc=size=64x36:rate=24:duration=2.5", 0},
      {"sound.mp4", "-f lavfi -i testsrc=size=64x36:rate=24:duration=2 -f lavfi -i sine=duration=3",
       1},
  };
  for (const Case& c : cases) {
    const fs::path movie = root / c.name;
    const std::string make = std::string("ffmpeg -loglevel error -y ") + c.inputs +
                             " -c:v libx264 -pix_fmt yuv420p " + movie.string();
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const double probed = std::stod(
        output("ffprobe -v error -show_entries format=duration -of csv=p=0 " + movie.string()));
    // ffprobe prints one line for each audio stream, so the line count is the stream count, and 0
    // for the silent movie.
    const std::int64_t audio = std::stoll(
        output("ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 " +
               movie.string() + " | wc -l"));
    const MovieFacts facts = readMovieFacts(movie);
    EXPECT_NEAR(facts.seconds, probed, 1e-3) << c.name;
    EXPECT_EQ(facts.audioTracks, audio) << c.name;
    EXPECT_EQ(facts.audioTracks, c.audio) << c.name;
  }
  // A missing file already fails to open.
  EXPECT_EQ(readMovieFacts(root / "absent.mp4"), MovieFacts{});
  fs::remove_all(root);
}

}  // namespace
}  // namespace quorvale::devmodes::sandbox
