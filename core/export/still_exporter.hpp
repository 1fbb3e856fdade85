#pragma once

// Writes one output frame of a project as a PNG or JPEG file, rendered exactly as a movie
// export renders it (same recipe, same renderer), at the sequence size times a scale.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"
#include "core/export/export_error.hpp"
#include "core/export/frame_source.hpp"
#include "core/model/project.hpp"

namespace quorvale::StillExporter {

enum class Format { png, jpeg };

// "png" or "jpg" (the stored text of `jpeg` is "jpeg").
std::string_view fileExtension(Format format);

// The still the application's Export Frame command asks for.
inline constexpr double defaultScale = 1.0;
inline constexpr double defaultJPEGQuality = 0.92;

// Renders frame `frame` of `project` at the sequence size times `scale` (brought into
// 0.05…1; NaN counts as 0.05) with a source that `frames` makes, and writes it to
// `destination` as `format`; a JPEG at `jpegQuality` 0…1 (brought into that range; NaN
// counts as 0). A frame outside the timeline shows the background and overlays only.
//
// The file is encoded in memory and written beside the destination, then renamed over it: on
// any failure a file already at the destination is unchanged and no partial file is left.
// Fails with `writerFailed` "Couldn't render frame N." when the frame can't be made,
// `cannotCreateOutput` with the destination's path when the file can't be created there, and
// `writerFailed` "Couldn't write NAME." when it can't be encoded or written.
std::expected<void, ExportError> exportFrame(std::int64_t frame, const Project& project,
                                             Format format,
                                             const std::filesystem::path& destination,
                                             const FrameSourceMaker& frames,
                                             double scale = defaultScale,
                                             double jpegQuality = defaultJPEGQuality);

}  // namespace quorvale::StillExporter

namespace quorvale {

// No fallback: text that names no format gives none (`caseNamed`).
template <>
struct EnumCases<StillExporter::Format> {
  static constexpr std::array cases{
      std::pair{StillExporter::Format::png, std::string_view{"png"}},
      std::pair{StillExporter::Format::jpeg, std::string_view{"jpeg"}}};
};

}  // namespace quorvale
