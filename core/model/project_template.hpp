#pragma once

// The three kinds of work the program is made for, each with the sequence settings and the
// empty project it starts from.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/base/frame_rate.hpp"
#include "core/base/lenient_enum.hpp"
#include "core/model/project.hpp"
#include "core/model/sequence_settings.hpp"

namespace quorvale {

enum class ProjectTemplate { timelapse, stopMotion, slideshow };

// Stored as its case name; unrecognised text reads as a timelapse. `caseNamed` accepts only
// the exact names.
template <>
struct EnumCases<ProjectTemplate> {
  using T = ProjectTemplate;
  static constexpr std::array cases{std::pair{T::timelapse, std::string_view{"timelapse"}},
                                    std::pair{T::stopMotion, std::string_view{"stopMotion"}},
                                    std::pair{T::slideshow, std::string_view{"slideshow"}}};
  static constexpr ProjectTemplate fallback = ProjectTemplate::timelapse;
};

constexpr std::string_view title(ProjectTemplate t) {
  switch (t) {
    case ProjectTemplate::timelapse:
      return "Timelapse";
    case ProjectTemplate::stopMotion:
      return "Stop Motion";
    case ProjectTemplate::slideshow:
      return "Slideshow";
  }
  return {};
}

constexpr std::string_view summary(ProjectTemplate t) {
  switch (t) {
    case ProjectTemplate::timelapse:
      return "One frame per photo at 24 fps, filling the frame.";
    case ProjectTemplate::stopMotion:
      return "Two frames per photo (\"on twos\") at 24 fps.";
    case ProjectTemplate::slideshow:
      return "Three seconds per photo with dissolves and gentle motion.";
  }
  return {};
}

// Whether a change of frame rate keeps each photo's time in seconds (a slideshow) rather than
// its frame count (a timelapse or stop motion).
constexpr bool keepsDurations(ProjectTemplate t) {
  return t == ProjectTemplate::slideshow;
}

// How long each photo shows, as a fixed phrase that does not follow the frame rate.
constexpr std::string_view perPhotoText(ProjectTemplate t) {
  switch (t) {
    case ProjectTemplate::timelapse:
      return "1 frame per photo";
    case ProjectTemplate::stopMotion:
      return "2 frames per photo";
    case ProjectTemplate::slideshow:
      return "3 s per photo";
  }
  return {};
}

// The rate of the kind's own sequence settings: 24 fps, or 30 for a slideshow.
FrameRate defaultFrameRate(ProjectTemplate t);

// The sequence a new project of this kind gets at the given canvas size; each side goes
// through the canvas side rule, so any size (negative, zero, huge) gives a valid canvas.
SequenceSettings sequenceSettings(ProjectTemplate t, std::int64_t width, std::int64_t height);

// A new project with no assets, clips, soundtrack, overlays or grants, whose sequence is
// exactly `sequenceSettings(t, width, height)` and whose export is high-quality H.264 MP4.
Project makeProject(ProjectTemplate t, std::int64_t width, std::int64_t height);

}  // namespace quorvale
