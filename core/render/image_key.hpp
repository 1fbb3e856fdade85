#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvale {

// A photo at a decode size: its path as the asset stores it, and the bucket, the most pixels of
// the decoded image's longer side (0: the photo at full size). Ordered by path, then bucket.
struct ImageKey {
  std::string path;
  std::int64_t bucket = 0;

  auto operator<=>(const ImageKey&) const = default;
  bool operator==(const ImageKey&) const = default;
};

// Whether an image decoded at bucket `cached` can stand in for one at bucket `wanted`: a
// full-size image serves every request, any other only requests for a bucket no larger than
// its own, and a full-size request only a full-size image. Images are never scaled down, so a
// request may receive an image larger than it asked for.
constexpr bool bucketServes(std::int64_t cached, std::int64_t wanted) {
  return cached == 0 || (wanted != 0 && cached >= wanted);
}

}  // namespace quorvale

template <>
struct std::hash<quorvale::ImageKey> {
  std::size_t operator()(const quorvale::ImageKey& key) const noexcept;
};
