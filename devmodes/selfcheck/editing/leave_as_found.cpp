/*
 * Compares two states of a project part by part and turns the outcome into one recorded check.
 * projectDifferences gathers names in a fixed order, and checkLeavesAsFound passes when that list
 * is empty and prints it otherwise.
 */
#include "devmodes/selfcheck/editing/leave_as_found.hpp"

#include "devmodes/selfcheck/harness/value_forms.hpp"

namespace quorvale::devmodes {

namespace {

// No soundtrack gives an empty optional, which keeps it apart from a soundtrack at volume 0.
std::optional<double> volumeOf(const Project& project) {
  if (!project.soundtrack) return std::nullopt;
  return project.soundtrack->volume.value();
}

}  // namespace

std::vector<std::string> projectDifferences(const Project& now, const Project& start) {
  std::vector<std::string> differences;
  if (!(now.sequence == start.sequence)) differences.emplace_back("sequence");
  if (!(now.assets == start.assets)) differences.emplace_back("assets");
  if (!(now.clips == start.clips)) differences.emplace_back("clips");
  // The whole soundtrack is compared but only the volumes are printed, so a changed trim alone
  // reads as two equal volumes.
  if (!(now.soundtrack == start.soundtrack))
    differences.push_back("soundtrack " + selfcheck::optionalText(volumeOf(now)) + " vs " +
                          selfcheck::optionalText(volumeOf(start)));
  if (!(now.overlay == start.overlay)) differences.emplace_back("overlay");
  if (!(now.exportSettings == start.exportSettings)) differences.emplace_back("export");
  return differences;
}

void checkLeavesAsFound(selfcheck::SmokeChecks& checks, std::string_view label, const Project& now,
                        const Project& start) {
  const std::vector<std::string> differences = projectDifferences(now, start);
  // The detail borrows the local list, so it may only be called before this function returns.
  checks.check(std::string(label) + " leaves the project as it found it (undo walked back exactly)",
               differences.empty(),
               [&differences] { return "differs: " + selfcheck::listText(differences); });
}

}  // namespace quorvale::devmodes
