#pragma once

// The texts of the command bar's sequence summary and of the status bar: what the window holds
// and what it is doing. Pure, so every rule can be checked without a window.

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

#include "app/editor/editor_values.hpp"
#include "core/base/frame_rate.hpp"
#include "core/model/export_settings.hpp"

namespace quorvale::app {

struct SequenceSummaryText {
  QString size;    // "1920 × 1080"
  QString rate;    // "30 fps"
  QString length;  // "00:00:05:00" or "150 frames"
  QString accessibilityLabel;

  bool operator==(const SequenceSummaryText&) const = default;
};

SequenceSummaryText sequenceSummaryText(std::int64_t width, std::int64_t height,
                                        const FrameRate& rate, std::int64_t totalFrames,
                                        bool showFrameNumbers);

struct StatusContents {
  std::int64_t assetCount = 0;
  std::int64_t clipCount = 0;
  std::int64_t selectedCount = 0;
  std::int64_t totalFrames = 0;
  FrameRate rate;
  std::int64_t estimatedBytes = 0;
  ExportContainer container = ExportContainer::mp4;
  VideoCodec codec = VideoCodec::h264;
  std::int64_t offlineCount = 0;     // photos whose file can't be found or opened
  std::int64_t unreadableCount = 0;  // photos whose file is there but can't be read
};

// The left part: the bin or the clips, the selection, the length, the estimate, the photos
// offline and those that can't be read.
// Clip and selection counts are grouped in the user's locale.
QString statusSummaryText(const StatusContents& contents);

// The format's name as the estimate gives it: "GIF", or the codec's title.
QString formatName(ExportContainer container, VideoCodec codec);

// The right part, at most one item, by precedence.
struct ImportActivity {
  QString text;  // "Looking for images…", "Importing 12 of 48…"
  double value = 0;
  double total = 1;
  bool operator==(const ImportActivity&) const = default;
};
struct MessageActivity {
  QString text;
  bool warning = false;
  bool operator==(const MessageActivity&) const = default;
};
struct TextActivity {
  QString text;  // "Generating thumbnails…", "Playing at 2×"
  bool operator==(const TextActivity&) const = default;
};
using Activity = std::variant<std::monostate, ImportActivity, MessageActivity, TextActivity>;

// `autosaveFailure`: why the window's autosave copy can't be written, while it can't; it
// stands until a copy is written, behind an import and a passing message.
Activity statusActivity(const std::optional<ImportProgress>& import,
                        const std::optional<StatusMessage>& message,
                        const std::optional<std::string>& autosaveFailure,
                        std::int64_t pendingThumbnails, double playbackRate);

}  // namespace quorvale::app
