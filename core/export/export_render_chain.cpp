/*
 * Builds the renderer that exports draw with and hands it out through frame source makers, which
 * either share one renderer or build a new one for each source.
 */
#include "core/export/export_render_chain.hpp"

#include <utility>

#include "core/export/rendered_frame_source.hpp"
#include "core/render/image_loader.hpp"

namespace quorvale {

ExportRenderChain::ExportRenderChain(FileAccess& registry, std::int64_t cacheBytes)
    : renderer_(std::make_shared<FrameRenderer>(
          std::make_shared<ImageLoader>(std::make_shared<ImageCache>(cacheBytes), registry),
          Compositor::defaultCacheBudget, FrameRenderer::DecodeSizes::drawn)) {}

FrameSourceMaker ExportRenderChain::frameSources() const {
  // Holds the renderer itself, not this object, so the maker stays usable after the chain object
  // is gone.
  return [renderer = renderer_](const Project& project, PixelSize outputSize) {
    return std::make_unique<RenderedFrameSource>(renderer, project, outputSize);
  };
}

VideoExporter::Setup ExportRenderChain::exporterSetup() const {
  VideoExporter::Setup setup;
  setup.frames = frameSources();  // the exporter draws its GIFs from the same sources
  return setup;
}

FrameSourceMaker ExportRenderChain::freshChainPerSource(FileAccess& registry) {
  // Keeps only the registry's address, so the registry must outlive the maker too.
  return [registry = &registry](const Project& project, PixelSize outputSize) {
    // Local to the call: the source's share of the renderer keeps alive what it needs.
    const ExportRenderChain chain(*registry);
    return std::make_unique<RenderedFrameSource>(chain.renderer(), project, outputSize);
  };
}

}  // namespace quorvale
