#pragma once

// The failure details and fixed sentences the sandbox check's phases share. Each detail is a
// function of exactly the values it prints; none reads the file system.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/export/export_progress.hpp"
#include "core/model/project.hpp"

namespace quorvale::devmodes::sandbox {

inline constexpr std::string_view containerCheck = "the build runs in the simulated sandbox";

// "12345 bytes".
std::string describeBytes(const ExportResult& result);
// "48 frames in /home/…/Quorvale/Sample": the project's photo count and the folder.
std::string describeSampleFrames(const Project& project, const std::filesystem::path& folder);
// "3 of 48 offline".
std::string describeOffline(std::int64_t offline, const Project& project);
// "frames 72/72, 12345 bytes, 3.0 s, 1 audio tracks": the seconds as the shortest text that
// reads back as the same number, always with a point.
std::string describeExport(const ExportResult& result, const Project& project, double seconds,
                           std::int64_t audioTracks);
// "container: " and the container's data folder.
std::string describeContainer(const std::filesystem::path& dataFolder);

// The check made when the phase text names no phase, and its detail.
inline constexpr std::string_view phaseChoiceCheck = "phase is import, import-more or reopen";
std::string describePhaseChoice(std::string_view phase);
// The failed line of a phase that ended with an error: "import finished without throwing".
std::string phaseErrorCheck(std::string_view phase);

// A whole number with a comma between groups of three digits, whatever the locale: "2,079".
std::string groupedCount(std::int64_t value);

}  // namespace quorvale::devmodes::sandbox
