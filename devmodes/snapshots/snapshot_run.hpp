#pragma once

// The body of the snapshot mode and its stages, in the order the run calls them: the
// workspace, bin and timeline scenes with the drawing and trimming figures, the inspector and
// export scenes, the onboarding, guide, notice and icon scenes, the index, and the live
// text-size switch checks.

#include <filesystem>

#include "core/model/project.hpp"
#include "devmodes/snapshots/capture.hpp"

namespace quorvale::app {
class TestEnvironment;
class Workspace;
}  // namespace quorvale::app

namespace quorvale::devmodes::snapshots {

Outcome run(const std::filesystem::path& output, const app::TestEnvironment& environment);

// `count` small labelled photos written into `folder`, imported into an empty stop-motion
// project at 1920 × 1080 with one clip each.
std::expected<Project, std::string> makeManyPhotoProject(std::int64_t count,
                                                         const std::filesystem::path& folder);

// 60 steps of a live trim of the clip, 2 to 8 frames long, each step timed alone; the trim is
// then cancelled, so the project is as it was and no step is left to undo. In seconds.
struct TrimFigures {
  double median = 0;  // the upper of the two middle times
  double max = 0;
};
TrimFigures benchmarkLiveTrim(app::Workspace& workspace, std::size_t clipIndex);

Outcome inspectorScenes(const Project& sample, const std::filesystem::path& runFolder);
Outcome exportScenes(const Project& sample, const std::filesystem::path& runFolder);
Outcome onboardingScenes(const Project& sample, const std::filesystem::path& runFolder);
Outcome snapshotAppIcon();
Outcome checkLiveSwitches(const Project& sample);

}  // namespace quorvale::devmodes::snapshots
