/*
 * Pins down the export judgements with tables of cases around a passing baseline. Each table row
 * alters a copy or supplies its own measurements, and its name is printed when an expectation
 * fails. The folder listing is tested against a real temporary directory, the rest against values
 * built in memory.
 */
#include "devmodes/selfcheck/exporting/export_expectations.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quorvale::devmodes {
namespace {

namespace fs = std::filesystem;

// The baseline that meets both the video and the audio judgement; rows change one field of it, so
// a wrong verdict points at that field's comparison.
selfcheck::Probe promisedH264() {
  return selfcheck::Probe{"avc1", 1920, 1080, 24.0f, 6.0, 144, "aac ", 6.0};
}

TEST(ExportExpectations, TheVideoMatchesWithinItsTolerances) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(selfcheck::Probe&);
    bool video;
    bool audio;
  };
  // Values sit on both sides of each tolerance: 6.0004 s is 0.0004 off and passes the 0.0005
  // limit, 6.0006 s is 0.0006 off and fails. Video and audio have separate verdicts, so a fault in
  // one must leave the other true.
  const std::vector<Case> cases{
      {"as promised", [](selfcheck::Probe&) {}, true, true},
      {"23.995 fps", [](selfcheck::Probe& p) { p.fps = 23.995f; }, true, true},
      {"23.98 fps", [](selfcheck::Probe& p) { p.fps = 23.98f; }, false, true},
      {"6.0004 s", [](selfcheck::Probe& p) { p.duration = 6.0004; }, true, true},
      {"6.0006 s", [](selfcheck::Probe& p) { p.duration = 6.0006; }, false, true},
      {"143 frames", [](selfcheck::Probe& p) { p.frames = 143; }, false, true},
      {"another codec", [](selfcheck::Probe& p) { p.codec = "hvc1"; }, false, true},
      {"one pixel narrower", [](selfcheck::Probe& p) { p.width = 1919; }, false, true},
      {"audio 0.04 s short", [](selfcheck::Probe& p) { p.audioDuration = 5.96; }, true, true},
      {"audio 0.06 s long", [](selfcheck::Probe& p) { p.audioDuration = 6.06; }, true, false},
      {"PCM audio", [](selfcheck::Probe& p) { p.audioCodec = "lpcm"; }, true, false},
      {"no audio", [](selfcheck::Probe& p) { p.audioCodec = "none"; }, true, false},
  };
  for (const Case& c : cases) {
    // A fresh baseline for each row keeps one row's change from leaking into the next.
    selfcheck::Probe probe = promisedH264();
    c.change(probe);
    EXPECT_EQ(videoAsPromised(probe, "avc1", 1920, 1080), c.video) << c.name;
    EXPECT_EQ(aacAsLongAsTheVideo(probe), c.audio) << c.name;
  }
}

TEST(ExportExpectations, AGIFNeedsItsFrameCountAndBothSides) {
  EXPECT_TRUE(gifAsPromised({86, 480, 270}, 86, 480, 270));
  EXPECT_FALSE(gifAsPromised({85, 480, 270}, 86, 480, 270));
  EXPECT_FALSE(gifAsPromised({86, std::nullopt, 270}, 86, 480, 270));
  EXPECT_FALSE(gifAsPromised({86, 480, 268}, 86, 480, 270));
  EXPECT_EQ(gifFramesAndSize({86, 480, 270}), "86 frames, 480×270");
  // The text turns missing sides into 0, while the judgement above rejects a missing side
  // outright.
  EXPECT_EQ(gifFramesAndSize({86, std::nullopt, std::nullopt}), "86 frames, 0×0");
}

TEST(ExportExpectations, OverlaysShowOnlyWhereTheyAreDrawnAndAMissingRegionNeverPasses) {
  struct Case {
    const char* name;
    std::optional<double> burnIn, untouched, caption;
    bool burnInPasses, captionPasses;
  };
  // The darkened frame has a passing burn-in difference of 0.14, but its control of 0.2 is over
  // 0.01, so the burn-in fails. The threshold row shows that all three limits are strict: 0.05 is
  // not enough and 0.01 is already too much.
  const std::vector<Case> cases{
      {"both drawn", 0.14, 0.0, 0.10, true, true},
      {"a burn-in that darkens the whole frame", 0.14, 0.2, 0.10, false, true},
      {"nothing drawn", 0.0, 0.0, 0.0, false, false},
      {"just at the thresholds", 0.05, 0.01, 0.05, false, false},
      {"no picture", std::nullopt, std::nullopt, std::nullopt, false, false},
      {"an empty control region", 0.14, std::nullopt, 0.10, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(burnInShows(c.burnIn, c.untouched), c.burnInPasses) << c.name;
    EXPECT_EQ(captionShows(c.caption), c.captionPasses) << c.name;
  }
}

TEST(ExportExpectations, ACancelledExportMustStopPartWayAndLeaveNothing) {
  // Frame 412 of 2160 lies strictly between none and all; the other fields hold what a tidy cancel
  // leaves.
  const CancelledExport clean{412, 2160, false, std::vector<std::string>{}, true, true};
  struct Case {
    const char* name;
    void (*change)(CancelledExport&);
    bool passes;
    const char* detail;
  };
  // Frame 1 is the lowest passing count and 2160 already fails as finished. The detail text gives
  // just frames and staging, so rows failing on the file, the phase or the note print the same
  // text as the clean one.
  const std::vector<Case> cases{
      {"clean", [](CancelledExport&) {}, true, "stopped at 412 frames; staging: []"},
      {"first frame", [](CancelledExport& c) { c.framesAtCancel = 1; }, true,
       "stopped at 1 frames; staging: []"},
      {"finished before the cancel", [](CancelledExport& c) { c.framesAtCancel = 2160; }, false,
       "stopped at 2160 frames; staging: []"},
      {"no progress yet", [](CancelledExport& c) { c.framesAtCancel.reset(); }, false,
       "stopped at 0 frames; staging: []"},
      {"the file exists", [](CancelledExport& c) { c.fileExists = true; }, false,
       "stopped at 412 frames; staging: []"},
      {"a partial file staged",
       [](CancelledExport& c) { c.stagingLeftovers = std::vector<std::string>{"part.mov"}; }, false,
       "stopped at 412 frames; staging: [\"part.mov\"]"},
      {"staging unreadable", [](CancelledExport& c) { c.stagingLeftovers.reset(); }, false,
       "stopped at 412 frames; staging: unreadable"},
      {"not idle", [](CancelledExport& c) { c.idle = false; }, false,
       "stopped at 412 frames; staging: []"},
      {"no cancelled note", [](CancelledExport& c) { c.cancelledNote = false; }, false,
       "stopped at 412 frames; staging: []"},
  };
  for (const Case& c : cases) {
    CancelledExport cancelled = clean;
    c.change(cancelled);
    EXPECT_EQ(leftNothing(cancelled), c.passes) << c.name;
    EXPECT_EQ(cancelDetail(cancelled), c.detail) << c.name;
  }
}

TEST(ExportExpectations, FolderEntriesAreSortedAndAMissingFolderIsUnreadable) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path folder =
      fs::temp_directory_path() / ("quorvale-folder-entries-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  // The directory is made before the file, so the expected order can't come from creation order,
  // and it shows that subfolders are listed too.
  fs::create_directories(folder / "b");
  std::ofstream(folder / "a.mov") << "x";
  EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"a.mov", "b"}));
  fs::remove_all(folder);
  // A removed folder must give no list at all, which differs from the empty list of an existing
  // folder.
  EXPECT_EQ(folderEntries(folder), std::nullopt);
}

}  // namespace
}  // namespace quorvale::devmodes
