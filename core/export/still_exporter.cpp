/*
 * Takes one frame to a file in a straight line of steps: check the destination against the files
 * the project uses, make the recipe, render it, encode it in memory, write the bytes. A step that
 * fails ends the call with its own error. Because the disk is written last, a failure in rendering
 * or encoding has nothing to undo. The helpers at the top decide whether a failed write is
 * reported as a file that can't be made or as one that couldn't be written.
 */
#include "core/export/still_exporter.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/numeric.hpp"
#include "core/base/path_text.hpp"
#include "core/export/export_destination.hpp"
#include "core/export/still_image_encoder.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/timeline/frame_recipe.hpp"
#include "core/timeline/timeline_index.hpp"

namespace quorvale::StillExporter {

namespace {

namespace fs = std::filesystem;

// Errors that say the file can't be made at that place at all, rather than that writing it
// went wrong.
bool meansCannotCreate(const std::error_code& error) {
  // The values below are errno numbers. A code from another category may share a number and mean
  // something else, so it counts as a failed write.
  if (error.category() != std::generic_category() && error.category() != std::system_category())
    return false;
  switch (error.value()) {
    case EACCES:
    case EPERM:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EROFS:
    case ENAMETOOLONG:
    case ELOOP:
      return true;
    default:
      return false;
  }
}

std::string cannotWrite(const fs::path& destination) {
  return fmt::format("Couldn't write {}.", lastPathComponent(destination.native()));
}

}  // namespace

std::string_view fileExtension(Format format) {
  return format == Format::jpeg ? "jpg" : "png";
}

std::expected<void, ExportError> exportFrame(std::int64_t frame, const Project& project,
                                             Format format, const fs::path& destination,
                                             const FrameSourceMaker& frames, double scale,
                                             double jpegQuality) {
  if (auto refused = refusedDestination(destination, filesUsedBy(project)))
    return std::unexpected(std::move(*refused));
  const PixelSize size = project.sequence.size().scaled(clamped(scale, 0.05, 1.0));
  const TimelineIndex index(project.clips);
  const FrameRecipe recipe = FrameRecipe::make(frame, index, project.sequence, project.overlay);

  const std::unique_ptr<FrameSource> source = frames ? frames(project, size) : nullptr;
  PixelImage picture;
  if (source) picture = source->render(recipe, size, {});
  if (source) {
    // Asked before the picture is checked, so that lost photos are reported by name even when the
    // picture came out empty as well.
    if (auto vanished = source->vanishedPhotos(); !vanished.empty())
      return std::unexpected(ExportError::photosBecameUnreadable(std::move(vanished)));
  }
  // Without a source `picture` is still empty, so a missing source, an empty picture and a wrong
  // size end in the same error.
  if (picture.empty() || picture.width() != size.width || picture.height() != size.height)
    return std::unexpected(
        ExportError::writerFailed(fmt::format("Couldn't render frame {}.", frame)));

  // The encoder takes whole percents: 0.92 arrives as 92.
  const std::optional<std::vector<char>> bytes =
      format == Format::jpeg
          ? StillImageEncoder::jpeg(
                picture, static_cast<int>(roundedToInt64(clamped(jpegQuality, 0.0, 1.0) * 100.0)))
          : StillImageEncoder::png(picture);
  if (!bytes) return std::unexpected(ExportError::writerFailed(cannotWrite(destination)));

  if (const auto written = writeFileAtomically(destination, *bytes); !written) {
    if (meansCannotCreate(written.error()))
      return std::unexpected(ExportError::cannotCreateOutput(destination.string()));
    return std::unexpected(
        writeFailure(written.error(), destination.parent_path(), cannotWrite(destination)));
  }
  return {};
}

}  // namespace quorvale::StillExporter
