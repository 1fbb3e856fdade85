/*
 * Holds the table of expected results and compares a sequence or a project's clips with one row of
 * it. Nothing here reports a check: the comparisons return a bool or a list of texts, and the
 * caller turns them into a verdict and its detail. The sequence and the clips are judged
 * separately, since the clips exist only after an import. The functions keep no state apart from
 * the table, which is built once.
 */
#include "devmodes/selfcheck/onboarding/welcome_cases.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/base/lenient_enum.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"

namespace quorvale::devmodes {

namespace {

// Copied into a vector because a case uses an empty list to say that its clips don't move.
std::vector<MotionPreset> alternating() {
  const auto cycle = alternateCycle();
  return {cycle.begin(), cycle.end()};
}

std::string transitionText(const Transition& transition) {
  return fmt::format("Transition(kind: {}, durationFrames: {}, direction: {})",
                     rawValue(transition.kind), transition.durationFrames.value(),
                     rawValue(transition.direction));
}

std::string backgroundText(const Background& background) {
  // A null blur pointer is taken to mean a plain color, which is why the color is read without a
  // test of its own.
  if (const BlurBackground* blur = background.blurValue())
    return fmt::format("blur(radius: {}, dim: {})", selfcheck::realText(blur->radius.value()),
                       selfcheck::realText(blur->dim.value()));
  const RGBA* color = background.colorValue();
  return fmt::format(
      "color(RGBA(red: {}, green: {}, blue: {}, alpha: {}))",
      selfcheck::realText(color->red.value()), selfcheck::realText(color->green.value()),
      selfcheck::realText(color->blue.value()), selfcheck::realText(color->alpha.value()));
}

}  // namespace

// The order matters to callers: tests pick cases by index, and the flow compares the saved setup
// with the last case it walked.
const std::vector<WelcomeCase>& welcomeCases() {
  // The rows are filled by position, so a new field in WelcomeCase has to be added at the same
  // place in each row. The expected values are written out and not taken from ProjectSetup;
  // otherwise a change there would go unnoticed. Lengths follow the rate: a slideshow still lasts
  // 3 s, 90 frames at 30 fps or 72 at 24, and its dissolve half a second, 15 or 12 frames.
  static const std::vector<WelcomeCase> cases{
      {ProjectTemplate::timelapse,
       CanvasShape::vertical,
       std::nullopt,
       {1080, 1920},
       StandardRates::fps24,
       1,
       FitMode::fill,
       false,
       std::nullopt,
       {}},
      {ProjectTemplate::stopMotion,
       CanvasShape::square,
       StandardRates::fps30,
       {1080, 1080},
       StandardRates::fps30,
       2,
       FitMode::fit,
       false,
       std::nullopt,
       {}},
      {ProjectTemplate::slideshow,
       CanvasShape::portrait,
       std::nullopt,
       {1080, 1350},
       StandardRates::fps30,
       90,
       FitMode::fit,
       true,
       Transition{TransitionKind::crossDissolve, 15, Direction::left},
       alternating()},
      {ProjectTemplate::slideshow,
       CanvasShape::uhd4K,
       StandardRates::fps24,
       {3840, 2160},
       StandardRates::fps24,
       72,
       FitMode::fit,
       true,
       Transition{TransitionKind::crossDissolve, 12, Direction::left},
       alternating()},
      {ProjectTemplate::timelapse,
       CanvasShape::landscape,
       StandardRates::fps60,
       {1920, 1080},
       StandardRates::fps60,
       1,
       FitMode::fill,
       false,
       std::nullopt,
       {}},
  };
  return cases;
}

std::string caseLabel(const WelcomeCase& welcomeCase) {
  // Without a picked rate the label shows the expected one, so the first case reads 24 fps.
  return fmt::format("{} \u00b7 {} \u00b7 {}", title(welcomeCase.projectTemplate),
                     ratioText(welcomeCase.shape),
                     welcomeCase.rate.value_or(welcomeCase.fps).description());
}

std::vector<std::string> sequenceMismatches(const SequenceSettings& sequence,
                                            const WelcomeCase& expected) {
  // Entries come in the order of the tests below, and an empty list means a full match. Callers
  // compare the list as text, so moving a test changes what they see.
  std::vector<std::string> found;
  if (sequence.size() != expected.size) found.push_back("size " + sequence.size().description());
  if (sequence.frameRate != expected.fps)
    found.push_back("rate " + sequence.frameRate.description());
  if (sequence.defaultClipFrames.value() != expected.frames)
    found.push_back(fmt::format("still {} f", sequence.defaultClipFrames.value()));
  if (sequence.defaultFit != expected.fit)
    found.push_back("fit " + std::string(rawValue(sequence.defaultFit)));
  // Only the kind of background is compared. A blur with another radius or dim passes.
  if (sequence.background.isBlur() != expected.blur)
    found.push_back("background " + backgroundText(sequence.background));
  // With no transition expected only the switch counts, and the default transition may be
  // anything. With one expected, the switch and the transition are judged apart, so both can be
  // listed.
  if (!expected.transition && sequence.autoTransition) found.push_back("autoTransition true");
  if (expected.transition && !sequence.autoTransition) found.push_back("autoTransition false");
  if (expected.transition && sequence.defaultTransition != *expected.transition)
    found.push_back("transition " + transitionText(sequence.defaultTransition));
  // The case stores the motions themselves, the sequence only a style; which preset each clip gets
  // is judged in newClipsFollowSetup.
  const MotionStyle wantedMotion =
      expected.motion.empty() ? MotionStyle::none : MotionStyle::alternate;
  if (sequence.autoMotion != wantedMotion)
    found.push_back("motion " + std::string(rawValue(sequence.autoMotion)));
  // No case expects fades, so either one gives the same single entry.
  if (sequence.fadeInFrames.value() != 0 || sequence.fadeOutFrames.value() != 0)
    found.push_back("fades");
  return found;
}

bool newClipsFollowSetup(const Project& project, const WelcomeCase& expected) {
  const auto& clips = project.clips;
  // Four is the number of pictures the flow imports. The test also makes clips[0] below valid.
  if (clips.size() != 4) return false;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const Clip& clip = clips[i];
    // A clip must leave its fit unset and inherit the sequence's. Even a fit of its own that
    // equals the expected one is refused.
    if (clip.durationFrames.value() != expected.frames || clip.fit.has_value()) return false;
    // This includes the last clip, which must carry the transition although no clip follows it.
    if (clip.transitionOut != expected.transition) return false;
    // Clip i takes entry i of the cycle and starts over at its end: zoomIn, zoomOut, panRight and
    // so on. An empty list is caught first, as the remainder by zero is undefined.
    const MotionPreset wanted =
        expected.motion.empty() ? MotionPreset::none : expected.motion[i % expected.motion.size()];
    if (clip.motion.preset != wanted) return false;
    // The amount counts only when the case has motion; without it any amount passes.
    if (!expected.motion.empty() && clip.motion.amount.value() != 0.4) return false;
  }
  // The loop has refused clips with a fit of their own, so this compares the sequence's default.
  const FitMode firstFit = clips[0].fit.value_or(project.sequence.defaultFit);
  return firstFit == expected.fit;
}

std::vector<std::string> clipEntries(const Project& project) {
  std::vector<std::string> entries;
  for (const Clip& clip : project.clips) {
    std::string entry =
        fmt::format("{}f {} ", clip.durationFrames.value(), rawValue(clip.motion.preset));
    if (clip.transitionOut)
      entry += fmt::format("{} {}", rawValue(clip.transitionOut->kind),
                           clip.transitionOut->durationFrames.value());
    else
      entry += "-";
    entries.push_back(std::move(entry));
  }
  return entries;
}

// resetToFreshDocument compares the open document with this value and restores it when they
// differ.
Project builtInNewProject() {
  return Project{};
}

std::string setupText(const std::optional<ProjectSetup>& setup) {
  if (!setup) return "nil";
  return fmt::format("ProjectSetup(template: {}, shape: {}, frameRate: {})",
                     rawValue(setup->projectTemplate), rawValue(setup->shape),
                     setup->frameRate.description());
}

std::string sequenceVersusSetup(const SequenceSettings& sequence, const ProjectSetup& setup) {
  return fmt::format("{} {} vs {} {}", sequence.size().description(),
                     sequence.frameRate.description(), rawValue(setup.shape),
                     setup.frameRate.description());
}

}  // namespace quorvale::devmodes
