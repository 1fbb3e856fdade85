#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/base/clamping.hpp"
#include "core/base/date.hpp"
#include "core/base/json.hpp"
#include "core/base/pixel_size.hpp"
#include "core/base/uuid.hpp"

namespace quorvale {

// One imported photo in the media bin. The photo is referred to by its absolute path and never
// copied; the asset keeps what the bin shows and sorts by, so nothing has to be read from the
// file again. Sizes of 0 stand for values that were not known.
struct MediaAsset {
  Uuid id;
  std::string path;
  // Relative to the folder of the project file, once the project has been saved into one.
  std::optional<std::string> relativePath;
  std::string fileName;
  AtLeast<0> pixelWidth = 0;
  AtLeast<0> pixelHeight = 0;
  AtLeast<0> fileSize = 0;  // bytes
  std::optional<Date> dateTaken;
  std::optional<Date> dateModified;
  Date dateAdded = Date::fromUnixSeconds(0);
  std::optional<std::string> typeIdentifier;

  MediaAsset() = default;
  // Without a file name, the last component of `path` is taken; negative sizes become 0.
  MediaAsset(Uuid id, std::string path, std::optional<std::string> relativePath,
             std::optional<std::string> fileName, std::int64_t pixelWidth, std::int64_t pixelHeight,
             std::int64_t fileSize, std::optional<Date> dateTaken, std::optional<Date> dateModified,
             Date dateAdded, std::optional<std::string> typeIdentifier);

  // The file's location, taken from the path as it stands (not parsed as URL text).
  std::filesystem::path url() const { return std::filesystem::path(path); }
  PixelSize pixelSize() const { return {pixelWidth, pixelHeight}; }

  bool operator==(const MediaAsset&) const = default;
};

// "path" is required; a missing or unreadable "id" gives a fresh identifier, a missing
// "fileName" the last component of the path, a missing "dateAdded" 1 January 1970.
template <>
struct JsonCodec<MediaAsset> {
  static Json encode(const MediaAsset& asset);
  static Decoded<MediaAsset> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::MediaAsset> {
  std::size_t operator()(const quorvale::MediaAsset& asset) const noexcept;
};
