#pragma once

// A workspace with what a window gives it, and no window: preferences that are never saved, a
// thumbnail store that loads nothing unless told how, a renderer over an image cache of its
// own, the document and its undo stack. The application's benchmarks build their windows and
// panels on it, or derive from it to add their own.

#include <QImage>
#include <QUndoStack>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "app/workspace/workspace.hpp"
#include "bench/qt_bench_application.hpp"
#include "bench/quiet_workspace_options.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"

namespace quorvale::bench {

// What differs from one benchmark's workspace to the next.
struct WorkspaceParts {
  std::int64_t thumbnailBytes = 1 << 20;
  app::ThumbnailStore::Load loadThumbnail = [](const MediaAsset&, std::int64_t) {
    return std::optional<QImage>{};
  };
  std::int64_t imageCacheBytes = 64 << 20;
  app::WorkspaceOptions options = quietWorkspaceOptions();
};

struct HeadlessWorkspace {
  explicit HeadlessWorkspace(Project project, WorkspaceParts parts = {})
      : thumbnails(parts.thumbnailBytes, std::move(parts.loadThumbnail)),
        renderer(std::make_shared<FrameRenderer>(
            std::make_shared<ImageLoader>(std::make_shared<ImageCache>(parts.imageCacheBytes)))),
        document(std::move(project)) {
    workspace = std::make_unique<app::Workspace>(document, preferences, thumbnails, renderer,
                                                 parts.options);
    workspace->setUndoStack(&stack);
  }

  // Widgets need the application before the first of them is made.
  bool application = (qtApplication(), true);
  app::Preferences preferences{std::filesystem::path{}};
  app::ThumbnailStore thumbnails;
  std::shared_ptr<FrameRenderer> renderer;
  app::QuorvaleDocument document;
  QUndoStack stack;
  std::unique_ptr<app::Workspace> workspace;
};

}  // namespace quorvale::bench
