#pragma once

// The texts the snapshot mode prints and writes: its errors, the rectangles of the tour
// geometry lines and the index file.

#include <QRectF>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvale::devmodes::snapshots {

// In double quotes, with double quotes and backslashes inside escaped by a backslash.
std::string quoted(std::string_view text);

// The two errors of the mode itself, as printed: cannotCapture("03-bin-grid"),
// liveSwitchDiffers(3).
std::string cannotCapture(std::string_view name);
std::string liveSwitchDiffers(std::int64_t count);

// ["a", "b"]: each path quoted, separated by a comma and a space.
std::string quotedList(const std::vector<std::string>& paths);

// "(10, 21, 300 × 120)": x, y, width and height of the normalised rectangle, no decimals.
std::string rectText(const QRectF& rect);

struct IndexEntry {
  std::string name;
  std::string description;

  bool operator==(const IndexEntry&) const = default;
};

// One "NAME.png — DESC" line per entry, each ended by a line feed; a lone line feed for none.
std::string indexText(const std::vector<IndexEntry>& entries);

}  // namespace quorvale::devmodes::snapshots
