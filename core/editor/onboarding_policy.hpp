#pragma once

namespace quorvale::OnboardingPolicy {

// The welcome flow opens only for someone who has not finished it, only once per run (not for
// a second window), and only over a document that is new and still empty.
constexpr bool shouldPresentWelcome(bool onboardingCompleted, bool welcomeAlreadyShown,
                                    bool documentIsNewAndEmpty) {
  return !onboardingCompleted && !welcomeAlreadyShown && documentIsNewAndEmpty;
}

}  // namespace quorvale::OnboardingPolicy
