#pragma once

// Small timelines for the clip operation tests: numbered photos, one clip each, and ways to
// read back the clip order and to see whether two lists still share their storage.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/timeline/clip_ops.hpp"

namespace quorvale::testing_support {

inline Uuid numberedID(std::uint8_t kind, std::uint32_t n) {
  std::array<std::uint8_t, 16> bytes{};
  bytes[0] = kind;
  bytes[12] = static_cast<std::uint8_t>(n >> 24);
  bytes[13] = static_cast<std::uint8_t>(n >> 16);
  bytes[14] = static_cast<std::uint8_t>(n >> 8);
  bytes[15] = static_cast<std::uint8_t>(n);
  return Uuid(bytes);
}

inline Uuid assetID(std::uint32_t n) {
  return numberedID(0xA5, n);
}
inline Uuid clipID(std::uint32_t n) {
  return numberedID(0xC1, n);
}

inline MediaAsset numberedPhoto(std::uint32_t n) {
  MediaAsset asset;
  asset.id = assetID(n);
  asset.path = "/Photos/photo " + std::to_string(n) + ".jpg";
  asset.fileName = "photo " + std::to_string(n) + ".jpg";
  return asset;
}

// `count` photos and one clip of `frames` frames per photo: clip n shows photo n.
inline Project timeline(std::uint32_t count, std::int64_t frames = 3) {
  Project project;
  std::vector<MediaAsset> assets;
  std::vector<Clip> clips;
  for (std::uint32_t n = 0; n < count; ++n) {
    assets.push_back(numberedPhoto(n));
    clips.push_back(Clip{.id = clipID(n), .assetID = assetID(n), .durationFrames = frames});
  }
  project.assets.assign(std::move(assets));
  project.clips.assign(std::move(clips));
  return project;
}

// The number of each clip in timeline order; -1 for a clip not made by `timeline`.
inline std::vector<int> order(const Project& project) {
  std::vector<int> out;
  for (const Clip& clip : project.clips) {
    const auto& b = clip.id.bytes();
    bool numbered = b[0] == 0xC1;
    for (std::size_t i = 1; i < 12; ++i) numbered = numbered && b[i] == 0;
    out.push_back(numbered ? (b[12] << 24 | b[13] << 16 | b[14] << 8 | b[15]) : -1);
  }
  return out;
}

inline std::vector<std::int64_t> durations(const Project& project) {
  std::vector<std::int64_t> out;
  for (const Clip& clip : project.clips) out.push_back(clip.durationFrames);
  return out;
}

inline std::unordered_set<Uuid> clipSet(const std::vector<std::uint32_t>& numbers) {
  std::unordered_set<Uuid> ids;
  for (std::uint32_t n : numbers) ids.insert(clipID(n));
  return ids;
}

inline ClipScope scopeOf(const std::vector<std::uint32_t>& numbers) {
  return ClipScope::clips(clipSet(numbers));
}

// Lists that still share storage hold their elements at the same addresses.
template <class T>
bool sharesStorage(const CowList<T>& a, const CowList<T>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (&a[i] != &b[i]) return false;
  return true;
}

}  // namespace quorvale::testing_support
