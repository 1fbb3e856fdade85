/*
 * Runs applicationFolder through a table of variable values and so tests the base folder beneath
 * it as well. HOME is set to a fixed path, which keeps the expected results the same for whoever
 * runs the test.
 */
#include "core/platform/files/user_folders.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "core/platform/system/environment_override.hpp"

namespace quorvale {
namespace {

using fixtures::EnvironmentOverride;

TEST(UserFolders, FollowTheXDGVariablesElseTheHomeFolder) {
  const EnvironmentOverride home("HOME", "/home/someone");
  const struct {
    UserFolder kind;
    const char* variable;
    const char* value;
    const char* want;
  } cases[] = {
      {UserFolder::config, "XDG_CONFIG_HOME", "/cfg", "/cfg/Quorvale"},
      {UserFolder::config, "XDG_CONFIG_HOME", nullptr, "/home/someone/.config/Quorvale"},
      {UserFolder::config, "XDG_CONFIG_HOME", "", "/home/someone/.config/Quorvale"},
      {UserFolder::config, "XDG_CONFIG_HOME", "relative/cfg", "/home/someone/.config/Quorvale"},
      {UserFolder::data, "XDG_DATA_HOME", nullptr, "/home/someone/.local/share/Quorvale"},
      {UserFolder::data, "XDG_DATA_HOME", "/data", "/data/Quorvale"},
      {UserFolder::cache, "XDG_CACHE_HOME", nullptr, "/home/someone/.cache/Quorvale"},
  };
  for (const auto& c : cases) {
    // Null stands for an unset variable, as the failure message prints it. The empty string is a
    // separate case, because getenv then returns a pointer that isn't null.
    const EnvironmentOverride variable(c.variable, c.value);
    EXPECT_EQ(applicationFolder(c.kind), c.want)
        << c.variable << "=" << (c.value ? c.value : "unset");
  }
}

}  // namespace
}  // namespace quorvale
