#pragma once

// The sample pictures the program draws for itself (it ships no photos): one day of sky, a sun
// that rises, climbs and sets, and two layers of hills, each picture a JPEG file with an EXIF
// capture date 15 minutes after the previous one, and the sample project made of them.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "core/base/date.hpp"
#include "core/base/pixel_image.hpp"
#include "core/base/pixel_size.hpp"
#include "core/export/export_error.hpp"
#include "core/model/project.hpp"

namespace quorvale {

namespace SampleMediaGenerator {

inline constexpr std::int64_t defaultCount = 48;
inline constexpr PixelSize defaultSize{1920, 1080};
// Between the capture dates of two neighbouring pictures.
inline constexpr double captureInterval = 900.0;
// The first capture date of the sample project: 21 June 2026, 05:00:00 UTC.
inline constexpr Date sampleProjectFirstDate = Date::fromUnixSeconds(1782018000.0);
inline constexpr double sampleProjectQuality = 0.9;

// The sample folder can't be made; the system's error, with the folder.
struct FolderError {
  std::error_code code;
  std::filesystem::path folder;

  // "Permission denied (“Sample”)."
  std::string message() const;
  bool operator==(const FolderError&) const = default;
};

using Failure = std::variant<FolderError, ExportError>;

// The text the application shows for a failure.
std::string message(const Failure& failure);

// "Quorvale/Sample" in the user's data folder (under the temporary folder when the user has
// none). Worked out on each call; nothing is created.
std::filesystem::path sampleFolder();

// "Sunrise 001.jpg" for index 0, "Sunrise 002.jpg" for 1, …
std::string fileName(std::int64_t index);

// The picture of index `index` of `count` (the time of day runs from sunrise at index 0 to
// sunset at the last index; a single picture shows noon), opaque, of `width` × `height`
// pixels (sides below 1 count as 1). Pure and safe from any thread.
PixelImage drawImage(std::int64_t index, std::int64_t count, std::int32_t width,
                     std::int32_t height, bool label, bool grain);

// The speckle laid over pictures drawn with grain: 512 × 512, premultiplied, made once per
// process from a fixed seed, so every run draws the same grain.
const PixelImage& grainTile();

// A date as EXIF writes it, in the machine's current time zone: "2026:06:21 07:00:00".
std::string exifDateText(Date date);

// Writes the picture as a JPEG of the given quality (0…1) with the capture date as its EXIF
// DateTimeOriginal. The file appears whole or not at all: a reader never sees it half written.
// Fails with `cannotCreateOutput` when the file can't be put in place, and `writerFailed`
// ("Couldn't write Sunrise 001.jpg.") when the picture can't be encoded.
std::expected<void, ExportError> writeJPEG(const PixelImage& image,
                                           const std::filesystem::path& file, Date captureDate,
                                           double quality);

// Creates the folder (with its parents) and writes pictures 0 … count − 1 into it, overwriting
// files of the same names, with at most max(1, concurrency) pictures drawn and encoded at once
// and started in index order. Returns the files in picture order. A folder that can't be made
// fails before anything is drawn; a picture that can't be written stops the pictures not yet
// started and fails with the first error, leaving the files already written on disk.
std::expected<std::vector<std::filesystem::path>, Failure> writeImages(
    const std::filesystem::path& folder, std::int64_t count, PixelSize size, bool grain, bool label,
    double quality, Date firstCaptureDate, std::int64_t concurrency);

// The sample project: a timelapse of `size` with one 3-frame clip per picture and fades of 6
// frames in and out. The pictures (labelled, without grain, quality 0.9, from
// `sampleProjectFirstDate`) are written only when one of them is missing. Runs at once (two
// windows, or two processes) take turns writing, so none writes pictures another is reading.
std::expected<Project, Failure> makeSampleProject(const std::filesystem::path& folder,
                                                  std::int64_t count, PixelSize size);

}  // namespace SampleMediaGenerator

}  // namespace quorvale
