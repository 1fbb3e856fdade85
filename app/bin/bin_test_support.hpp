/*
 * Builds a whole workspace from a short list of photo descriptions, so that a test can say which
 * photos exist, which are offline and how often they are used. The fixture turns each description
 * into an asset and its clips, writes a small file for those that are online, and then creates the
 * document and the workspace on top. Playback, prefetching and sound are replaced by stubs that
 * need no device or timer. The members depend on each other, so their order of declaration
 * matters.
 */
#pragma once

// A workspace over a small project for the bin's tests: photos with readable files in a
// temporary folder (some left offline on request), a thumbnail store whose loads paint a flat
// colour at once, and the kit's theme installed so pixels can be probed.

#include <QApplication>
#include <QTemporaryDir>
#include <QUndoStack>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/audio_output.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/workspace/workspace.hpp"
#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale::app::testing {

using quorvale::testing_support::assetID;
using quorvale::testing_support::clipID;

struct BinPhoto {
  std::string name;
  std::int64_t width = 1920;
  std::int64_t height = 1080;
  std::int64_t bytes = 2'400'000;
  bool offline = false;
  // How many clips in the timeline show this photo.
  int uses = 0;
};

// Photos "photo 0.jpg" … with the given offline numbers and usage.
inline std::vector<BinPhoto> numberedPhotos(int count, std::set<int> offline = {},
                                            std::vector<std::pair<int, int>> uses = {}) {
  std::vector<BinPhoto> photos;
  for (int n = 0; n < count; ++n) {
    // File sizes grow with the number, photo 3 having 1,030,000 bytes, so an order by size has no
    // ties.
    photos.push_back({.name = "photo " + std::to_string(n) + ".jpg",
                      .bytes = 1'000'000 + n * 10'000,
                      .offline = offline.contains(n)});
  }
  // Each pair is a photo number and its clip count. The number must be below count, as the access
  // is not checked.
  for (auto [n, clips] : uses) photos[static_cast<std::size_t>(n)].uses = clips;
  return photos;
}

// Turns a path into a hue, so a test can work out which colour a thumbnail has to show. The value
// holds within one run, and two paths can share one of the 360 hues.
inline QColor photoColour(const std::string& path) {
  const auto hash = std::hash<std::string>{}(path);
  return QColor::fromHsv(static_cast<int>(hash % 360), 140, 200);
}

struct BinFixture {
  explicit BinFixture(const std::vector<BinPhoto>& photos) {
    // The static makes the theme install once per process, however many fixtures are built. qApp
    // is set by then, because the application member is constructed before this body runs.
    static bool themed = [] {
      Theme::install(*qApp);
      return true;
    }();
    (void)themed;
    Project project;
    std::vector<MediaAsset> assets;
    std::vector<Clip> clips;
    for (std::size_t n = 0; n < photos.size(); ++n) {
      const BinPhoto& photo = photos[n];
      MediaAsset asset;
      asset.id = assetID(static_cast<std::uint32_t>(n));
      asset.fileName = photo.name;
      asset.path = (folder.path() + "/" + QString::fromStdString(photo.name)).toStdString();
      asset.pixelWidth = photo.width;
      asset.pixelHeight = photo.height;
      asset.fileSize = photo.bytes;
      // Photos 2, 5, 8 and so on have no date, so tests also meet undated items; the others lie an
      // hour apart per number.
      if (n % 3 != 2)
        asset.dateTaken = Date::fromUnixSeconds(1.7e9 + static_cast<double>(n) * 3600.0);
      // An offline photo has a path but no file behind it. The file of an online one holds a
      // single byte, whatever size the asset states.
      if (!photo.offline) std::ofstream(asset.path) << "x";
      for (int use = 0; use < photo.uses; ++use) {
        // The id comes from the running number of clips over all photos, so it stays unique when
        // several photos are used.
        clips.push_back(Clip{.id = clipID(static_cast<std::uint32_t>(clips.size())),
                             .assetID = asset.id,
                             .durationFrames = 3});
      }
      assets.push_back(std::move(asset));
    }
    project.assets.assign(std::move(assets));
    project.clips.assign(std::move(clips));
    document = std::make_unique<QuorvaleDocument>(std::move(project));
    WorkspaceOptions options;
    options.playback.timer = false;
    options.playback.render = [](std::int64_t, const RenderPlan&, PixelSize) {
      return QImage(4, 4, QImage::Format_RGBA8888);
    };
    options.playback.prefetch = [](std::int64_t, std::int64_t, const RenderPlan&, PixelSize,
                                   std::stop_token) {};
    // The output's clock stands at zero.
    options.playback.soundtrack.makeOutput = [] { return makeNullAudioOutput([] { return 0.0; }); };
    workspace = std::make_unique<Workspace>(*document, preferences, thumbnails, renderer, options);
    workspace->setUndoStack(&undo);
  }

  Uuid id(int n) const { return assetID(static_cast<std::uint32_t>(n)); }
  // Lists the steps in effect, oldest first. Steps already undone lie at or past index() and are
  // left out: three steps and one undo give two names.
  std::vector<std::string> steps() const {
    std::vector<std::string> names;
    for (int i = 0; i < undo.index(); ++i) names.push_back(undo.text(i).toStdString());
    return names;
  }

  // Members are destroyed in reverse, so the workspace goes first, then the document and the undo
  // stack it refers to, and the application last. Moving a member changes this.
  qt_test::TestApplication application;
  QTemporaryDir folder;
  std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(16 << 20);
  std::shared_ptr<FrameRenderer> renderer =
      std::make_shared<FrameRenderer>(std::make_shared<ImageLoader>(cache));
  Preferences preferences{std::filesystem::path{}};
  ThumbnailStore thumbnails{64 << 20, [](const MediaAsset& asset, std::int64_t side) {
                              // Thumbnails are landscape at 3 to 2, whatever the photo's own
                              // shape: a side of 96 gives 96 by 64.
                              QImage image(static_cast<int>(side), static_cast<int>(side * 2 / 3),
                                           QImage::Format_ARGB32_Premultiplied);
                              image.fill(photoColour(asset.path));
                              return std::optional<QImage>(image);
                            }};
  QUndoStack undo;
  std::unique_ptr<QuorvaleDocument> document;
  std::unique_ptr<Workspace> workspace;
};

}  // namespace quorvale::app::testing
