#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/base/pixel_image.hpp"
#include "core/platform/images/load_error.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_key.hpp"

namespace quorvale {

class FileAccess;
struct MediaAsset;

// Turns photo files into decoded pictures at a requested size, upright and in the renderer's
// format. Owns no pictures: every request goes through its cache, which runs the decode on a
// miss and shares it with concurrent requests. Holds no mutable state, so one loader serves
// any number of threads. Every file is read through a file access registry, inside the
// access of the file's own grant when it has one.
class ImageLoader {
 public:
  using Result = std::expected<PixelImage, LoadError>;

  // Reads files through the process's registry. A missing cache is replaced by one that keeps
  // nothing (running decodes are still shared).
  explicit ImageLoader(std::shared_ptr<ImageCache> cache);
  // Reads files through `registry`, which must outlive the loader.
  ImageLoader(std::shared_ptr<ImageCache> cache, FileAccess& registry);

  const std::shared_ptr<ImageCache>& cache() const { return cache_; }

  // The photo at the key's bucket, from the cache or decoded into it.
  Result imageForKey(const ImageKey& key) const;
  // Loads the key's photo into the cache ahead of need unless `wanted` says, under the
  // cache's lock, that it is no longer needed (see `ImageCache::imageIfWanted`).
  void prefetch(const ImageKey& key, const std::function<bool()>& wanted) const;
  // The photo of an asset drawn at `targetPixelSize` pixels: at the bucket that the asset's
  // recorded longer side and the target give (`decodeBucket`).
  Result image(const MediaAsset& asset, std::int64_t targetPixelSize) const;
  Result imageAtTarget(const MediaAsset& asset, double target) const;

  // Decodes a file at once on the calling thread, without any cache: its longer side at most
  // `maxPixelSize` (none, or below 1: full size, decoded from the picture itself). Inside the
  // access of the file's grant when the registry holds one; a file the sandbox does not let
  // the process read fails with `cannotOpen`, as does a missing file, a folder or a named
  // pipe. Camera RAW files (by name) are developed by LibRaw, everything else is decoded by
  // libvips after its content.
  static Result decode(const std::filesystem::path& url, std::optional<std::int64_t> maxPixelSize);
  static Result decode(const std::filesystem::path& url, std::optional<std::int64_t> maxPixelSize,
                       FileAccess& registry);
  // `decode` of the path at a bucket: 0 (or less) is full size, any other the maximum.
  static Result decodePath(const std::string& path, std::int64_t bucket, FileAccess& registry);

 private:
  std::shared_ptr<ImageCache> cache_;
  FileAccess* registry_;
};

}  // namespace quorvale
