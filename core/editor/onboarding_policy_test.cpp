/*
 * Checks the welcome rule with four rows: one where the flow must open, and three that each change
 * a single input of that row and must keep it closed, so every condition is shown to matter alone.
 */
#include "core/editor/onboarding_policy.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(OnboardingPolicy, WelcomeOnlyForTheFirstNewEmptyDocumentBeforeCompletion) {
  const struct {
    const char* situation;
    bool completed, shown, newAndEmpty, want;
  } cases[] = {
      {"first window of a first run", false, false, true, true},
      {"onboarding completed", true, false, true, false},
      {"second window after the flow was shown", false, true, true, false},
      {"document already holds something", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    EXPECT_EQ(OnboardingPolicy::shouldPresentWelcome(c.completed, c.shown, c.newAndEmpty), c.want);
  }
}

}  // namespace
}  // namespace quorvale
