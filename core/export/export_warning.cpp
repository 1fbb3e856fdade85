/*
 * Puts export warnings into the sentences the user reads, checks before an export whether its
 * soundtrack can be read, and hashes warnings for unordered containers. The text and the hash both
 * visit the variant inside the warning, so a new case needs a branch in both. The soundtrack check
 * stores the file system's answer as the reason, which the text later quotes.
 */
#include "core/export/export_warning.hpp"

#include <fmt/format.h>

#include "core/base/hashing.hpp"
#include "core/base/overloaded.hpp"
#include "core/base/path_text.hpp"
#include "core/platform/files/regular_file.hpp"
#include "core/platform/system/system_error_text.hpp"

namespace quorvale {

std::string ExportWarning::message() const {
  // std::visit needs one return type from all branches, which is why plain literals are wrapped in
  // std::string.
  return std::visit(
      Overloaded{
          [](const OfflineMedia& w) {
            // Just a count of 1 takes the singular; 0 would read "0 images are offline".
            if (w.count == 1)
              return std::string("1 image is offline and will export as a placeholder.");
            return fmt::format("{} images are offline and will export as placeholders.", w.count);
          },
          [](const UnreadableMedia& w) {
            if (w.count == 1)
              return std::string("1 image can't be read and will export as a placeholder.");
            return fmt::format("{} images can't be read and will export as placeholders.", w.count);
          },
          [](const H264SizeTooLarge& w) {
            return fmt::format("H.264 may not encode {}\u00D7{}. HEVC handles larger frames.",
                               w.size.width, w.size.height);
          },
          [](const CodecNeedsQuickTime& w) {
            return fmt::format("{} needs the QuickTime (.mov) format.", title(w.codec));
          },
          [](const LargeGIF& w) {
            return fmt::format(
                "This GIF has {} frames and may be very large. Try a smaller size or frame rate.",
                w.frames);
          },
          [](const EmptyTimeline&) { return std::string("The timeline is empty."); },
          [](const UnreadableSoundtrack& w) {
            // The full stop is added here, so the reason must come without one.
            return fmt::format("The soundtrack \u201C{}\u201D can't be read: {}.", w.fileName,
                               w.reason);
          },
      },
      value);
}

std::optional<ExportWarning> soundtrackWarning(const Project& project,
                                               const ExportSettings& settings) {
  // Settings and mute state come first, so a soundtrack the export leaves out costs no file access
  // and gives no warning even when its file is gone.
  if (settings.container == ExportContainer::gif || !settings.includeAudio) return std::nullopt;
  if (!project.soundtrack || project.soundtrack->muted) return std::nullopt;
  const auto problem = regularFileProblem(project.soundtrack->url());
  if (!problem) return std::nullopt;
  return ExportWarning::unreadableSoundtrack(lastPathComponent(project.soundtrack->path),
                                             errorText(*problem));
}

}  // namespace quorvale

std::size_t std::hash<quorvale::ExportWarning>::operator()(
    const quorvale::ExportWarning& w) const noexcept {
  using W = quorvale::ExportWarning;
  // The case index is hashed beside the payload, so 2 offline images and a GIF of 2 frames give
  // the hash different input. Fields hashed must be among those operator== compares, or equal
  // warnings could hash apart.
  const std::size_t index = w.value.index();
  return std::visit(
      quorvale::Overloaded{
          [&](const W::OfflineMedia& c) { return quorvale::hashValues(index, c.count); },
          [&](const W::UnreadableMedia& c) { return quorvale::hashValues(index, c.count); },
          [&](const W::H264SizeTooLarge& c) { return quorvale::hashValues(index, c.size); },
          [&](const W::CodecNeedsQuickTime& c) {
            return quorvale::hashValues(index, static_cast<int>(c.codec));
          },
          [&](const W::LargeGIF& c) { return quorvale::hashValues(index, c.frames); },
          [&](const W::EmptyTimeline&) { return quorvale::hashValues(index); },
          [&](const W::UnreadableSoundtrack& c) {
            return quorvale::hashValues(index, c.fileName, c.reason);
          },
      },
      w.value);
}
