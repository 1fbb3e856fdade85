#include "core/export/rendered_frame_source.hpp"

#include <limits>
#include <utility>

#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

std::int32_t pixels(std::int64_t side) {
  return static_cast<std::int32_t>(
      clamped<std::int64_t>(side, 1, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

RenderedFrameSource::RenderedFrameSource(std::shared_ptr<FrameRenderer> renderer,
                                         const Project& project, PixelSize outputSize,
                                         std::int64_t processorCount)
    : renderer_(std::move(renderer)),
      plan_(project),
      prefetcher_(*renderer_, plan_, pixels(outputSize.width), pixels(outputSize.height),
                  processorCount) {}

PixelImage RenderedFrameSource::render(const FrameRecipe& recipe, PixelSize size,
                                       std::stop_token stop) {
  if (stop.stop_requested()) return {};
  return renderer_->render(recipe, plan_, pixels(size.width), pixels(size.height));
}

void RenderedFrameSource::advance(std::int64_t frame) {
  prefetcher_.advance(frame);
}

void RenderedFrameSource::cancelPrefetch() {
  prefetcher_.cancel();
}

}  // namespace quorvale
