#pragma once

// The core calls behind a workspace's import and relinking, replaceable so that a test can
// hold one at a latch or make grants with a key of its own. Empty members mean the core's.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "core/base/date.hpp"
#include "core/media/file_access.hpp"
#include "core/media/media_importer.hpp"
#include "core/media/media_relinker.hpp"
#include "core/model/access_grant.hpp"
#include "core/model/media_asset.hpp"
#include "core/model/project.hpp"

namespace quorvale::app {

struct MediaWorkOptions {
  using ImportImages = std::function<ImportResult(
      std::span<const std::filesystem::path> urls, std::span<const MediaAsset> existing,
      Date dateAdded, std::int64_t limit, const MediaImporter::Progress& progress,
      FileAccess& registry)>;
  using MakeGrant = std::function<std::optional<AccessGrant>(const std::filesystem::path&)>;
  using SearchFolder = std::function<RelinkReport(
      Project& project, const std::filesystem::path& folder, FileAccess& registry)>;

  ImportImages importImages;  // MediaImporter::importImages
  MakeGrant makeGrant;        // AccessGrant::make
  SearchFolder searchFolder;  // MediaRelinker::relinkInFolder
};

}  // namespace quorvale::app
