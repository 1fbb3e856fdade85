#pragma once

// What the bin asks of the window beyond the workspace's own operations: importing dropped
// files, the import panel and the locate panel for one offline photo. The shell points these
// at the workspace's import and relink operations; unset ones do nothing.

#include <filesystem>
#include <functional>
#include <vector>

#include "core/model/media_asset.hpp"

namespace quorvale::app {

struct BinServices {
  // Files dropped on the bin, imported without an insert index.
  std::function<void(std::vector<std::filesystem::path>)> importFiles;
  std::function<void()> presentImportPanel;
  std::function<void(const MediaAsset&)> presentLocatePanel;
};

}  // namespace quorvale::app
