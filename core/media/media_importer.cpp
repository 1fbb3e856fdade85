#include "core/media/media_importer.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>

#include "core/base/canonical_path.hpp"
#include "core/base/natural_order.hpp"
#include "core/base/path_text.hpp"
#include "core/media/folder_walk.hpp"
#include "core/media/metadata_reader.hpp"
#include "core/platform/images/image_types.hpp"
#include "core/platform/system/bounded_parallel_for.hpp"
#include "core/platform/system/processor_count.hpp"

namespace quorvale::MediaImporter {

namespace fs = std::filesystem;

namespace {

struct FoundImage {
  fs::path url;           // as given or found
  std::string canonical;  // its identity
};

struct Selection {
  std::vector<FoundImage> images;  // in natural order of their canonical paths
  std::vector<fs::path> unsupported;
};

bool isLinkToFile(const FolderItem& item) {
  if (item.type != fs::file_type::symlink) return false;
  std::error_code error;
  return fs::is_regular_file(fs::status(item.path, error)) && !error;
}

Selection expand(std::span<const fs::path> urls, FileAccess& registry) {
  Selection selection;
  const auto sortFile = [&](const fs::path& file) {
    if (isSupportedImage(file)) {
      selection.images.push_back({file, {}});
    } else {
      selection.unsupported.push_back(file);
    }
  };
  for (const fs::path& url : urls) {
    // An item given directly is taken as it resolves, links included: the user chose it.
    std::error_code error;
    const fs::file_status status = fs::status(url, error);
    if (error || !fs::exists(status)) {
      selection.unsupported.push_back(url);
    } else if (fs::is_directory(status) && !isPackageFolder(url)) {
      const bool listed = registry.withAccess(url.string(), [&] {
        return walkFolder(url, registry.sandbox(), [&](const FolderItem& item) {
          // A link to a file counts as that file (albums are often folders of links); its
          // target is the photo's identity, so a photo met twice is still one. Subfolders,
          // packages, links to folders, broken links and devices are passed over silently.
          if (item.isRegularFile() || isLinkToFile(item)) sortFile(item.path);
        });
      });
      // A folder that can't be read at all is reported, not lost without a word.
      if (!listed) selection.unsupported.push_back(url);
    } else if (fs::is_regular_file(status)) {
      sortFile(url);
    } else {
      selection.unsupported.push_back(url);  // a package, a device, a pipe
    }
  }

  for (FoundImage& image : selection.images) image.canonical = canonicalPath(image.url.string());
  // The whole path is the key: folder by folder, then by name. Equal paths keep their order.
  std::stable_sort(selection.images.begin(), selection.images.end(),
                   [](const FoundImage& a, const FoundImage& b) {
                     return naturalLess(a.canonical, b.canonical);
                   });
  return selection;
}

}  // namespace

bool isSupportedImage(const fs::path& url) {
  const std::string extension = url.extension().string();
  if (extension.size() < 2) return false;
  const ImageType* type = imageTypeForExtension(std::string_view(extension).substr(1));
  if (type == nullptr) return false;
  return type->isCameraRaw || readableImageTypes().contains(std::string(type->identifier));
}

Collected collect(std::span<const fs::path> urls, FileAccess& registry) {
  Selection selection = expand(urls, registry);
  Collected collected;
  collected.images.reserve(selection.images.size());
  for (FoundImage& image : selection.images) collected.images.push_back(std::move(image.url));
  collected.unsupported = std::move(selection.unsupported);
  return collected;
}

ImportResult importImages(std::span<const fs::path> urls, std::span<const MediaAsset> existing,
                          Date dateAdded, std::int64_t limit, const Progress& progress,
                          FileAccess& registry) {
  Selection selection = expand(urls, registry);
  ImportResult result;
  result.unsupported = std::move(selection.unsupported);

  std::unordered_set<std::string> known;
  known.reserve(existing.size() + selection.images.size());
  for (const MediaAsset& asset : existing) known.insert(canonicalPath(asset.path));
  std::vector<const FoundImage*> toRead;
  for (const FoundImage& image : selection.images) {
    if (known.insert(image.canonical).second) {
      toRead.push_back(&image);
    } else {
      result.duplicates.push_back(image.url);
    }
  }

  // Results are kept by position, so the order never depends on which read finished first.
  std::vector<std::optional<ImageMetadata>> metadata(toRead.size());
  std::mutex progressLock;
  std::int64_t finished = 0;
  const auto total = static_cast<std::int64_t>(toRead.size());
  boundedParallelFor(toRead.size(), limit, [&](std::size_t i) {
    auto read = MetadataReader::read(toRead[i]->canonical, registry);
    if (read) metadata[i] = std::move(*read);
    if (progress) {
      const std::lock_guard guard(progressLock);
      progress(++finished, total);
    }
  });

  for (std::size_t i = 0; i < toRead.size(); ++i) {
    const FoundImage& image = *toRead[i];
    if (!metadata[i]) {
      result.failed.push_back(image.url);
      continue;
    }
    const ImageMetadata& m = *metadata[i];
    result.assets.emplace_back(Uuid::random(), image.canonical, std::nullopt,
                               lastPathComponent(image.canonical), m.pixelWidth, m.pixelHeight,
                               m.fileSize, m.dateTaken, m.dateModified, dateAdded,
                               m.typeIdentifier);
  }
  return result;
}

std::int64_t defaultReadLimit() {
  return std::max<std::int64_t>(4, activeProcessorCount());
}

}  // namespace quorvale::MediaImporter
