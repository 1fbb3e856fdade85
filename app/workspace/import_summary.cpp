/*
 * Builds the one-line account of an import: the added count comes first, then a part for each
 * other count above zero, and the permission warning wraps that same text.
 */
#include "app/workspace/import_summary.hpp"

#include <fmt/format.h>

namespace quorvale::app {

std::string ImportSummary::message() const {
  std::string text =
      added == 1 ? std::string("Imported 1 image") : fmt::format("Imported {} images", added);
  const auto part = [&](std::int64_t count, const char* what) {
    if (count > 0) text += fmt::format(" · {} {}", count, what);
  };
  part(duplicates, "already in the project");
  part(unsupported, "not images");
  part(failed, "unreadable");
  // The names directly follow the unreadable count, before the damaged part, so the colon belongs
  // to the right number.
  if (failed > 0 && !failedNames.empty()) text += ": " + failedList();
  part(damaged, "can't be read");
  return text;
}

std::string ImportSummary::failedList() const {
  // Named up to this many; past it, the first ones and how many more.
  constexpr std::size_t named = 3;
  const std::size_t count = failedNames.size();
  // Four names are all shown; five become three "and 2 more", so "and 1 more" never appears.
  const std::size_t shown = count > named + 1 ? named : count;
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += i + 1 == shown && shown == count ? " and " : ", ";
    text += failedNames[i];
  }
  if (shown < count) text += fmt::format(" and {} more", count - shown);
  return text;
}

std::string unreadableFilesWarning(const ImportSummary& summary, std::int64_t unreadable) {
  return fmt::format(
      "{}. Quorvale isn't allowed to read {} of the files chosen: check their permissions, then "
      "import them again.",
      summary.message(), unreadable);
}

}  // namespace quorvale::app
