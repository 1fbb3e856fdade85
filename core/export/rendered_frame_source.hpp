#pragma once

// The real pictures of an export: each frame rendered by the frame renderer at the output
// size, with the photos of the coming frames decoded ahead into the renderer's cache.

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/base/pixel_size.hpp"
#include "core/export/frame_source.hpp"
#include "core/model/project.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/prefetcher.hpp"
#include "core/timeline/frame_recipe.hpp"

namespace quorvale {

// One export of one project version: its render plan and its prefetcher, over a renderer that
// may serve other exports before and after it.
class RenderedFrameSource : public FrameSource {
 public:
  RenderedFrameSource(std::shared_ptr<FrameRenderer> renderer, const Project& project,
                      PixelSize outputSize, std::int64_t processorCount = activeProcessorCount());

  // Photos of the timeline that can't be read when the source is made show as placeholders
  // from the start, as the export sheet warned.
  //
  // The frame at `size`; an empty picture only when `stop` is requested.
  PixelImage render(const FrameRecipe& recipe, PixelSize size, std::stop_token stop) override;
  std::vector<std::string> vanishedPhotos() const override;
  void advance(std::int64_t frame) override;
  void cancelPrefetch() override;
  // The photos no later frame draws leave the renderer's cache.
  void framesDoneBefore(std::int64_t frame) override;
  // One frame at a time, though the renderer is safe from many threads. Each frame's compositing
  // is spread over the cores already, and the photos of the coming frames decode meanwhile in
  // the prefetcher; a second frame drawn at once would hold another frame-sized canvas and
  // its photo (about 20 MiB at 1080p, a fifth of what the export holds besides the encoder)
  // for no gain in speed that a 24-megapixel timelapse shows.
  std::size_t concurrentRenders() const override { return concurrentRenderCount; }

  static constexpr std::size_t concurrentRenderCount = 1;

  const RenderPlan& plan() const { return plan_; }
  const Prefetcher& prefetcher() const { return prefetcher_; }

 private:
  std::shared_ptr<FrameRenderer> renderer_;
  RenderPlan plan_;
  mutable std::mutex vanishedLock_;
  std::vector<std::string> vanished_;  // file names, in the order they failed
  std::unordered_set<std::string> vanishedPaths_;
  // Last: its loads stop before the plan and renderer go.
  Prefetcher prefetcher_;
};

}  // namespace quorvale
