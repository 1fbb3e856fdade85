/*
 * Checks `parseLaunch` against a table of command lines. Small builders make each expected result
 * from a default `LaunchOptions`, setting just what that kind of launch fills in, so a row also
 * proves that the other fields stay at their defaults. The loop then compares the result with the
 * row field by field.
 */
#include "app/shell/launch_options.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace quorvale::app {
namespace launch_options_test {

using Mode = LaunchOptions::Mode;

LaunchOptions snapshots(const QString& folder) {
  LaunchOptions options;
  options.mode = Mode::snapshots;
  options.snapshotFolder = folder;
  return options;
}
LaunchOptions sandbox(const QString& phase) {
  LaunchOptions options;
  options.mode = Mode::sandboxCheck;
  options.sandboxPhase = phase;
  return options;
}
LaunchOptions smokeTest() {
  LaunchOptions options;
  options.mode = Mode::smokeTest;
  return options;
}
LaunchOptions normal(bool resetOnboarding, QStringList files = {}) {
  LaunchOptions options;
  options.resetOnboarding = resetOnboarding;
  options.files = std::move(files);
  return options;
}

TEST(LaunchOptions, ModesOperandsAndFiles) {
  // In the row with `--ui-snapshots` at 1 and `--smoke-test` at 2, the second is consumed as the
  // folder name. With `--ui-snapshots` last, at 3 of 4 arguments, no operand follows and the
  // folder falls back to "snapshots".
  const struct {
    QStringList arguments;
    LaunchOptions want;
  } cases[] = {
      {{}, normal(false)},
      {{"quorvale"}, normal(false)},
      {{"quorvale", "--ui-snapshots"}, snapshots("snapshots")},
      {{"quorvale", "--ui-snapshots", "--smoke-test"}, snapshots("--smoke-test")},
      {{"quorvale", "--smoke-test", "--ui-snapshots", "out"}, snapshots("out")},
      {{"quorvale", "--ui-snapshots", "a", "--ui-snapshots", "b"}, snapshots("a")},
      {{"quorvale", "--sandbox-check"}, sandbox("")},
      {{"quorvale", "--sandbox-check", "import", "--ui-snapshots"}, snapshots("snapshots")},
      {{"quorvale", "--sandbox-check", "reopen", "/p/a.quorvale"}, sandbox("reopen")},
      {{"quorvale", "--smoke-test", "--reset-onboarding", "a.quorvale"}, smokeTest()},
      {{"quorvale", "--reset-onboarding"}, normal(true)},
      {{"quorvale", "--Smoke-Test", "--reset-onboarding=1", "--ui-snapshots=x"}, normal(false)},
      {{"quorvale", "a.quorvale", "--reset-onboarding", "-x", "b c.quorvale"},
       normal(true, {"a.quorvale", "b c.quorvale"})},
      {{"quorvale", "", "/abs/p.quorvale"}, normal(false, {"/abs/p.quorvale"})},
  };
  for (const auto& c : cases) {
    // Names the failing row by its arguments, as the expectations below are shared by all rows.
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const LaunchOptions got = parseLaunch(c.arguments);
    // Separate expectations show which field differs; a field added to the struct needs its own
    // here.
    EXPECT_EQ(got.mode, c.want.mode);
    EXPECT_EQ(got.snapshotFolder, c.want.snapshotFolder);
    EXPECT_EQ(got.sandboxPhase, c.want.sandboxPhase);
    EXPECT_EQ(got.resetOnboarding, c.want.resetOnboarding);
    EXPECT_EQ(got.files, c.want.files);
  }
}

}  // namespace launch_options_test
}  // namespace quorvale::app
