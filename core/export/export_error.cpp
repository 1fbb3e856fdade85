#include "core/export/export_error.hpp"

#include <fmt/format.h>

#include <new>

#include "core/base/overloaded.hpp"
#include "core/base/path_text.hpp"

namespace quorvale {

std::string ExportError::errorDescription() const {
  return std::visit(
      Overloaded{
          [](const UnsupportedCodecForContainer& e) {
            return fmt::format("{} can't be saved as {}. Choose QuickTime (.mov).", title(e.codec),
                               title(e.container));
          },
          [](const WriterFailed& e) { return "The export failed: " + e.text; },
          [](const CannotCreateOutput& e) { return "Couldn't create the export file: " + e.text; },
          [](const EmptyTimeline&) {
            return std::string("There's nothing on the timeline to export.");
          },
      },
      value);
}

std::string_view ExportError::recoverySuggestion() const {
  return std::visit(
      Overloaded{
          [](const UnsupportedCodecForContainer&) -> std::string_view {
            return "Choose QuickTime (.mov) as the format, or pick H.264 or HEVC.";
          },
          [](const WriterFailed&) -> std::string_view {
            return "Try HEVC or a smaller resolution scale \u2014 very large frames can exceed "
                   "what "
                   "the video encoder supports. Also check that the disk has free space.";
          },
          [](const CannotCreateOutput&) -> std::string_view {
            return "Choose a folder you can write to, and check that the disk has free space.";
          },
          [](const EmptyTimeline&) -> std::string_view {
            return "Add images to the timeline, then export again.";
          },
      },
      value);
}

std::string fileErrorDescription(const std::error_code& error, const std::filesystem::path& item) {
  return fmt::format("{} (\u201C{}\u201D).", error.message(), lastPathComponent(item.native()));
}

std::string descriptionSentence(std::string text, std::string_view fallback) {
  if (text.empty()) return std::string(fallback);
  if (text.back() != '.') text += '.';
  return text;
}

std::string thrownDescription(const std::exception& error, std::string_view fallback) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "Out of memory.";
  return descriptionSentence(error.what(), fallback);
}

}  // namespace quorvale
