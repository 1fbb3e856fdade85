/*
 * Turns a frame number of a project into finished, opaque pixels, and works out ahead of time
 * which decoded photos a range of frames needs. A RenderPlan holds the project with its lookups
 * and yields a recipe for a frame; render then draws the clip layers with their captions, joins
 * them in a transition, and adds burn-in text, watermark and fade, in that order. Drawing and
 * prefetching both build clip keys in decodeKey, so they ask the loader for the same image. A
 * layer that shares its pixels is duplicated before anything is drawn on it.
 */
#include "core/render/frame_renderer.hpp"

#include <tbb/parallel_invoke.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/base/numeric.hpp"
#include "core/render/burn_in_text.hpp"
#include "core/render/decode_bucket.hpp"
#include "core/render/image_resampling.hpp"
#include "core/render/pixel_loops.hpp"
#include "core/render/placement_geometry.hpp"
#include "core/render/text_backdrop.hpp"

namespace quorvale {

namespace {

constexpr double overlayMargin = 0.035;  // of the frame height

std::int64_t fontPixels(double share, std::int32_t height) {
  return roundedToInt64(static_cast<double>(height) * share);
}

// The width limit for captions and overlay text, cut down to a whole pixel: a frame 1920 wide
// gives 1728.
std::int64_t maximumTextWidth(std::int32_t width) {
  return static_cast<std::int64_t>(std::trunc(0.9 * static_cast<double>(width)));
}

// The top-left corner of an overlay picture in the frame's rows.
std::pair<std::int32_t, std::int32_t> overlayCorner(OverlayPosition position,
                                                    const PixelImage& overlay, std::int32_t width,
                                                    std::int32_t height) {
  const Point origin = PlacementGeometry::overlayOrigin(
      position, Size{static_cast<double>(overlay.width()), static_cast<double>(overlay.height())},
      Size{static_cast<double>(width), static_cast<double>(height)},
      overlayMargin * static_cast<double>(height));
  // Text and marks land on whole pixels, so they stay as crisp as the rasterizer drew them.
  const auto whole = [](double v) {
    // The clamp to 2^30 either way keeps the cast within int32, however far off the frame the
    // origin lies, and leaves room to add a picture's size to the corner.
    return static_cast<std::int32_t>(
        clamped(roundedToInt64(v), -std::int64_t{1} << 30, std::int64_t{1} << 30));
  };
  return {whole(origin.x), whole(origin.y)};
}

// The finished frame: drawn over opaque black, so every pixel is opaque.
void flattenOverBlack(PixelImage& frame) {
  forEachBand(frame.width(), frame.height(), [&](std::int32_t first, std::int32_t end) {
    for (std::int32_t y = first; y < end; ++y) opaqueOverBlackRow(frame.row(y), frame.width());
  });
}

}  // namespace

// The index and the asset map are built from the member project, because p has already been moved
// from. Members are initialized in the order the class declares them, so project has to stay
// declared ahead of both.
RenderPlan::RenderPlan(Project p, std::unordered_set<Uuid> unshownAssets,
                       std::unordered_set<Uuid> unreadableAssets)
    : project(std::move(p)),
      index(project.clips),
      assets(project.assetsByID()),
      unshown(std::move(unshownAssets)),
      unreadable(std::move(unreadableAssets)) {}

FrameRecipe RenderPlan::recipe(std::int64_t frame) const {
  return FrameRecipe::make(frame, index, project.sequence, project.overlay);
}

FrameRenderer::FrameRenderer(std::shared_ptr<ImageLoader> loader, std::int64_t compositorCacheBytes,
                             DecodeSizes decodeSizes)
    : loader_(std::move(loader)), decodeSizes_(decodeSizes), compositor_(compositorCacheBytes) {}

// The two sides of a transition can get here at the same time through renderClip, so this has to
// stay callable from two threads at once.
std::optional<PixelImage> FrameRenderer::textImage(const Compositor::TextRequest& request) {
  return text_.image(TextRasterizer::Key{request.text, request.fontPixels, request.color,
                                         request.backing, request.alignment, request.maxWidth});
}

// Reports a failed path to the callback and still returns the empty result. Prefetch tasks and
// both sides of a transition call this, so the callback can run on several threads at once.
ImageLoader::Result FrameRenderer::load(const ImageKey& key) const {
  ImageLoader::Result photo = loader_->imageForKey(key);
  if (!photo && onLoadFailure_) onLoadFailure_(key.path);
  return photo;
}

// Gives no key when the project lacks the asset or the plan lists it as unshown; renderClip then
// draws a card, and keyUses skips the sample.
std::optional<ImageKey> FrameRenderer::decodeKey(const ClipSample& sample, const RenderPlan& plan,
                                                 std::int32_t width, std::int32_t height) const {
  const auto asset = plan.assets.find(sample.clip.assetID);
  if (asset == plan.assets.end() || plan.unshown.contains(sample.clip.assetID)) return std::nullopt;
  const MediaAsset& a = asset->second;
  const std::int64_t longer = std::max<std::int64_t>(a.pixelWidth, a.pixelHeight);
  // Without a recorded size there is no shape to fit, so the frame's longer side stands in as the
  // target: in a 1920 by 1080 frame either decode mode then picks 2048.
  const double target = longer > 0 ? PlacementGeometry::decodeTarget(
                                         a.pixelWidth, a.pixelHeight, width, height,
                                         plan.project.effectiveFit(sample.clip), sample.clip)
                                   : static_cast<double>(std::max(width, height));
  return ImageKey{a.path, decodeSizes_ == DecodeSizes::drawn ? drawnDecodeSize(longer, target)
                                                             : decodeBucket(longer, target)};
}

// The clip's photo, or an offline card in its place, with the caption on top. A path goes into
// unloaded only when a load was tried and failed, not when the asset is absent or already known to
// be unshown.
PixelImage FrameRenderer::renderClip(const ClipSample& sample, const RenderPlan& plan,
                                     std::int32_t width, std::int32_t height,
                                     std::vector<std::string>* unloaded) {
  const auto textOf = [this](const Compositor::TextRequest& r) { return textImage(r); };
  const auto asset = plan.assets.find(sample.clip.assetID);
  // With no asset there is no file name for the card, and the early return means no caption is
  // drawn either. The offline card further down does get its caption.
  if (asset == plan.assets.end()) return Compositor::offlineCard("", textOf, width, height);
  const auto key = decodeKey(sample, plan, width, height);
  // Only a photo that may show is loaded; one known not to gets the offline card.
  std::optional<ImageLoader::Result> photo;
  if (key) photo = load(*key);
  if (photo && !*photo && unloaded != nullptr) unloaded->push_back(key->path);
  PixelImage layer =
      photo && *photo ? compositor_.placeClip(
                            **photo, sample.clip, plan.project.effectiveFit(sample.clip),
                            plan.project.sequence.background, sample.motionProgress, width, height)
                      : Compositor::offlineCard(asset->second.fileName, textOf, width, height,
                                                plan.unreadable.contains(asset->first)
                                                    ? Compositor::Unshown::unreadable
                                                    : Compositor::Unshown::offline);
  // The caption becomes part of the clip's layer, so in a transition it moves and mixes with its
  // clip, unlike the burn-in and watermark, which are drawn on the joined frame.
  if (const auto& caption = sample.clip.caption; caption && !caption->text.empty()) {
    const auto image =
        textImage({caption->text, fontPixels(caption->size, height), caption->color,
                   caption->backing, unitX(caption->position), maximumTextWidth(width)});
    if (image && !layer.empty()) {
      if (layer.sharesPixels()) layer = layer.duplicated();
      const auto [x, y] = overlayCorner(caption->position, *image, width, height);
      drawOver(layer, *image, x, y);
    }
  }
  return layer;
}

// Draws nothing when the rasterizer gives no picture. The size is a share of the frame height, and
// the opacity applies to text and backing together.
void FrameRenderer::drawOverlayText(PixelImage& frame, const std::string& text, double sizeShare,
                                    const RGBA& color, bool backing, OverlayPosition position,
                                    double opacity) {
  auto image = textImage({text, fontPixels(sizeShare, frame.height()), color, backing,
                          unitX(position), maximumTextWidth(frame.width())});
  if (!image) return;
  const PixelImage drawn = Compositor::opacity(*image, opacity);
  const auto [x, y] = overlayCorner(position, drawn, frame.width(), frame.height());
  drawOver(frame, drawn, x, y);
}

// Prefers the picture and falls back to the text when the path is empty, the load fails or the
// picture has no width. The size is a share of the frame width for a picture, but of its height
// for text. The picture is asked of the loader directly, so a failure reaches neither the callback
// nor the unloaded list.
void FrameRenderer::drawWatermark(PixelImage& frame, const Watermark& watermark) {
  const std::int32_t width = frame.width();
  if (watermark.imagePath && !watermark.imagePath->empty()) {
    const double drawnWidth = watermark.size * static_cast<double>(width);
    // The longer side is passed as 0 because the picture's size is not known before loading, which
    // selects the fixed ladder. A size of 0.1 in a frame 1920 wide draws 192 pixels, asks for 384
    // and decodes at 512.
    const auto loaded =
        loader_->imageForKey(ImageKey{*watermark.imagePath, decodeBucket(0, 2.0 * drawnWidth)});
    if (loaded && loaded->width() > 0) {
      // One scale for both sides keeps the proportions. The minimum of 1 keeps a thin picture from
      // vanishing: 1000 by 2 drawn 192 wide would have a height of 0.384, which rounds to 0.
      const double scale = drawnWidth / static_cast<double>(loaded->width());
      const auto w = static_cast<std::int32_t>(
          std::max<std::int64_t>(1, roundedToInt64(loaded->width() * scale)));
      const auto h = static_cast<std::int32_t>(
          std::max<std::int64_t>(1, roundedToInt64(loaded->height() * scale)));
      const PixelImage scaled = Compositor::opacity(resizedImage(*loaded, w, h), watermark.opacity);
      const auto [x, y] = overlayCorner(watermark.position, scaled, width, frame.height());
      drawOver(frame, scaled, x, y);
      return;
    }
  }
  if (!watermark.text.empty())
    drawOverlayText(frame, watermark.text, watermark.size, RGBA::white(), false, watermark.position,
                    watermark.opacity);
}

PixelImage FrameRenderer::render(const FrameRecipe& recipe, const RenderPlan& plan,
                                 std::int32_t width, std::int32_t height,
                                 std::vector<std::string>* unloaded) {
  PixelImage frame;
  if (const auto* single = std::get_if<FrameRecipe::Single>(&recipe.content)) {
    frame = renderClip(single->sample, plan, width, height, unloaded);
  } else if (const auto* transition =
                 std::get_if<FrameRecipe::TransitionContent>(&recipe.content)) {
    PixelImage outgoing, incoming;
    // Each side notes its own failures, so the two threads share nothing.
    std::vector<std::string> fromUnloaded, toUnloaded;
    // A null list is passed on as null, so the sides collect paths only when the caller wants
    // them.
    auto* from = unloaded != nullptr ? &fromUnloaded : nullptr;
    auto* to = unloaded != nullptr ? &toUnloaded : nullptr;
    tbb::parallel_invoke(
        [&] { outgoing = renderClip(transition->from, plan, width, height, from); },
        [&] { incoming = renderClip(transition->to, plan, width, height, to); });
    // Merging after both sides have finished, outgoing first, keeps the order independent of
    // thread timing. A photo that fails on both sides is listed twice.
    if (unloaded != nullptr) {
      unloaded->insert(unloaded->end(), fromUnloaded.begin(), fromUnloaded.end());
      unloaded->insert(unloaded->end(), toUnloaded.begin(), toUnloaded.end());
    }
    frame = Compositor::transition(outgoing, incoming, transition->transition.kind,
                                   transition->transition.direction, transition->progress, width,
                                   height);
  } else {
    frame = Compositor::solidColor(RGBA::black(), width, height);
  }
  if (frame.empty()) return frame;
  // A layer may be a picture the compositor keeps in its cache: draw on a copy of our own.
  if (frame.sharesPixels()) frame = frame.duplicated();

  const OverlaySettings& overlay = plan.project.overlay;
  if (overlay.burnIn && !overlay.burnIn->templateText.empty()) {
    // Stays null when no clip owns the frame or the owner's asset is not in the plan; the template
    // is expanded all the same.
    const MediaAsset* asset = nullptr;
    if (recipe.ownerClipIndex) {
      const Clip& owner = plan.index.clips()[static_cast<std::size_t>(*recipe.ownerClipIndex)];
      if (const auto found = plan.assets.find(owner.assetID); found != plan.assets.end())
        asset = &found->second;
    }
    const std::string text =
        BurnInText::expand(overlay.burnIn->templateText, asset, recipe.frame, recipe.ownerClipIndex,
                           plan.project.sequence.frameRate);
    drawOverlayText(frame, text, overlay.burnIn->size, overlay.burnIn->color,
                    overlay.burnIn->backing, overlay.burnIn->position, 1.0);
  }
  if (overlay.watermark) drawWatermark(frame, *overlay.watermark);
  // Assigned back, so no other copy holds the pixels the last pass writes.
  frame = Compositor::dim(frame, recipe.fade);
  // Comes after the fade, so the returned frame is opaque whatever alpha the earlier steps left.
  flattenOverBlack(frame);
  return frame;
}

PixelImage FrameRenderer::image(std::int64_t frame, const RenderPlan& plan, std::int32_t width,
                                std::int32_t height) {
  return render(plan.recipe(frame), plan, width, height);
}

// Lists each distinct key once, in order of first use, with the first and last frame that need it;
// frames in between may not use it. The range is half open and cut to the plan's frames.
std::vector<FrameRenderer::KeyUse> FrameRenderer::keyUses(std::int64_t lower, std::int64_t upper,
                                                          const RenderPlan& plan,
                                                          std::int32_t width,
                                                          std::int32_t height) const {
  std::vector<KeyUse> uses;
  std::unordered_map<ImageKey, std::size_t> seen;  // where each key's use is
  const std::int64_t first = std::max<std::int64_t>(lower, 0);
  const std::int64_t end = std::min(upper, plan.frameCount());
  for (std::int64_t f = first; f < end;) {
    const FrameRecipe recipe = plan.recipe(f);
    const auto samples = recipe.samples();
    std::int64_t next = saturatingAdd(f, 1);
    if (recipe.ownerClipIndex && samples.size() == 1) {
      // A clip's key does not change across the clip, so the rest of its stretch without a
      // transition could only repeat it.
      const std::int64_t clip = *recipe.ownerClipIndex;
      const auto cut = plan.index.cutTransition(clip);
      // The stretch ends where the transition at the cut begins: with the cut at frame 100 and 10
      // frames before it, the walk jumps from 0 to 90, then goes frame by frame while two clips
      // show.
      const std::int64_t stretchEnd =
          cut ? saturatingSub(cut->cutFrame, cut->framesBefore) : plan.index.endFrame(clip);
      // The outer max guarantees progress of at least one frame even when the stretch ends at or
      // before f; without it the loop could stand still.
      next = std::max(next, std::min(stretchEnd, end));
    }
    for (const ClipSample* sample : samples) {
      auto key = decodeKey(*sample, plan, width, height);
      if (!key) continue;
      // The map gets its own copy of the key, since the original is moved into uses only if it is
      // new. The index stored is the place that push is about to fill.
      const auto [at, added] = seen.try_emplace(*key, uses.size());
      if (added) uses.push_back({f, std::move(*key), f});
      // next is exclusive, so a jump from 0 to 90 records 89. Frames are visited in rising order,
      // so a later use can only extend the range.
      uses[at->second].lastFrame = next - 1;
    }
    f = next;
  }
  return uses;
}

std::vector<ImageKey> FrameRenderer::decodeRequests(std::int64_t lower, std::int64_t upper,
                                                    const RenderPlan& plan, std::int32_t width,
                                                    std::int32_t height) const {
  std::vector<ImageKey> keys;
  for (KeyUse& use : keyUses(lower, upper, plan, width, height)) keys.push_back(std::move(use.key));
  return keys;
}

// Loads the range's photos in parallel and drops the results; the gain is the decoded images the
// loader keeps. A stop request ends the queueing, but loads already queued still run and are
// waited for.
void FrameRenderer::prefetch(std::int64_t lower, std::int64_t upper, const RenderPlan& plan,
                             std::int32_t width, std::int32_t height, std::stop_token stop) {
  tbb::task_group group;
  for (const ImageKey& key : decodeRequests(lower, upper, plan, width, height)) {
    if (stop.stop_requested()) break;
    // The key is captured by value because the list it comes from is gone once the loop ends,
    // while tasks may still be running.
    group.run([this, key] { (void)load(key); });
  }
  // The tasks use this renderer, so the call must not return before they finish; a task group also
  // has to be waited on before it is destroyed.
  group.wait();
}

}  // namespace quorvale
