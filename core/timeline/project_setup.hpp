#pragma once

// The answers of the welcome flow (what is being made, the picture's shape, the frame rate),
// which new documents start from and which can be applied to the project at hand.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/base/frame_rate.hpp"
#include "core/base/json.hpp"
#include "core/model/canvas_shape.hpp"
#include "core/model/project.hpp"
#include "core/model/project_template.hpp"
#include "core/model/sequence_settings.hpp"

namespace quorvale {

struct ProjectSetup {
  ProjectTemplate projectTemplate = ProjectTemplate::timelapse;  // stored under "template"
  CanvasShape shape = CanvasShape::landscape;
  FrameRate frameRate = StandardRates::fps24;

  ProjectSetup() = default;
  // Without a rate, the template's own (`defaultFrameRate`). Enumeration values that are no
  // case at all are stored as their fallback cases (timelapse, landscape).
  ProjectSetup(ProjectTemplate t, CanvasShape s, std::optional<FrameRate> rate = std::nullopt);

  // 24, 25, 30 and 60 fps, in the order the welcome flow offers them; fixed data.
  static std::span<const FrameRate> frameRateChoices();

  // The template's settings at the shape's canvas, retimed to the rate: a slideshow keeps its
  // lengths in seconds (its 3-second photos are 75 frames at 25 fps), the other kinds keep
  // their frame counts.
  SequenceSettings sequenceSettings() const;

  // A new, empty project of the template whose sequence is `sequenceSettings()`.
  Project makeProject() const;

  // Retimes the project to the rate (durations kept for a slideshow, frame counts otherwise)
  // and gives it every sequence setting of `sequenceSettings()` except the fades, which keep
  // the project's own retimed lengths.
  void apply(Project& project) const;

  // "3 s per photo · 25 fps · Fit": the per-photo phrase, the rate and the default framing.
  std::string summary() const;

  bool operator==(const ProjectSetup&) const = default;
};

// All three keys are required: a missing key, a template or shape that is not text, or a
// rate that is not an object fails the whole value. Unrecognised template or shape text reads
// as the fallback case, and the rate's own keys are read leniently.
template <>
struct JsonCodec<ProjectSetup> {
  static Json encode(const ProjectSetup& setup);
  static Decoded<ProjectSetup> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::ProjectSetup> {
  std::size_t operator()(const quorvale::ProjectSetup& setup) const noexcept;
};
