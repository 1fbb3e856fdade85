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
  part(damaged, "can't be read");
  return text;
}

std::string unreadableFilesWarning(const ImportSummary& summary, std::int64_t unreadable) {
  return fmt::format(
      "{}. Quorvale isn't allowed to read {} of the files chosen: check their permissions, then "
      "import them again.",
      summary.message(), unreadable);
}

}  // namespace quorvale::app
