/*
 * Turns values the caller already holds into the short strings used as check names and failure
 * details. The functions keep no state and fetch nothing themselves, so a text can be built at any
 * point, even after the thing it describes is gone.
 */
#include "devmodes/selfcheck/sandbox/sandbox_texts.hpp"

#include <fmt/format.h>

#include "devmodes/selfcheck/harness/value_forms.hpp"

namespace quorvale::devmodes::sandbox {

std::string describeBytes(const ExportResult& result) {
  return fmt::format("{} bytes", result.fileSize);
}

std::string describeSampleFrames(const Project& project, const std::filesystem::path& folder) {
  return fmt::format("{} frames in {}", project.assets.size(), folder.string());
}

std::string describeOffline(std::int64_t offline, const Project& project) {
  return fmt::format("{} of {} offline", offline, project.assets.size());
}

std::string describeExport(const ExportResult& result, const Project& project, double seconds,
                           std::int64_t audioTracks) {
  return fmt::format("frames {}/{}, {} bytes, {} s, {} audio tracks", result.frameCount,
                     project.totalFrames(), result.fileSize, selfcheck::realText(seconds),
                     audioTracks);
}

std::string describeContainer(const std::filesystem::path& dataFolder) {
  return "container: " + dataFolder.string();
}

std::string describePhaseChoice(std::string_view phase) {
  return fmt::format("got \u201c{}\u201d", phase);
}

std::string phaseErrorCheck(std::string_view phase) {
  return fmt::format("{} finished without throwing", phase);
}

std::string groupedCount(std::int64_t value) {
  const std::string digits = fmt::format("{}", value < 0 ? -value : value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, this one included, are a multiple of
    // three. For 2079 that happens at i = 1 with three left, giving 2,079; i > 0 keeps 999 from
    // starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  // The sign joins only here, so it is never counted as a digit.
  return value < 0 ? "-" + out : out;
}

}  // namespace quorvale::devmodes::sandbox
