/*
 * Tests the comparison by itself and then the line it prints. The first test applies one change at
 * a time to a copy of a small project and compares the names returned. The second gives a check
 * recorder the write end of a pipe, records one failing and one passing check, and reads the exact
 * text back.
 */
#include "devmodes/selfcheck/editing/leave_as_found.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

namespace quorvale::devmodes {
namespace {

// Holds two clips and a soundtrack at full volume, so the cases have something to edit, remove or
// clear.
Project twoClipsWithSoundtrack() {
  Project project;
  Clip first;
  first.durationFrames = 3;
  Clip second;
  second.durationFrames = 3;
  project.clips = CowList<Clip>({first, second});
  Soundtrack soundtrack;
  soundtrack.path = "/tone.caf";
  soundtrack.volume = 1.0;
  project.soundtrack = soundtrack;
  return project;
}

TEST(LeaveAsFound, NamesEachDifferingPartInTableOrder) {
  struct Case {
    const char* what;
    std::function<void(Project&)> change;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"nothing changed", [](Project&) {}, {}},
      {"only the grants and the schema version",
       [](Project& p) {
         // Both members now differ from the start, yet no name is expected.
         p.grants.push_back(AccessGrant{});
         p.schemaVersion = 7;
       },
       {}},
      {"a clip left changed",
       [](Project& p) { p.clips.modify(1, [](Clip& c) { c.durationFrames = 4; }); },
       {"clips"}},
      {"a removed soundtrack",
       [](Project& p) { p.soundtrack.reset(); },
       {"soundtrack nil vs Optional(1.0)"}},
      {"a changed volume",
       [](Project& p) { p.soundtrack->volume = 0.5; },
       {"soundtrack Optional(0.5) vs Optional(1.0)"}},
      {"export and clips, clips first",
       [](Project& p) {
         // The export settings change before the clips, but the names come out in the comparison's
         // order, not in the order of the edits.
         p.exportSettings.scale = 0.5;
         p.clips.push_back(Clip{});
       },
       {"clips", "export"}},
      {"every part",
       [](Project& p) {
         p.sequence.fadeInFrames = 6;
         p.assets.push_back(MediaAsset{});
         p.clips.clear();
         // Only the trim changes, so the expected text shows the volume 1.0 on both sides.
         p.soundtrack->trimInSeconds = 1;
         p.overlay.burnIn = BurnIn{};
         p.exportSettings.includeAudio = false;
       },
       {"sequence", "assets", "clips", "soundtrack Optional(1.0) vs Optional(1.0)", "overlay",
        "export"}},
  };
  const Project start = twoClipsWithSoundtrack();
  for (const Case& c : cases) {
    // Each case starts from a new copy, so no change carries over into the next.
    Project now = start;
    c.change(now);
    EXPECT_EQ(projectDifferences(now, start), c.expected) << c.what;
  }
}

TEST(LeaveAsFound, PrintsOneCheckWithTheDifferencesAsAList) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  {
    // The recorder lives in this inner scope, so it is gone before the write end is closed.
    selfcheck::SmokeChecks checks(pipeEnds[1]);
    const Project start = twoClipsWithSoundtrack();
    Project now = start;
    // Removed before the clips, though the printed list names the clips first.
    now.soundtrack.reset();
    now.clips.clear();
    checkLeavesAsFound(checks, "the audio checks", now, start);
    // Comparing a project with itself gives the passing line.
    checkLeavesAsFound(checks, "the tab checks", start, start);
    EXPECT_EQ(checks.failed(), 1);
    EXPECT_EQ(checks.passed(), 1);
  }
  ::close(pipeEnds[1]);
  std::string output;
  char buffer[512];
  // read returns 0 only after the write end has been closed; with it still open this loop would
  // wait forever.
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  ::close(pipeEnds[0]);
  EXPECT_EQ(output,
            "✗ the audio checks leaves the project as it found it (undo walked back exactly) — "
            "differs: [\"clips\", \"soundtrack nil vs Optional(1.0)\"]\n"
            "✓ the tab checks leaves the project as it found it (undo walked back exactly)\n");
}

}  // namespace
}  // namespace quorvale::devmodes
