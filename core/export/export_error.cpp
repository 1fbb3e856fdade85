/*
 * Turns a failed export into the words the user reads. Both members visit the variant in `value`
 * with one lambda per case and no catch-all, so a case added to the variant won't compile until
 * each member has a text for it. The free functions work at the other end: they make an error, or
 * the text that goes into one, from an error code or an exception.
 */
#include "core/export/export_error.hpp"

#include <fmt/format.h>

#include <new>

#include "core/base/overloaded.hpp"
#include "core/base/path_text.hpp"

namespace quorvale {

// Texts carried by the error go in as they are, except the soundtrack's reason, which is finished
// as a sentence here. Whoever builds `writerFailed` or `cannotCreateOutput` therefore supplies the
// closing full stop.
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
          [](const DestinationInUse& e) {
            // Each use fills the middle of one sentence, so its words must read on from the file
            // name: “Trip.mp4” is an open project, so the export can't replace it.
            const char* what = "";
            switch (e.use) {
              case DestinationInUse::Use::openProject:
                what = "is an open project";
                break;
              case DestinationInUse::Use::photo:
                what = "is a photo this project uses";
                break;
              case DestinationInUse::Use::soundtrack:
                what = "is this project's soundtrack";
                break;
              case DestinationInUse::Use::watermark:
                what = "is this project's watermark image";
                break;
            }
            return fmt::format("\u201C{}\u201D {}, so the export can't replace it.", e.fileName,
                               what);
          },
          [](const DiskFull& e) {
            return fmt::format(
                "The disk is full: there isn't enough free space for the export "
                "(\u201C{}\u201D).",
                e.folderName);
          },
          [](const UnreadableSoundtrack& e) {
            return fmt::format("Couldn't read the soundtrack \u201C{}\u201D: {}", e.fileName,
                               descriptionSentence(e.reason, "It can't be read."));
          },
          [](const PhotosBecameUnreadable& e) {
            // Three names are spelled out and the rest counted: five files give “a”, “b”, “c” and
            // 2 more.
            constexpr std::size_t named = 3;
            std::string names;
            for (std::size_t i = 0; i < e.fileNames.size() && i < named; ++i) {
              if (i > 0) names += ", ";
              names += fmt::format("\u201C{}\u201D", e.fileNames[i]);
            }
            // With three names or fewer there is no rest to count, and the unsigned subtraction
            // below would wrap round.
            if (e.fileNames.size() > named)
              names += fmt::format(" and {} more", e.fileNames.size() - named);
            return fmt::format(
                "The export stopped: {} could no longer be read ({}). Nothing "
                "was saved.",
                e.fileNames.size() == 1 ? "a photo" : "photos", names);
          },
      },
      value);
}

// The views point at string literals, so they stay valid after the error is gone. A suggestion put
// together at run time would need another return type.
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
          [](const DestinationInUse&) -> std::string_view {
            return "Choose another name or folder for the export.";
          },
          [](const DiskFull&) -> std::string_view {
            return "Free some space on the disk, or choose a folder on another disk, then export "
                   "again.";
          },
          [](const UnreadableSoundtrack&) -> std::string_view {
            return "Choose another soundtrack file in the inspector, or remove the soundtrack, "
                   "then export again.";
          },
          [](const PhotosBecameUnreadable&) -> std::string_view {
            return "Check that the disk or folder holding the photos is still there, then export "
                   "again.";
          },
      },
      value);
}

// Only the last component of the path is named, so an error about /home/a/Movies/Trip.mp4 shows
// “Trip.mp4” without its folders.
std::string fileErrorDescription(const std::error_code& error, const std::filesystem::path& item) {
  return fmt::format("{} (\u201C{}\u201D).", error.message(), lastPathComponent(item.native()));
}

ExportError writeFailure(const std::error_code& error, const std::filesystem::path& folder,
                         std::string text) {
  // The first test compares with a portable condition, so a platform's own code for a full disk
  // matches too. `std::errc` has no name for an exhausted quota, so that one is compared as an
  // exact code, category included, where the platform defines it. In both cases `text` is dropped,
  // since `diskFull` carries only the folder's name.
  if (error == std::errc::no_space_on_device
#ifdef EDQUOT
      || error == std::error_code(EDQUOT, std::generic_category())
#endif
  ) {
    return ExportError::diskFull(lastPathComponent(folder.native()));
  }
  return ExportError::writerFailed(std::move(text));
}

std::string descriptionSentence(std::string text, std::string_view fallback) {
  // Tested first because `back()` on an empty string is undefined. The fallback is returned
  // untouched, so it must bring its own full stop.
  if (text.empty()) return std::string(fallback);
  if (text.back() != '.') text += '.';
  return text;
}

std::string thrownDescription(const std::exception& error, std::string_view fallback) {
  // The pointer form of the cast yields null for other types instead of throwing, and it also
  // matches classes derived from `std::bad_alloc`. Their `what()` is a library's wording, not a
  // sentence for the user.
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "Out of memory.";
  return descriptionSentence(error.what(), fallback);
}

}  // namespace quorvale
