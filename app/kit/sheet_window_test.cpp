/*
 * Prepares one dialog twice, first without a test environment and then with one installed, so the
 * changed opacity and input flag can come only from the environment.
 */
#include "app/kit/sheet_window.hpp"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTemporaryDir>
#include <filesystem>

#include "app/settings/test_environment.hpp"
#include "core/platform/system/environment_override.hpp"

namespace {

using namespace quorvale::app;
using quorvale::fixtures::EnvironmentOverride;

TEST(SheetWindow, LeftAloneWithoutATestEnvironmentAndPreparedWithOne) {
  // The environment is shared by the whole process; one left installed by another test would spoil
  // the first half.
  ASSERT_EQ(TestEnvironment::current(), nullptr);
  QDialog sheet;
  prepareSheetWindow(&sheet);
  prepareSheetWindow(nullptr);
  EXPECT_EQ(sheet.windowOpacity(), 1.0);
  EXPECT_FALSE(sheet.windowFlags().testFlag(Qt::WindowTransparentForInput));

  // The run's folders go to a private place, so its clean-up touches nothing of the user's.
  QTemporaryDir folder;
  const std::filesystem::path root = folder.path().toStdString();
  std::filesystem::create_directories(root / "tmp");
  EnvironmentOverride config("XDG_CONFIG_HOME", (root / "config").c_str());
  EnvironmentOverride data("XDG_DATA_HOME", (root / "data").c_str());
  EnvironmentOverride cache("XDG_CACHE_HOME", (root / "cache").c_str());
  EnvironmentOverride tmp("TMPDIR", (root / "tmp").c_str());
  EnvironmentOverride named("QUORVALE_TEST_DEFAULTS", nullptr);
  auto environment = TestEnvironment::make(TestEnvironment::Mode::smokeTest);
  ASSERT_TRUE(environment.has_value()) << environment.error();
  // From here on current() returns this environment, which prepareSheetWindow looks up by itself.
  TestEnvironment::install(std::move(*environment));
  prepareSheetWindow(&sheet);
  EXPECT_EQ(sheet.windowOpacity(), 0.0);
  EXPECT_TRUE(sheet.windowFlags().testFlag(Qt::WindowTransparentForInput));
  // Clean-up comes before uninstalling, while current() still reaches the environment and the
  // overrides and temporary folder still exist. Installing null then leaves later tests without
  // one.
  TestEnvironment::current()->cleanUp();
  TestEnvironment::install(nullptr);
}

}  // namespace
