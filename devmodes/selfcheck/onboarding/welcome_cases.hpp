#pragma once

// The setups the welcome-flow checks walk through the welcome pages, what each promises the
// sequence and the clips imported afterwards, and the texts of what was found instead.

#include <optional>
#include <string>
#include <vector>

#include "core/base/frame_rate.hpp"
#include "core/base/pixel_size.hpp"
#include "core/base/placement_enums.hpp"
#include "core/model/canvas_shape.hpp"
#include "core/model/motion.hpp"
#include "core/model/project.hpp"
#include "core/model/project_template.hpp"
#include "core/model/transition.hpp"
#include "core/timeline/project_setup.hpp"

namespace quorvale::devmodes {

struct WelcomeCase {
  ProjectTemplate projectTemplate = ProjectTemplate::timelapse;
  CanvasShape shape = CanvasShape::landscape;
  std::optional<FrameRate> rate;  // picked on the shape page; none keeps the template's
  PixelSize size;
  FrameRate fps;
  std::int64_t frames = 1;
  FitMode fit = FitMode::fit;
  bool blur = false;
  std::optional<Transition> transition;
  std::vector<MotionPreset> motion;

  bool operator==(const WelcomeCase&) const = default;
};

// Timelapse 9:16, stop motion 1:1 at 30 fps, slideshow 4:5, slideshow 4K at 24 fps, then
// timelapse 16:9 at 60 fps: the last one is what a full pass leaves saved.
const std::vector<WelcomeCase>& welcomeCases();

// "Timelapse · 9:16 · 24 fps".
std::string caseLabel(const WelcomeCase& welcomeCase);

// What differs between the sequence and the case's promise, one entry per difference.
std::vector<std::string> sequenceMismatches(const SequenceSettings& sequence,
                                            const WelcomeCase& welcomeCase);

// Whether the project's clips are exactly four that follow the case's setup.
bool newClipsFollowSetup(const Project& project, const WelcomeCase& welcomeCase);
// Every clip in timeline order: "90f zoomIn crossDissolve 15", "1f none -".
std::vector<std::string> clipEntries(const Project& project);

// The project of a new untitled document while no setup is saved.
Project builtInNewProject();

// "ProjectSetup(template: timelapse, shape: landscape, frameRate: 60 fps)", or "nil".
std::string setupText(const std::optional<ProjectSetup>& setup);
// "1920×1080 30 fps vs landscape 60 fps": the sequence against the setup it should start from.
std::string sequenceVersusSetup(const SequenceSettings& sequence, const ProjectSetup& setup);

}  // namespace quorvale::devmodes
