/*
 * Checks where the reset target comes from, first without a saved setup and then with one, both as
 * text.
 */
#include "devmodes/selfcheck/onboarding/sequence_resets.hpp"

#include <gtest/gtest.h>

#include "devmodes/selfcheck/harness/test_support.hpp"

namespace quorvale::devmodes {
namespace {

TEST(SequenceResets, TheTargetIsTheSavedSetupElseTheBuiltInSequence) {
  selfcheck::testing::application();
  app::Preferences preferences{std::filesystem::path()};
  EXPECT_EQ(sequenceResetTarget(preferences), SequenceSettings{});
  EXPECT_EQ(resetTargetText(sequenceResetTarget(preferences)), "1920\u00d71080, 30 fps, 30 f, fit");

  // The same preferences are asked again after saving, so the target must be read afresh; this
  // setup differs from the built-in sequence in all four printed values.
  preferences.setNewProjectSetup(
      ProjectSetup(ProjectTemplate::timelapse, CanvasShape::vertical, StandardRates::fps60));
  EXPECT_EQ(resetTargetText(sequenceResetTarget(preferences)), "1080\u00d71920, 60 fps, 1 f, fill");
}

}  // namespace
}  // namespace quorvale::devmodes
