/*
 * Judges values read back from exported files and words the details printed beside those
 * judgements. Apart from folderEntries, which lists a directory, the functions depend on their
 * arguments alone. A folder listing travels through CancelledExport into leftNothing for the
 * verdict and cancelDetail for the text.
 */
#include "devmodes/selfcheck/exporting/export_expectations.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "devmodes/selfcheck/harness/picture_sampling.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"

namespace quorvale::devmodes {

bool videoAsPromised(const selfcheck::Probe& probe, std::string_view codec, double width,
                     double height) {
  return probe.codec == codec && probe.width == width && probe.height == height &&
         std::fabs(probe.fps - 24.0f) < 0.01f &&
         std::fabs(probe.duration - expectedSeconds) < 0.0005 && probe.frames == expectedFrames;
}

bool aacAsLongAsTheVideo(const selfcheck::Probe& probe) {
  // The codec is a four-character code, so the trailing space is part of the value compared.
  return probe.audioCodec == "aac " && std::fabs(probe.audioDuration - expectedSeconds) < 0.05;
}

std::string gifFramesAndSize(const GIFHeader& header) {
  return fmt::format("{} frames, {}×{}", header.frames, header.width.value_or(0),
                     header.height.value_or(0));
}

bool gifAsPromised(const GIFHeader& header, std::int64_t frames, std::int64_t width,
                   std::int64_t height) {
  // An empty optional never equals a number, so a header without a size fails here even though its
  // text shows 0.
  return header.frames == frames && header.width == width && header.height == height;
}

bool burnInShows(std::optional<double> burnInRegion, std::optional<double> untouchedRegion) {
  return selfcheck::differs(burnInRegion, 0.05) && untouchedRegion && *untouchedRegion < 0.01;
}

bool captionShows(std::optional<double> captionRegion) {
  return selfcheck::differs(captionRegion, 0.05);
}

std::optional<std::vector<std::string>> folderEntries(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order; sorting makes the list comparable and its printed
  // form stable.
  std::sort(names.begin(), names.end());
  return names;
}

bool leftNothing(const CancelledExport& cancelled) {
  const bool partWay = cancelled.framesAtCancel && *cancelled.framesAtCancel >= 1 &&
                       *cancelled.framesAtCancel < cancelled.totalFrames;
  // The listing must exist as well as be empty, so a staging folder that couldn't be read doesn't
  // pass as a clean one.
  return partWay && !cancelled.fileExists && cancelled.stagingLeftovers &&
         cancelled.stagingLeftovers->empty() && cancelled.idle && cancelled.cancelledNote;
}

std::string cancelDetail(const CancelledExport& cancelled) {
  const std::string staging = cancelled.stagingLeftovers
                                  ? selfcheck::listText(*cancelled.stagingLeftovers)
                                  : std::string("unreadable");
  return fmt::format("stopped at {} frames; staging: {}", cancelled.framesAtCancel.value_or(0),
                     staging);
}

}  // namespace quorvale::devmodes
