#pragma once

// What the export stage expects of the files it reads back, and the texts it prints about
// them, as plain functions of the values read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devmodes/selfcheck/exporting/gif_header.hpp"
#include "devmodes/selfcheck/harness/movie_probe.hpp"

namespace quorvale::devmodes {

// The start project's timeline: 144 frames at 24 fps, 6 s.
inline constexpr std::int64_t expectedFrames = 144;
inline constexpr double expectedSeconds = 6.0;

// The codec and size, 24 fps within 0.01, 6 s within half a millisecond and 144 frames.
bool videoAsPromised(const selfcheck::Probe& probe, std::string_view codec, double width,
                     double height);
// An AAC soundtrack within 0.05 s of 6 s.
bool aacAsLongAsTheVideo(const selfcheck::Probe& probe);

// "{frames} frames, {width}×{height}", a size the file doesn't give as 0.
std::string gifFramesAndSize(const GIFHeader& header);
// Whether the GIF holds `frames` frames of `width` × `height`.
bool gifAsPromised(const GIFHeader& header, std::int64_t frames, std::int64_t width,
                   std::int64_t height);

// Judgements on the region differences of frame 72 between the plain and the overlay export;
// a region without a value (no picture, nothing covered) never passes. The burn-in must show
// where it is drawn and nowhere else.
bool burnInShows(std::optional<double> burnInRegion, std::optional<double> untouchedRegion);
bool captionShows(std::optional<double> captionRegion);

// The names in a folder, sorted; none when it can't be listed.
std::optional<std::vector<std::string>> folderEntries(const std::filesystem::path& folder);

// What a cancelled export left: the frames done when it was cancelled (none before the
// first report), whether its file exists, the staging folder's entries (none when it can't
// be listed), and the session's state after it ended.
struct CancelledExport {
  std::optional<std::int64_t> framesAtCancel;
  std::int64_t totalFrames = 0;
  bool fileExists = false;
  std::optional<std::vector<std::string>> stagingLeftovers;
  bool idle = false;
  bool cancelledNote = false;
};
// Stopped part-way (at least one frame, not all), nothing left, idle with the note.
bool leftNothing(const CancelledExport& cancelled);
// "stopped at N frames; staging: [...]", or "staging: unreadable".
std::string cancelDetail(const CancelledExport& cancelled);

}  // namespace quorvale::devmodes
