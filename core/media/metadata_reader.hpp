#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/date.hpp"

namespace quorvale {

class FileAccess;
class SimulatedSandbox;

// What is kept about a photo, read from its header without decoding it.
struct ImageMetadata {
  std::int64_t pixelWidth = 1;  // as displayed: sides swapped for orientations 5…8
  std::int64_t pixelHeight = 1;
  std::int64_t orientation = 1;  // EXIF 1…8; 1 when absent or out of range
  std::optional<Date> dateTaken;
  std::optional<std::string> typeIdentifier;  // of the content, not of the name
  std::int64_t fileSize = 0;                  // 0 when the file system can't tell
  std::optional<Date> dateModified;

  bool operator==(const ImageMetadata&) const = default;
};

// Reads photo headers. Stateless: any thread, many at once.
namespace MetadataReader {

struct MetadataError {
  enum class Kind { unreadable };
  Kind kind = Kind::unreadable;
  std::string path;

  static MetadataError unreadable(std::string path) { return {Kind::unreadable, std::move(path)}; }
  // "“notes.txt” isn't an image Quorvale can read."
  std::string message() const;

  bool operator==(const MetadataError&) const = default;
};

using Result = std::expected<ImageMetadata, MetadataError>;

// Reads the photo inside the access of its own grant, when the registry holds one for the
// path (files inside granted folders need none: their folder stays started).
Result read(const std::filesystem::path& url);
Result read(const std::filesystem::path& url, FileAccess& registry);

// The read itself, with no access handling; the sandbox must already let the process read
// the file. Camera RAW (by extension) through LibRaw, everything else through libvips by
// content. Fails for anything that is not a regular file holding an image of positive size;
// dates, orientation and file facts that can't be read only take their defaults.
Result readProperties(const std::filesystem::path& url);
Result readProperties(const std::filesystem::path& url, const SimulatedSandbox& sandbox);

// An EXIF date text: the first six runs of ASCII digits as year, month, day, hour, minute
// and second (any other characters only separate them), checked (year ≥ 1, month 1…12, day
// 1…31, hour ≤ 23, minute ≤ 59, second ≤ 60) and read as wall-clock time in the given time
// zone ("UTC", "GMT+02:00", "Europe/Paris"; an unknown name is read as UTC). A day the month
// lacks carries into the next month. No date when a check fails, the text has fewer runs or the
// year lies beyond the calendar's range.
std::optional<Date> parseEXIFDate(std::string_view text, std::string_view timeZone);
// The same in the machine's current time zone.
std::optional<Date> parseEXIFDate(std::string_view text);

}  // namespace MetadataReader

}  // namespace quorvale
