#include "core/export/rendered_frame_source.hpp"

#include <limits>
#include <utility>

#include "core/base/numeric.hpp"
#include "core/base/path_text.hpp"
#include "core/platform/files/regular_file.hpp"

namespace quorvale {

namespace {

std::int32_t pixels(std::int64_t side) {
  return static_cast<std::int32_t>(
      clamped<std::int64_t>(side, 1, std::numeric_limits<std::int32_t>::max()));
}

// The timeline's photos that can't be read now: they export as placeholders from the start.
std::unordered_set<Uuid> unshownAssets(const Project& project) {
  std::unordered_set<Uuid> unshown;
  const auto used = project.clipCountsByAsset();
  for (const MediaAsset& asset : project.assets) {
    if (used.contains(asset.id) && regularFileProblem(asset.url())) unshown.insert(asset.id);
  }
  return unshown;
}

}  // namespace

RenderedFrameSource::RenderedFrameSource(std::shared_ptr<FrameRenderer> renderer,
                                         const Project& project, PixelSize outputSize,
                                         std::int64_t processorCount)
    : renderer_(std::move(renderer)),
      plan_(project, unshownAssets(project)),
      prefetcher_(*renderer_, plan_, pixels(outputSize.width), pixels(outputSize.height),
                  processorCount) {}

PixelImage RenderedFrameSource::render(const FrameRecipe& recipe, PixelSize size,
                                       std::stop_token stop) {
  if (stop.stop_requested()) return {};
  std::vector<std::string> unloaded;
  PixelImage picture =
      renderer_->render(recipe, plan_, pixels(size.width), pixels(size.height), &unloaded);
  // A photo that fails to decode but is still in place stays a placeholder, as it would have
  // been from the start; one whose file went away vanished during the export.
  for (const std::string& path : unloaded) {
    if (!regularFileProblem(path)) continue;
    const std::lock_guard lock(vanishedLock_);
    if (vanishedPaths_.insert(path).second) vanished_.push_back(lastPathComponent(path));
  }
  return picture;
}

std::vector<std::string> RenderedFrameSource::vanishedPhotos() const {
  const std::lock_guard lock(vanishedLock_);
  return vanished_;
}

void RenderedFrameSource::advance(std::int64_t frame) {
  prefetcher_.advance(frame);
}

void RenderedFrameSource::cancelPrefetch() {
  prefetcher_.cancel();
}

void RenderedFrameSource::framesDoneBefore(std::int64_t frame) {
  prefetcher_.finishedBefore(frame);
}

}  // namespace quorvale
