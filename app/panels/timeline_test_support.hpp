/*
 * Builds a whole Workspace for a test, with playback's callbacks swapped for inert ones, and
 * offers free functions that feed widgets mouse events and read back pixels. Construction runs in
 * a fixed order: photo files, then text size, then the workspace, then its undo stack. A test sets
 * a layout, sends events, and judges the outcome by editor state, by undo texts or by an image
 * from render.
 */
#pragma once

// A workspace for the timeline's tests with photos whose files exist (so they are online) and
// a thumbnail store that hands out a solid picture, plus ways to render the timeline and send
// it mouse events as a user would.

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <fstream>

#include "app/panels/timeline_renderer.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app::testing {

inline const QColor thumbnailColour{0, 200, 0};

struct TimelineFixture {
  // The photos' files exist (so they are online) unless `online` is false.
  explicit TimelineFixture(Project project, bool online = true)
      : document(prepare(std::move(project), online)) {
    WorkspaceOptions options;
    options.playback.timer = false;
    options.playback.render = [](std::int64_t, const RenderPlan&, PixelSize) {
      return QImage(4, 4, QImage::Format_RGBA8888);
    };
    options.playback.prefetch = [](std::int64_t, std::int64_t, const RenderPlan&, PixelSize,
                                   std::stop_token) {};
    options.playback.soundtrack.makeOutput = [] { return makeNullAudioOutput([] { return 0.0; }); };
    // Set before the workspace is made, so the lane positions that tests write as plain numbers
    // are those of small text.
    preferences.setTextSize(TextSize::small);
    workspacePointer =
        std::make_unique<Workspace>(document, preferences, thumbnails, renderer, options);
    workspacePointer->setUndoStack(&undo);
    workspacePointer->refreshMissingAssets();
  }

  Workspace& workspace() { return *workspacePointer; }
  EditorState& editor() { return workspacePointer->editor(); }

  // Stops at the undo index, so a step that was undone is left out even while it can still be
  // redone.
  std::vector<std::string> steps() const {
    std::vector<std::string> names;
    for (int i = 0; i < undo.index(); ++i) names.push_back(undo.text(i).toStdString());
    return names;
  }

  // A frame lands at x = inset + frame * pixelsPerFrame - scrollX: with 2 points a frame and the
  // default inset, frame 30 is at 70.
  void setLayout(double pixelsPerFrame, double scrollX = 0, double inset = 10) {
    TimelineLayout layout;
    layout.pixelsPerFrame = pixelsPerFrame;
    layout.scrollX = scrollX;
    layout.leadingInset = inset;
    editor().setLayout(layout);
  }

  QImage render(QSize size, double dpr = 1,
                std::optional<TimelineRenderer::TrimTooltip> trim = {}) {
    // Sized in device pixels while drawing stays in points: 200 by 100 at a ratio of 2 gives 400
    // by 200 pixels.
    QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    QPainter painter(&image);
    TimelineRenderer(workspace(), QSizeF(size), trim).draw(painter);
    painter.end();
    return image;
  }

  // Runs from the initialiser of document, so it may use only members declared above that one,
  // such as folder.
  Project prepare(Project project, bool online) {
    if (online) {
      std::vector<MediaAsset> assets(project.assets.begin(), project.assets.end());
      for (MediaAsset& asset : assets) {
        asset.path = (folder.path() + QStringLiteral("/") + QString::fromStdString(asset.fileName))
                         .toStdString();
        std::ofstream(asset.path) << "photo";
      }
      project.assets.assign(std::move(assets));
    }
    return project;
  }

  // Members are destroyed from the bottom up: the workspace goes before the preferences, store and
  // undo stack it was given, and the application goes last.
  TestApplication application;
  QTemporaryDir folder;
  std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(16 << 20);
  std::shared_ptr<FrameRenderer> renderer =
      std::make_shared<FrameRenderer>(std::make_shared<ImageLoader>(cache));
  Preferences preferences{std::filesystem::path(folder.path().toStdString()) / "preferences.json"};
  ThumbnailStore thumbnails{1 << 20, [](const MediaAsset&, std::int64_t) {
                              QImage image(32, 24, QImage::Format_RGB32);
                              image.fill(thumbnailColour);
                              return std::optional<QImage>{image};
                            }};
  QUndoStack undo;
  QuorvaleDocument document;
  std::unique_ptr<Workspace> workspacePointer;
};

// The colour of the pixel under a point given in points.
inline QColor pixelAt(const QImage& image, double x, double y) {
  const double dpr = image.devicePixelRatio();
  return image.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
}

// Compares each channel alone and ignores alpha: with the default, (0, 200, 0) matches (2, 198, 1)
// but not (3, 200, 0).
inline bool near(const QColor& a, const QColor& b, int tolerance = 2) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF point,
                      Qt::KeyboardModifiers modifiers = {}) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  // A move counts as a drag, with the left button held but not the cause of the event; a release
  // reports nothing held.
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, point, widget->mapToGlobal(point), button, buttons, modifiers);
  QCoreApplication::sendEvent(widget, &event);
}

}  // namespace quorvale::app::testing
