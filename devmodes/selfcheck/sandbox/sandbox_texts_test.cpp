/*
 * Pins the exact wording of the shared texts by comparing whole strings, so a change in spacing,
 * quotes or number form fails here. The values are built in memory, and the folder named in one
 * case need not exist.
 */
#include "devmodes/selfcheck/sandbox/sandbox_texts.hpp"

#include <gtest/gtest.h>

namespace quorvale::devmodes::sandbox {
namespace {

// Makes as many assets as clips, so with (97, 1) the export text and the photo counts both speak
// of 97.
Project projectOfFrames(std::int64_t clips, std::int64_t framesEach) {
  Project project;
  std::vector<Clip> list(static_cast<std::size_t>(clips));
  for (Clip& clip : list) clip.durationFrames = framesEach;
  project.clips.assign(list);
  project.assets.assign(std::vector<MediaAsset>(static_cast<std::size_t>(clips)));
  return project;
}

TEST(SandboxTexts, ExportDetailsPrintSecondsAsTheShortestRoundTrip) {
  ExportResult result;
  result.frameCount = 97;
  result.fileSize = 12345;
  const Project project = projectOfFrames(97, 1);
  EXPECT_EQ(describeExport(result, project, 2.0, 1),
            "frames 97/97, 12345 bytes, 2.0 s, 1 audio tracks");
  EXPECT_EQ(describeExport(result, project, 4.041666666666667, 0),
            "frames 97/97, 12345 bytes, 4.041666666666667 s, 0 audio tracks");
  EXPECT_EQ(describeBytes(result), "12345 bytes");
  EXPECT_EQ(describeOffline(3, project), "3 of 97 offline");
  EXPECT_EQ(describeSampleFrames(project, "/data/Quorvale/Sample"),
            "97 frames in /data/Quorvale/Sample");
}

TEST(SandboxTexts, GroupsCountsByThousandsWithoutTheLocale) {
  // 999 and 1000 lie on either side of the first comma, 1234567 needs two, and -2079 shows that
  // the sign stays outside the grouping.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},        {999, "999"},           {1000, "1,000"},
      {2079, "2,079"}, {1234567, "1,234,567"}, {-2079, "-2,079"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(groupedCount(value), text);
}

TEST(SandboxTexts, NamesThePhaseItGot) {
  // An empty phase still prints its quotes, so the line shows that nothing was given.
  EXPECT_EQ(describePhaseChoice(""), "got \u201c\u201d");
  EXPECT_EQ(describePhaseChoice("Import"), "got \u201cImport\u201d");
  EXPECT_EQ(phaseErrorCheck("reopen"), "reopen finished without throwing");
}

}  // namespace
}  // namespace quorvale::devmodes::sandbox
