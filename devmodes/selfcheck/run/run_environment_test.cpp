/*
 * Checks how a self-check run reads its settings and which steps they leave. Variables come from a
 * map instead of the process, so the outcome does not depend on the shell that starts the tests.
 * The first test compares whole settings, the second whole lists of headers, and the third looks
 * into the phase table itself, because the onboarding step adds no header by which the list could
 * show it.
 */
#include "devmodes/selfcheck/run/run_environment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "devmodes/selfcheck/onboarding/onboarding_stages.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// The lookup holds the map by reference and read() uses it only during the call. The map's
// transparent comparison lets find() take the string view without building a string.
RunEnvironment readFrom(const Variables& variables) {
  return RunEnvironment::read([&variables](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  });
}

// The comparison with this list is by order as well as content, so a phase moved, added or renamed
// in the table has to be changed here too.
const std::vector<std::string_view> everyPhase{"Import",      "Sample project",
                                               "Reorder",     "Timeline gestures",
                                               "Sort",        "Duplicate and delete",
                                               "Transitions", "Bin",
                                               "Playhead",    "Zoom",
                                               "Playback",    "Soundtrack",
                                               "Keyboard",    "Save and reopen"};

// The environment with `change` made to the one of nothing set.
template <class Change>
RunEnvironment with(Change change) {
  RunEnvironment environment;
  change(environment);
  return environment;
}

TEST(RunEnvironment, PresenceCountsWhateverTheValueAndEmptyFoldersRunNothing) {
  struct Case {
    const char* what;
    Variables variables;
    RunEnvironment expected;
  };
  // Each case gives the full expected settings, so a variable that also changed some other field
  // fails. The value "0" is there because presence alone counts, and the last name because a
  // longer name with the same beginning must not match.
  const Case cases[] = {
      {"nothing set", {}, {}},
      {"relaunch set to the empty text", {{"QUORVALE_SMOKE_RELAUNCH", ""}}, with([](auto& e) {
         e.relaunch = true;
       })},
      {"relaunch set to 0", {{"QUORVALE_SMOKE_RELAUNCH", "0"}}, with([](auto& e) {
         e.relaunch = true;
       })},
      {"both skips empty",
       {{"QUORVALE_SMOKE_SKIP_M2B", ""}, {"QUORVALE_SMOKE_SKIP_M3", ""}},
       with([](auto& e) { e.skipEditingStages = e.skipOnboardingStages = true; })},
      {"empty image folders", {{"QUORVALE_BENCH_IMAGES", ""}, {"QUORVALE_PERF_IMAGES", ""}}, {}},
      {"image folders",
       {{"QUORVALE_BENCH_IMAGES", "/b"}, {"QUORVALE_PERF_IMAGES", "/p"}},
       with([](auto& e) {
         e.benchImages = "/b";
         e.perfImages = "/p";
       })},
      {"another name is not read", {{"QUORVALE_SMOKE_RELAUNCHED", "1"}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(readFrom(c.variables), c.expected) << c.what;
}

TEST(RunEnvironment, TheStepsAfterTheLaunchFollowTheTable) {
  // Stages that print their own headers, and those not in this build, add no header here, so
  // no setting changes the list.
  EXPECT_EQ(stepsAfterLaunch({}), everyPhase);
  EXPECT_EQ(
      stepsAfterLaunch(with([](auto& e) { e.skipEditingStages = e.skipOnboardingStages = true; })),
      everyPhase);
  EXPECT_EQ(stepsAfterLaunch(with([](auto& e) {
              e.benchImages = "/b";
              e.perfImages = "/p";
            })),
            everyPhase);
  // A relaunch ends after the launch.
  EXPECT_TRUE(stepsAfterLaunch(with([](auto& e) { e.relaunch = true; })).empty());
}

// The onboarding group runs after the keyboard phase and before the save, unless it is skipped.
TEST(RunEnvironment, TheOnboardingGroupRunsUnlessSkipped) {
  const auto steps = phaseTable();
  const auto onboarding = std::find_if(steps.begin(), steps.end(), [](const PhaseStep& step) {
    return step.run == &onboardingStages;
  });
  // Stops the test here when the step is missing, since the lines below dereference the iterator.
  ASSERT_NE(onboarding, steps.end());
  const auto named = [&steps](std::string_view header) {
    return std::find_if(steps.begin(), steps.end(),
                        [header](const PhaseStep& step) { return step.header == header; });
  };
  // Both iterators point into the same span, so comparing them compares positions in the table.
  EXPECT_LT(named("Keyboard"), onboarding);
  EXPECT_LT(onboarding, named("Save and reopen"));
  EXPECT_TRUE(onboarding->runs({}));
  EXPECT_FALSE(onboarding->runs(with([](auto& e) { e.skipOnboardingStages = true; })));
  // The two skips are independent: leaving out the editing stages keeps the onboarding step.
  EXPECT_TRUE(onboarding->runs(with([](auto& e) { e.skipEditingStages = true; })));
}

}  // namespace
}  // namespace quorvale::devmodes
