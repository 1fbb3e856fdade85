#pragma once

// The environment variables that change a self-check run's course, and the steps of the run
// they leave in. A variable counts as present whatever its value, the empty text included;
// the image folders only when they name something.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::devmodes {

struct RunEnvironment {
  bool relaunch = false;  // the second launch: launch checks, second-launch checks, end
  bool skipEditingStages = false;
  bool skipOnboardingStages = false;
  std::optional<std::filesystem::path> benchImages;
  std::optional<std::filesystem::path> perfImages;

  bool operator==(const RunEnvironment&) const = default;

  // `lookup` answers a variable's value, none when it is not set.
  static RunEnvironment read(
      const std::function<std::optional<std::string>(std::string_view)>& lookup);
  // The process's own environment.
  static RunEnvironment current();
};

// The headers of the steps a run takes after the launch, in order, for a given environment
// (the launch's own header comes first in every run). Steps that belong to stages not in this
// build print nothing and are absent.
std::vector<std::string_view> stepsAfterLaunch(const RunEnvironment& environment);

}  // namespace quorvale::devmodes
