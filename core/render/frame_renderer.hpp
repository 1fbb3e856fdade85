#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/pixel_image.hpp"
#include "core/model/project.hpp"
#include "core/render/compositor.hpp"
#include "core/render/image_key.hpp"
#include "core/render/image_loader.hpp"
#include "core/render/text_rasterizer.hpp"
#include "core/timeline/frame_recipe.hpp"
#include "core/timeline/timeline_index.hpp"

namespace quorvale {

// What a render needs of one project version, built once and reused for all its frames.
struct RenderPlan {
  Project project;
  TimelineIndex index;
  std::unordered_map<Uuid, MediaAsset> assets;
  // Photos known not to be shown (offline or not decodable): drawn as the offline card at
  // once, without trying their files on every frame.
  std::unordered_set<Uuid> unshown;
  // Of those, the ones whose file is in place but can't be read: their card says so.
  std::unordered_set<Uuid> unreadable;

  explicit RenderPlan(Project project, std::unordered_set<Uuid> unshown = {},
                      std::unordered_set<Uuid> unreadable = {});

  std::int64_t frameCount() const { return index.totalFrames(); }
  PixelSize canvasSize() const { return project.sequence.size(); }
  FrameRecipe recipe(std::int64_t frame) const;
};

// Makes the picture of one output frame: the one place a frame is composed, so the monitor,
// the previews and every exporter show the same picture for the same frame and size. Safe to
// use from several threads at once; the two sides of a transition are built concurrently.
class FrameRenderer {
 public:
  // The sizes photos are decoded at: the buckets, so that a cached picture serves a monitor
  // whose size changes; or the sizes they are drawn at (`drawnDecodeSize`), for an export,
  // whose frames keep one size and which has no use for the larger pictures.
  enum class DecodeSizes { buckets, drawn };

  explicit FrameRenderer(std::shared_ptr<ImageLoader> loader,
                         std::int64_t compositorCacheBytes = Compositor::defaultCacheBudget,
                         DecodeSizes decodeSizes = DecodeSizes::buckets);

  // Exactly width × height, opaque, sRGB. Never fails: a photo that cannot be shown is the
  // offline card in its clip's place. The paths of photos that were tried and failed to load
  // are added to `unloaded` when one is given (not those the plan knows not to show).
  PixelImage render(const FrameRecipe& recipe, const RenderPlan& plan, std::int32_t width,
                    std::int32_t height, std::vector<std::string>* unloaded = nullptr);
  PixelImage image(std::int64_t frame, const RenderPlan& plan, std::int32_t width,
                   std::int32_t height);

  // The photo keys that rendering the frames lower..<upper asks for, in first-use order.
  std::vector<ImageKey> decodeRequests(std::int64_t lower, std::int64_t upper,
                                       const RenderPlan& plan, std::int32_t width,
                                       std::int32_t height) const;
  // A key with the first and the last frame of lower..<upper whose rendering asks for it.
  struct KeyUse {
    std::int64_t frame = 0;
    ImageKey key;
    std::int64_t lastFrame = 0;
    bool operator==(const KeyUse&) const = default;
  };
  // The same keys with their first and last frames, in ascending order of the first.
  std::vector<KeyUse> keyUses(std::int64_t lower, std::int64_t upper, const RenderPlan& plan,
                              std::int32_t width, std::int32_t height) const;
  // Decodes those photos into the cache; stops adding work once `stop` is requested.
  void prefetch(std::int64_t lower, std::int64_t upper, const RenderPlan& plan, std::int32_t width,
                std::int32_t height, std::stop_token stop = {});
  std::optional<ImageKey> decodeKey(const ClipSample& sample, const RenderPlan& plan,
                                    std::int32_t width, std::int32_t height) const;

  const std::shared_ptr<ImageLoader>& loader() const { return loader_; }

  // Hears the path of each photo that fails to load for a render or a prefetch, on the thread
  // that tried it, so the owner can stop asking for it. Set before the renderer is first used.
  using LoadFailureHandler = std::function<void(const std::string& path)>;
  void setLoadFailureHandler(LoadFailureHandler handler) { onLoadFailure_ = std::move(handler); }

 private:
  ImageLoader::Result load(const ImageKey& key) const;
  PixelImage renderClip(const ClipSample& sample, const RenderPlan& plan, std::int32_t width,
                        std::int32_t height, std::vector<std::string>* unloaded);
  std::optional<PixelImage> textImage(const Compositor::TextRequest& request);
  // A text picture of the overlay kind (size share of the height, alignment of the grid cell),
  // drawn over `frame` at its place.
  void drawOverlayText(PixelImage& frame, const std::string& text, double sizeShare,
                       const RGBA& color, bool backing, OverlayPosition position, double opacity);
  void drawWatermark(PixelImage& frame, const Watermark& watermark);

  std::shared_ptr<ImageLoader> loader_;
  DecodeSizes decodeSizes_;
  LoadFailureHandler onLoadFailure_;
  Compositor compositor_;
  TextRasterizer text_;
};

}  // namespace quorvale
