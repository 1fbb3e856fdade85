/*
 * Turns a template, a shape and a frame rate into sequence settings, new projects, a summary line
 * and JSON. `sequenceSettings` is the centre: `makeProject`, `apply` and `summary` all build on
 * it, and it leaves the rate conversion to `ClipOps::retime`. The fields are public and can be
 * reassigned after construction, so the template is passed through `knownCase` again at each use.
 */
#include "core/timeline/project_setup.hpp"

#include <fmt/format.h>

#include <array>

#include "core/base/hashing.hpp"
#include "core/base/placement_enums.hpp"
#include "core/timeline/clip_ops.hpp"
#include "core/timeline/retime_mode.hpp"

namespace quorvale {
namespace {

// An enumeration value made by casting a number that names no case becomes the fallback, so
// a caller's mistake can neither leave the texts empty nor be written to the preferences.
template <LenientRawEnum E>
E knownCase(E value) {
  return fromRawValue<E>(rawValue(value));
}

RetimeMode retimeMode(ProjectTemplate t) {
  return keepsDurations(t) ? RetimeMode::durations : RetimeMode::frameCounts;
}

// `frameRateChoices` hands out a span over this array, so it needs to outlive every caller.
constexpr std::array rateChoices{StandardRates::fps24, StandardRates::fps25, StandardRates::fps30,
                                 StandardRates::fps60};

}  // namespace

// The default rate is looked up from the member, not from `t`, so a stray template gets its
// fallback's rate. This relies on `projectTemplate` being declared before `frameRate`.
ProjectSetup::ProjectSetup(ProjectTemplate t, CanvasShape s, std::optional<FrameRate> rate)
    : projectTemplate(knownCase(t)),
      shape(knownCase(s)),
      frameRate(rate.value_or(defaultFrameRate(projectTemplate))) {}

std::span<const FrameRate> ProjectSetup::frameRateChoices() {
  return rateChoices;
}

SequenceSettings ProjectSetup::sequenceSettings() const {
  const ProjectTemplate kind = knownCase(projectTemplate);
  const PixelSize canvas = size(shape);
  // The retime works on a project; an empty one carries the settings through it.
  Project scratch;
  scratch.sequence = quorvale::sequenceSettings(kind, canvas.width, canvas.height);
  // For a slideshow at 25 fps, 90 frames at the template's 30 fps become 75; the other kinds just
  // change rate.
  ClipOps::retime(frameRate, retimeMode(kind), scratch);
  return scratch.sequence;
}

Project ProjectSetup::makeProject() const {
  const PixelSize canvas = size(shape);
  Project project = quorvale::makeProject(knownCase(projectTemplate), canvas.width, canvas.height);
  project.sequence = sequenceSettings();
  return project;
}

void ProjectSetup::apply(Project& project) const {
  // Has to come first: it converts from the project's old rate, which the assignment below
  // overwrites. The fades are read after it, already retimed.
  ClipOps::retime(frameRate, retimeMode(knownCase(projectTemplate)), project);
  SequenceSettings settings = sequenceSettings();
  settings.fadeInFrames = project.sequence.fadeInFrames;
  settings.fadeOutFrames = project.sequence.fadeOutFrames;
  project.sequence = settings;
}

std::string ProjectSetup::summary() const {
  return fmt::format("{} \u00B7 {} \u00B7 {}", perPhotoText(knownCase(projectTemplate)),
                     frameRate.description(), title(sequenceSettings().defaultFit));
}

Json JsonCodec<ProjectSetup>::encode(const ProjectSetup& setup) {
  return ObjectWriter()
      .put("template", knownCase(setup.projectTemplate))
      .put("shape", knownCase(setup.shape))
      .put("frameRate", setup.frameRate)
      .done();
}

Decoded<ProjectSetup> JsonCodec<ProjectSetup>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  auto kind = object->required<ProjectTemplate>("template");
  if (!kind) return std::unexpected(kind.error());
  auto shape = object->required<CanvasShape>("shape");
  if (!shape) return std::unexpected(shape.error());
  auto rate = object->required<FrameRate>("frameRate");
  if (!rate) return std::unexpected(rate.error());
  // Going through the constructor applies the same fallbacks as for any other caller.
  return ProjectSetup(*kind, *shape, *rate);
}

}  // namespace quorvale

// Hashes the fields as stored, matching the defaulted equality.
std::size_t std::hash<quorvale::ProjectSetup>::operator()(
    const quorvale::ProjectSetup& setup) const noexcept {
  return quorvale::hashValues(setup.projectTemplate, setup.shape, setup.frameRate);
}
