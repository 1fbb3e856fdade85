#pragma once

// A workspace over a real document and undo stack, with preferences in memory, a thumbnail
// store that never decodes and a renderer of its own, for the workspace's tests.

#include <QUndoStack>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/audio_output.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/workspace/workspace.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale::app::testing {

using qt_test::processEventsUntil;
using qt_test::processPendingEvents;
using qt_test::TestApplication;

using quorvale::testing_support::assetID;
using quorvale::testing_support::clipID;
using quorvale::testing_support::numberedPhoto;
using quorvale::testing_support::timeline;

struct WorkspaceFixture {
  // The workspace uses `sharedThumbnails` instead of its own store when given one.
  explicit WorkspaceFixture(Project project = {}, WorkspaceOptions options = {},
                            ThumbnailStore* sharedThumbnails = nullptr)
      : document(std::move(project)) {
    // Frames are "rendered" at once and counted; nothing plays by itself or makes a sound.
    options.playback.timer = false;
    options.playback.render = [renders = renders](std::int64_t, const RenderPlan&, PixelSize) {
      ++*renders;
      return QImage(4, 4, QImage::Format_RGBA8888);
    };
    options.playback.prefetch = [](std::int64_t, std::int64_t, const RenderPlan&, PixelSize,
                                   std::stop_token) {};
    options.playback.soundtrack.makeOutput = [] { return makeNullAudioOutput([] { return 0.0; }); };
    workspace = std::make_unique<Workspace>(document, preferences,
                                            sharedThumbnails ? *sharedThumbnails : thumbnails,
                                            renderer, options);
    workspace->setUndoStack(&undo);
  }

  // The action names on the undo stack, oldest first, up to its current index.
  std::vector<std::string> steps() const {
    std::vector<std::string> names;
    for (int i = 0; i < undo.index(); ++i) names.push_back(undo.text(i).toStdString());
    return names;
  }

  // Frames rendered so far (counted on the render worker).
  int renderCount() const { return renders->load(); }

  TestApplication application;
  std::shared_ptr<std::atomic<int>> renders = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(64 << 20);
  std::shared_ptr<FrameRenderer> renderer =
      std::make_shared<FrameRenderer>(std::make_shared<ImageLoader>(cache));
  Preferences preferences{std::filesystem::path{}};
  ThumbnailStore thumbnails{
      1 << 20, [](const MediaAsset&, std::int64_t) { return std::optional<QImage>{}; }};
  QUndoStack undo;
  QuorvaleDocument document;
  std::unique_ptr<Workspace> workspace;
};

// Marks the photos at `path` unreadable, as a failed decode of their file does, and waits
// until the workspace has taken it in.
inline void noteDamaged(Workspace& workspace, const std::string& path) {
  const std::size_t before = workspace.unreadableAssetIDs().size();
  workspace.noteUndecodable(path);
  processEventsUntil([&] { return workspace.unreadableAssetIDs().size() > before; });
}

}  // namespace quorvale::app::testing
