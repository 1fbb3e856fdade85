/*
 * Turns photo requests into images, going through a shared cache. A request for an asset is
 * reduced to a path and a bucket; the cache answers it or calls back into the decode on the
 * requesting thread. The decode reads the file inside the registry's access call and picks the raw
 * or the vips decoder by path. Calling it directly bypasses the cache.
 */
#include "core/render/image_loader.hpp"

#include <algorithm>
#include <utility>

#include "core/media/file_access.hpp"
#include "core/model/media_asset.hpp"
#include "core/platform/images/image_types.hpp"
#include "core/platform/images/photo_file.hpp"
#include "core/platform/images/raw_photo_decoder.hpp"
#include "core/platform/images/vips_photo_decoder.hpp"
#include "core/render/decode_bucket.hpp"

namespace quorvale {

ImageLoader::ImageLoader(std::shared_ptr<ImageCache> cache)
    : ImageLoader(std::move(cache), FileAccess::shared()) {}

// A null cache becomes one with budget 0, so the other methods need no null check: running decodes
// are still shared, but pictures that cost anything are not kept. The registry is held by address
// and must outlive the loader.
ImageLoader::ImageLoader(std::shared_ptr<ImageCache> cache, FileAccess& registry)
    : cache_(cache ? std::move(cache) : std::make_shared<ImageCache>(0)), registry_(&registry) {}

ImageLoader::Result ImageLoader::imageForKey(const ImageKey& key) const {
  FileAccess& registry = *registry_;
  return cache_->image(key, [&registry](const ImageKey& wanted) {
    return decodePath(wanted.path, wanted.bucket, registry);
  });
}

// The result is dropped, errors included; the gain is the image left in the cache. A failure is
// not remembered, so a later request decodes again.
void ImageLoader::prefetch(const ImageKey& key, const std::function<bool()>& wanted) const {
  FileAccess& registry = *registry_;
  (void)cache_->imageIfWanted(
      key,
      [&registry](const ImageKey& loaded) {
        return decodePath(loaded.path, loaded.bucket, registry);
      },
      wanted);
}

ImageLoader::Result ImageLoader::image(const MediaAsset& asset,
                                       std::int64_t targetPixelSize) const {
  return imageAtTarget(asset, static_cast<double>(targetPixelSize));
}

ImageLoader::Result ImageLoader::imageAtTarget(const MediaAsset& asset, double target) const {
  // A bucket limits the longer side, so a 3000 × 4000 photo is measured as 4000.
  const std::int64_t longerSide = std::max(asset.pixelWidth.value(), asset.pixelHeight.value());
  return imageForKey({asset.path, decodeBucket(longerSide, target)});
}

ImageLoader::Result ImageLoader::decode(const std::filesystem::path& url,
                                        std::optional<std::int64_t> maxPixelSize) {
  return decode(url, maxPixelSize, FileAccess::shared());
}

ImageLoader::Result ImageLoader::decode(const std::filesystem::path& url,
                                        std::optional<std::int64_t> maxPixelSize,
                                        FileAccess& registry) {
  const std::string path = url.string();
  // A missing, zero or negative limit becomes 0, meaning full size; 800 stays 800.
  const std::int64_t maxSide = maxPixelSize.value_or(0) >= 1 ? *maxPixelSize : 0;
  return registry.withAccess(path, [&]() -> Result {
    if (path.empty() || !registry.sandbox().permitsRead(url)) {
      return std::unexpected(LoadError::cannotOpen(path));
    }
    // Only a starting value: each branch below replaces it or returns.
    PhotoDecodeResult decoded = std::unexpected(LoadError::Kind::cannotOpen);
    if (isCameraRawPath(url)) {
      auto bytes = readPhotoFile(url);
      if (!bytes) return std::unexpected(LoadError::cannotOpen(path));
      decoded = decodeCameraRaw(*bytes, maxSide);
    } else {
      // Room for a camera's headers, its thumbnail and colour profile among them, before the
      // picture's data, which a plain JPEG's decoder then reads on from the file.
      constexpr std::size_t headBytes = std::size_t{256} << 10;
      auto file = PhotoFile::open(url, headBytes);
      if (!file) return std::unexpected(LoadError::cannotOpen(path));
      decoded = decodePhotoWithVips(*file, maxSide);
    }
    // The decoders report just a kind of error, so the path is added here.
    if (!decoded) return std::unexpected(LoadError{decoded.error(), path});
    return std::move(*decoded);
  });
}

ImageLoader::Result ImageLoader::decodePath(const std::string& path, std::int64_t bucket,
                                            FileAccess& registry) {
  return decode(std::filesystem::path(path),
                bucket >= 1 ? std::optional<std::int64_t>(bucket) : std::nullopt, registry);
}

}  // namespace quorvale
