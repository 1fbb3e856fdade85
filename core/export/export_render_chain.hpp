#pragma once

// The renderer chains exports draw with: an image cache of the export budget, a loader on it
// and a frame renderer on the loader that decodes each photo at the size it is drawn, apart
// from the window's own, so that an export never competes with the monitor for cache space.

#include <cstdint>
#include <memory>

#include "core/export/frame_source.hpp"
#include "core/export/video_exporter.hpp"
#include "core/media/file_access.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"

namespace quorvale {

// Copies share the chain. Each export lets go of its photos as it passes them, so a chain kept
// for several exports caches nothing from one for the next; the application's exports each
// take a chain of their own (`freshChainPerSource`), which goes when the export ends.
class ExportRenderChain {
 public:
  // Reads photos through `registry`, which must outlive the chain and every source made from it.
  explicit ExportRenderChain(FileAccess& registry = FileAccess::shared(),
                             std::int64_t cacheBytes = ImageCache::exportBudget);

  const std::shared_ptr<FrameRenderer>& renderer() const { return renderer_; }
  const std::shared_ptr<ImageCache>& cache() const { return renderer_->loader()->cache(); }

  // Each export's frames, rendered by this chain's renderer with a prefetcher of their own.
  // The sources keep the chain alive.
  FrameSourceMaker frameSources() const;
  // An exporter whose movies and GIFs both draw through this chain; the caller adds the
  // staging folder, the activity and the soundtrack check it wants.
  VideoExporter::Setup exporterSetup() const;

  // Every source made comes with a chain of its own, dropped with the source.
  static FrameSourceMaker freshChainPerSource(FileAccess& registry = FileAccess::shared());

 private:
  std::shared_ptr<FrameRenderer> renderer_;
};

}  // namespace quorvale
