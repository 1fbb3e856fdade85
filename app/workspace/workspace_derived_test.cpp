// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
// clang-format on

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>

#include "app/platform/qimage_pixels.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/platform/av/audio_test_files.hpp"
#include "core/render/image_key.hpp"
#include "core/timeline/clip_ops.hpp"

namespace quorvale::app {
namespace {

using testing::assetID;
using testing::clipID;
using testing::numberedPhoto;
using testing::timeline;
using testing::WorkspaceFixture;

// Undoing the import must take effect everywhere at once: the summary, index, usage counts,
// missing set, bin selection, clip selection and anchor all have to drop what the import brought,
// while clips 0 and 1 stay as they were.
TEST(WorkspaceDerivedState, UndoOfAnImportPrunesBothSelectionsAndRebuildsIndexAndUsage) {
  WorkspaceFixture f(timeline(2, 10));
  Workspace& w = *f.workspace;
  // An import: two new photos, each with a clip.
  w.apply(QStringLiteral("Import 2 Images"), [](Project& p) {
    // Numbers 7 and 8 keep the new identifiers clear of 0 and 1, which the starting timeline uses.
    // Position 2 puts the new clips after the two existing ones.
    const std::vector<MediaAsset> photos{numberedPhoto(7), numberedPhoto(8)};
    ClipOps::addAssets(photos, p);
    ClipOps::insertClips(std::vector<Uuid>{assetID(7), assetID(8)}, 2, p);
  });
  // The two starting clips take 2 x 10 = 20 frames, so the imported pair accounts for the other
  // 60, or 30 each.
  ASSERT_EQ(w.timeline(), (TimelineSummary{4, 80}));
  // The bin selection mixes one photo that survives the undo with two that don't, so the test
  // tells pruning apart from clearing. The anchor sits on the last imported clip, so it has to be
  // reset.
  w.editor().setBinSelection({assetID(0), assetID(7), assetID(8)});
  w.selectAll();
  w.editor().setSelectionAnchor(w.clipIDs()[3]);

  // The spies are made after the import and the selecting, so their counts cover the undo alone.
  // Exact counts of 1 also catch a signal sent twice for one change.
  QSignalSpy index(&w, &Workspace::indexChanged);
  QSignalSpy usage(&w, &Workspace::usageChanged);
  QSignalSpy assets(&w, &Workspace::assetsChanged);
  QSignalSpy missing(&w, &Workspace::missingAssetIDsChanged);
  QSignalSpy sequence(&w, &Workspace::sequenceChanged);
  QSignalSpy bin(&w.editor(), &EditorState::binSelectionChanged);

  ASSERT_TRUE(f.document.undo());

  EXPECT_EQ(index.count(), 1);
  EXPECT_EQ(usage.count(), 1);
  EXPECT_EQ(assets.count(), 1);
  EXPECT_EQ(missing.count(), 1);  // the photos are nowhere on disk: two fewer offline
  // An import touches assets and clips but not the sequence settings, so its undo must not
  // announce a sequence change either.
  EXPECT_EQ(sequence.count(), 0);
  EXPECT_GE(bin.count(), 1);
  EXPECT_EQ(w.timeline(), (TimelineSummary{2, 20}));
  EXPECT_EQ(w.index().clipCount(), 2);
  EXPECT_EQ(w.usage(), (std::unordered_map<Uuid, std::int64_t>{{assetID(0), 1}, {assetID(1), 1}}));
  EXPECT_EQ(w.editor().binSelection(), IDSet{assetID(0)});
  EXPECT_EQ(w.editor().selection(), (IDSet{clipID(0), clipID(1)}));
  EXPECT_FALSE(w.editor().selectionAnchor().has_value());
  EXPECT_EQ(w.missingAssetIDs(), (IDSet{assetID(0), assetID(1)}));
  // Playback holds a project of its own to render from, and it has to match the document again
  // after the undo.
  EXPECT_EQ(w.playback().project(), f.document.project());
}

// A caption is part of a clip, so the edit replaces clip 1 and the index has to follow. It changes
// neither which asset a clip uses nor the clip count or total length, so usage and the timeline
// summary stay silent.
TEST(WorkspaceDerivedState, ACaptionEditRebuildsTheIndexButLeavesAssetsAndSequenceAlone) {
  WorkspaceFixture f(timeline(3));
  Workspace& w = *f.workspace;
  QSignalSpy index(&w, &Workspace::indexChanged);
  QSignalSpy usage(&w, &Workspace::usageChanged);
  QSignalSpy assets(&w, &Workspace::assetsChanged);
  QSignalSpy timelineSpy(&w, &Workspace::timelineChanged);
  QSignalSpy revision(&w, &Workspace::revisionChanged);
  w.apply(QStringLiteral("Edit Caption"), [](Project& p) {
    p.clips.modify(1, [](Clip& c) { c.caption = Caption{.text = "Hi"}; });
  });
  EXPECT_EQ(index.count(), 1);
  EXPECT_EQ(revision.count(), 1);
  EXPECT_EQ(usage.count(), 0);
  EXPECT_EQ(assets.count(), 0);
  EXPECT_EQ(timelineSpy.count(), 0);
}

// The selected transition is held by the identifier of the clip before the cut. It lasts as long
// as that clip exists, has a clip after it and still carries a transition.
TEST(WorkspaceDerivedState, TheSelectedTransitionGoesWithItsCut) {
  struct Case {
    const char* what;
    std::function<void(Workspace&)> edit;
    bool kept;
  };
  // With clips 0, 1 and 2 the selection is on the cut between 1 and 2. Deleting clip 2 leaves clip
  // 1 without a cut. Deleting clip 0 moves clip 1 from position 1 to 0, yet its identifier and its
  // cut remain, so the selection is kept.
  const std::vector<Case> cases{
      {"its clip deleted", [](Workspace& w) { w.deleteClips({clipID(1)}); }, false},
      {"the clip after it deleted, so it is the last",
       [](Workspace& w) { w.deleteClips({clipID(2)}); }, false},
      {"its transition removed", [](Workspace& w) { w.removeSelectedTransition(); }, false},
      {"another clip deleted", [](Workspace& w) { w.deleteClips({clipID(0)}); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh fixture, since the edits delete clips that the next case relies on.
    WorkspaceFixture f(timeline(3, 30));
    Workspace& w = *f.workspace;
    w.applyDefaultTransitionToAllCuts();
    w.selectTransition(1);
    ASSERT_EQ(w.editor().selectedTransitionClipID(), clipID(1));
    c.edit(w);
    EXPECT_EQ(w.editor().selectedTransitionClipID().has_value(), c.kept);
  }
}

TEST(WorkspaceDerivedState, TheMatchOfferGoesWhenTheCanvasChangesOrThePhotosGo) {
  WorkspaceFixture f(timeline(2));
  Workspace& w = *f.workspace;
  // The three sizes are the photos', the current canvas and the suggested canvas. The suggestion
  // keeps the height and takes the photos' 4:3 shape: 1080 x 4 / 3 = 1440.
  const AspectMatchSuggestion offer{{4000, 3000}, {1920, 1080}, {1440, 1080}};
  w.editor().setMatchSuggestion(offer);
  // This changes a sequence setting other than the canvas size, so the offer has to survive: a
  // sequence change by itself is no reason to drop it.
  w.apply(QStringLiteral("Rename"), [](Project& p) { p.sequence.defaultClipFrames = 9; });
  EXPECT_TRUE(w.editor().matchSuggestion().has_value());
  w.apply(QStringLiteral("Change Canvas"), [](Project& p) { p.sequence.width = 1080; });
  EXPECT_FALSE(w.editor().matchSuggestion().has_value());

  // A new offer for the canvas as it now is, this time keeping the width: 1080 x 3 / 4 = 810.
  // Removing both photos leaves nothing to match, so it goes too.
  w.editor().setMatchSuggestion(AspectMatchSuggestion{{4000, 3000}, {1080, 1080}, {1080, 810}});
  w.removeAssets({assetID(0), assetID(1)});
  EXPECT_FALSE(w.editor().matchSuggestion().has_value());
}

// Two assets share one identifier, and both lookups must agree on the earlier one. A map filled by
// overwriting would return the twin's path instead.
TEST(WorkspaceDerivedState, TheFirstAssetOfARepeatedIdentifierIsLookedUp) {
  Project project = timeline(1);
  MediaAsset twin = numberedPhoto(0);
  twin.path = "/elsewhere/twin.jpg";
  project.assets.push_back(twin);
  WorkspaceFixture f(project);
  EXPECT_EQ(f.workspace->assetsByID().at(assetID(0)).path, numberedPhoto(0).path);
  EXPECT_EQ(f.workspace->asset(0)->path, numberedPhoto(0).path);
  // The project lists two assets but its timeline was built with one clip, so an empty result here
  // shows that the position isn't one in the asset list.
  EXPECT_FALSE(f.workspace->asset(1).has_value());
}

// A photo renamed away and back, with the application made active in between each time.
TEST(WorkspaceDerivedState, APhotoThatGoesAwayIsMissingAndDroppedFromTheCacheAndComesBack) {
  fixtures::TemporaryFolder folder;
  const auto file = folder / "a.jpg";
  fixtures::writeFile(file, "stands in for a photo");
  Project project = timeline(2);
  MediaAsset photo = project.assets[0];
  // The canonical path resolves links in the temporary folder's own path, so that the project, the
  // cache keys and the checks below all use one spelling.
  photo.path = std::filesystem::canonical(file).string();
  project.assets.set(0, photo);

  WorkspaceFixture f(project);
  Workspace& w = *f.workspace;
  QSignalSpy purged(&w, &Workspace::cachePurged);
  EXPECT_EQ(w.missingAssetIDs(), IDSet{assetID(1)});
  // Opening the workspace leads to a purge of its own, which arrives through the event loop.
  // Waiting for it first keeps it from emptying the entries stored next and from being taken for
  // the purge under test.
  ASSERT_TRUE(testing::processEventsUntil([&] { return purged.count() == 1; }));
  // Two entries for one path that differ in the second part of the key: the purge has to go by
  // path and remove both.
  f.cache->store(PixelImage::allocate(8, 8), ImageKey{photo.path, 0});
  f.cache->store(PixelImage::allocate(8, 8), ImageKey{photo.path, 512});
  ASSERT_EQ(f.cache->count(), 2);

  QSignalSpy missing(&w, &Workspace::missingAssetIDsChanged);
  std::filesystem::rename(file, folder / "b.jpg");
  w.refreshMissingAssets();
  EXPECT_EQ(missing.count(), 1);
  EXPECT_EQ(w.missingAssetIDs(), (IDSet{assetID(0), assetID(1)}));
  ASSERT_TRUE(testing::processEventsUntil([&] { return purged.count() == 2; }));
  EXPECT_EQ(f.cache->count(), 0);

  // Nothing changed: nobody is told.
  w.refreshMissingAssets();
  EXPECT_EQ(missing.count(), 1);

  std::filesystem::rename(folder / "b.jpg", file);
  // The count is read before the refresh, so a render started by the photo's return is sure to
  // show as an increase.
  const int renders = f.renderCount();
  w.refreshMissingAssets();
  EXPECT_EQ(missing.count(), 2);
  EXPECT_EQ(w.missingAssetIDs(), IDSet{assetID(1)});
  EXPECT_TRUE(testing::processEventsUntil([&] { return f.renderCount() > renders; }));
}

// A photo written over by another of another size under the same name, found when the
// application is made active again: the decodes, the thumbnail and the asset's size are of the
// new picture.
TEST(WorkspaceDerivedState, APhotoWrittenOverUnderItsNameShowsTheNewPicture) {
  fixtures::TemporaryFolder folder;
  const auto file = folder / "a.png";
  // Adding the colour to a black three-band image gives floating-point pixels, so they are cast
  // back to 8 bits before saving.
  const auto writePhoto = [&](int width, int height, std::vector<double> colour) {
    (vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + colour)
        .cast(VIPS_FORMAT_UCHAR)
        .pngsave(file.c_str());
  };
  writePhoto(40, 30, {250, 0, 0});
  Project project = timeline(1);
  project.assets.modify(0, [&](MediaAsset& a) {
    a.path = std::filesystem::canonical(file).string();
    a.pixelWidth = 40;
    a.pixelHeight = 30;
  });
  ThumbnailStore thumbnails(8 << 20);
  WorkspaceFixture f(project, {}, &thumbnails);
  Workspace& w = *f.workspace;
  // Both colour checks return false for a null image, so they can be polled while a thumbnail is
  // still being made. The limit of 200 leaves room below the written 250 for small changes in
  // scaling.
  const auto red = [](const QImage& image) {
    return !image.isNull() && qRed(image.pixel(image.width() / 2, image.height() / 2)) > 200;
  };
  const auto blue = [](const QImage& image) {
    return !image.isNull() && qBlue(image.pixel(image.width() / 2, image.height() / 2)) > 200;
  };
  // The asset is read from the project at each call, so later calls use its current record and not
  // one captured before the file was replaced. The copy gives the returned image pixels of its
  // own.
  const auto decoded = [&] {
    const auto picture = f.renderer->loader()->image(w.project().assets[0], 0);
    return picture ? sharedQImage(*picture).copy() : QImage();
  };
  const auto thumbnail = [&] {
    return w.thumbnails().image(w.project().assets[0], ThumbnailStore::Size::small);
  };
  EXPECT_TRUE(red(decoded()));
  ASSERT_TRUE(testing::processEventsUntil([&] { return red(thumbnail()); }));

  // Written anew a second later, as a copy over it would: another size and time.
  writePhoto(60, 20, {0, 0, 250});
  // Two writes in quick succession can get the same timestamp on a file system with coarse times.
  // Moving it on by a second makes the change visible whatever the clock's resolution.
  std::filesystem::last_write_time(
      file, std::filesystem::last_write_time(file) + std::chrono::seconds(1));
  w.refreshMissingAssets();
  EXPECT_TRUE(w.missingAssetIDs().empty());
  ASSERT_TRUE(testing::processEventsUntil([&] { return blue(thumbnail()); }));
  ASSERT_TRUE(testing::processEventsUntil([&] { return blue(decoded()); }));
  // The new dimensions reach the project some time after the refresh, so they are waited for
  // before the size and file size are compared.
  ASSERT_TRUE(testing::processEventsUntil([&] { return w.project().assets[0].pixelWidth == 60; }));
  EXPECT_EQ(w.assets()[0].pixelSize(), (PixelSize{60, 20}));
  EXPECT_EQ(w.project().assets[0].fileSize,
            static_cast<std::int64_t>(std::filesystem::file_size(file)));

  // Nothing changed since: nothing is read again.
  const int steps = f.undo.index();
  w.refreshMissingAssets();
  testing::processPendingEvents();
  EXPECT_EQ(f.undo.index(), steps);
}

// One photo whose file is there but isn't an image, one whose file is gone, one that shows.
TEST(WorkspaceDerivedState, APhotoThatDoesntDecodeIsUnreadableUntilItsFileChanges) {
  fixtures::TemporaryFolder folder;
  const auto notes = folder / "notes.jpg";
  fixtures::writeFile(notes, "readable, but no image");
  fixtures::writeFile(folder / "fine.jpg", "shows, as far as anyone has tried");
  Project project = timeline(3);
  // The canonical path needs an existing file and throws otherwise, so the files are written
  // before this is called. Asset 1 keeps its made-up path and is the missing one.
  const auto pointAt = [&](std::size_t i, const std::filesystem::path& file) {
    project.assets.modify(
        i, [&](MediaAsset& a) { a.path = std::filesystem::canonical(file).string(); });
  };
  pointAt(0, notes);
  pointAt(2, folder / "fine.jpg");
  WorkspaceFixture f(project);
  Workspace& w = *f.workspace;
  const MediaAsset unreadable = w.assets()[0];
  // Nothing has tried the file yet: only the missing one is known.
  EXPECT_EQ(w.mediaStatus(assetID(0)), MediaStatus::available);
  EXPECT_EQ(w.mediaStatus(assetID(1)), MediaStatus::offline);

  // The bin asks for its thumbnail, twice, as two cells of one burst would: one change.
  QSignalSpy missing(&w, &Workspace::missingAssetIDsChanged);
  w.thumbnails().image(unreadable, ThumbnailStore::Size::small);
  w.thumbnails().image(unreadable, ThumbnailStore::Size::large);
  ASSERT_TRUE(testing::processEventsUntil(
      [&] { return w.mediaStatus(assetID(0)) == MediaStatus::unreadable; }));
  // Running the remaining events lets a second failure report, from the other thumbnail size,
  // arrive before the count is checked.
  testing::processPendingEvents();
  EXPECT_EQ(missing.count(), 1);
  EXPECT_EQ(w.mediaStatus(assetID(1)), MediaStatus::offline);
  EXPECT_EQ(w.mediaStatus(assetID(2)), MediaStatus::available);
  // The missing set covers both kinds, absent and undecodable, while the unreadable set holds the
  // second kind alone. The offline list and clip count take in both as well.
  EXPECT_EQ(w.missingAssetIDs(), (IDSet{assetID(0), assetID(1)}));
  EXPECT_EQ(w.unreadableAssetIDs(), IDSet{assetID(0)});
  std::vector<Uuid> listed;
  for (const MediaAsset& asset : w.offlineAssets()) listed.push_back(asset.id);
  EXPECT_EQ(listed, (std::vector{assetID(0), assetID(1)}));
  EXPECT_EQ(w.offlineClipCount(), 2);

  // Coming back to the application: the same file keeps its answer and is not read again.
  w.refreshMissingAssets();
  EXPECT_EQ(missing.count(), 1);
  EXPECT_EQ(w.mediaStatus(assetID(0)), MediaStatus::unreadable);

  // Another version of the file is tried again.
  std::filesystem::remove(notes);
  fixtures::writeFile(notes, "another version, still no image");
  w.refreshMissingAssets();
  EXPECT_EQ(w.mediaStatus(assetID(0)), MediaStatus::available);
  // The store's record of the failure has to be cleared along with the status. Otherwise the
  // request below would be answered from the old failure and the new file would not be tried.
  EXPECT_FALSE(w.thumbnails().hasFailed({unreadable.path, ThumbnailStore::Size::small}));
  w.thumbnails().image(unreadable, ThumbnailStore::Size::small);
  EXPECT_TRUE(testing::processEventsUntil(
      [&] { return w.mediaStatus(assetID(0)) == MediaStatus::unreadable; }));
}

// Nothing but the monitor has tried the photo: its render finds it, and from then on the
// monitor draws the offline card without reading the file again.
TEST(WorkspaceDerivedState, TheMonitorFindsAPhotoThatDoesntDecodeAndStopsTryingIt) {
  testing::TestApplication application;
  fixtures::TemporaryFolder folder;
  fixtures::writeFile(folder / "notes.jpg", "readable, but no image");
  Project project = timeline(1);
  project.assets.modify(0, [&](MediaAsset& a) {
    a.path = std::filesystem::canonical(folder / "notes.jpg").string();
  });
  QuorvaleDocument document(project);
  Preferences preferences{std::filesystem::path{}};
  ThumbnailStore thumbnails{1 << 20, [](const MediaAsset&, std::int64_t) {
                              return std::optional<QImage>(QImage(4, 4, QImage::Format_RGB32));
                            }};
  auto cache = std::make_shared<ImageCache>(64 << 20);
  auto renderer = std::make_shared<FrameRenderer>(std::make_shared<ImageLoader>(cache));
  WorkspaceOptions options;
  // With the playback timer off and a silent output whose clock stays at 0.0, nothing moves the
  // playhead, and the renders are those the test or the workspace asks for.
  options.playback.timer = false;
  options.playback.soundtrack.makeOutput = [] { return makeNullAudioOutput([] { return 0.0; }); };
  // Declared last, the workspace is destroyed before the document, preferences and thumbnails it
  // was given.
  Workspace w(document, preferences, thumbnails, renderer, options);

  ASSERT_TRUE(testing::processEventsUntil(
      [&] { return w.mediaStatus(assetID(0)) == MediaStatus::unreadable; }));
  EXPECT_EQ(w.missingAssetIDs(), IDSet{assetID(0)});
  const auto idle = [&] {
    bool done = false;
    w.playback().waitUntilIdle(std::chrono::seconds(10), [&] { done = true; });
    return testing::processEventsUntil([&] { return done; });
  };
  ASSERT_TRUE(idle());
  // The count is taken once playback is idle, so a decode still under way from the first render
  // can't be mistaken for one caused by the requests below.
  const std::int64_t decodes = cache->decodeCount();
  for (std::int64_t frame : {0, 3, 7}) w.playback().requestFrame(frame, true);
  ASSERT_TRUE(idle());
  EXPECT_EQ(cache->decodeCount(), decodes);

  // Its card, on every frame of the clip, says the file can't be read, not that it is offline.
  const PixelSize size = w.playback().renderSize();
  // Draws the expected picture with the same renderer at the monitor's own size. Both sides are
  // converted to one pixel format so that the comparison is about content.
  const auto card = [&](const RenderPlan& plan) {
    return sharedQImage(renderer->image(0, plan, static_cast<std::int32_t>(size.width),
                                        static_cast<std::int32_t>(size.height)))
        .convertToFormat(QImage::Format_RGBA8888);
  };
  const QImage shown = w.playback().displayedImage().convertToFormat(QImage::Format_RGBA8888);
  EXPECT_EQ(shown, card(RenderPlan(w.project(), {assetID(0)}, {assetID(0)})));
  // The plan without the second set draws the plain offline card. Checking that it differs proves
  // the match above means something.
  EXPECT_NE(shown, card(RenderPlan(w.project(), {assetID(0)})));
}

TEST(WorkspaceDerivedState, AFolderSearchFindsAPhotoThatDidntDecode) {
  fixtures::TemporaryFolder folder;
  std::filesystem::create_directories(folder / "Old");
  std::filesystem::create_directories(folder / "Found");
  fixtures::writeFile(folder / "Old" / "a.jpg", "no image");
  // The old file still exists under the same name, so the search must take in assets whose file is
  // present but failed to decode, not just those whose file is gone.
  fixtures::writeTestImage(folder / "Found" / "a.jpg", 16, 12, ".jpg");
  Project project = timeline(1);
  project.assets.modify(0, [&](MediaAsset& a) {
    a.path = std::filesystem::canonical(folder / "Old" / "a.jpg").string();
    a.fileName = "a.jpg";
  });
  WorkspaceFixture f(project);
  Workspace& w = *f.workspace;
  w.thumbnails().image(w.assets()[0], ThumbnailStore::Size::small);
  ASSERT_TRUE(testing::processEventsUntil(
      [&] { return w.mediaStatus(assetID(0)) == MediaStatus::unreadable; }));

  // The report comes through a callback, so an optional doubles as the flag that it has arrived.
  std::optional<RelinkReport> report;
  w.relinkBySearchingFolder(folder / "Found", [&](const RelinkReport& r) { report = r; });
  ASSERT_TRUE(testing::processEventsUntil([&] { return report.has_value(); }));
  EXPECT_EQ(report->relinked, std::vector{assetID(0)});
  EXPECT_EQ(w.assets()[0].path, std::filesystem::canonical(folder / "Found" / "a.jpg").string());
  EXPECT_EQ(w.mediaStatus(assetID(0)), MediaStatus::available);
}

TEST(WorkspaceDerivedState, TheWaveformFollowsTheSoundtrackPath) {
  fixtures::TemporaryFolder folder;
  const auto first = folder / "one.wav";
  const auto second = folder / "two.wav";
  // At 8000 samples a second, 8000 samples last 1 second and the 16000 of the second file last 2,
  // which is how the test tells the waveforms apart.
  fixtures::writeWav(first, 8000, 1, fixtures::sine(8000, 1, 8000, 440, 0.5));
  fixtures::writeWav(second, 8000, 1, fixtures::sine(8000, 1, 16000, 440, 0.25));
  const auto setPath = [](const std::filesystem::path& file) {
    // The returned edit keeps its own copy of the path, since callers may pass a temporary. It
    // installs a new soundtrack, so a volume set earlier goes with the old one.
    return [file](Project& p) {
      Soundtrack soundtrack;
      soundtrack.path = file.string();
      p.soundtrack = soundtrack;
    };
  };
  const auto waitForWaveform = [](Workspace& w) {
    bool done = false;
    w.waitForWaveform([&] { done = true; });
    return testing::processEventsUntil([&] { return done; });
  };

  WorkspaceFixture f(timeline(1));
  Workspace& w = *f.workspace;
  w.apply(QStringLiteral("Set Soundtrack"), setPath(first));
  ASSERT_TRUE(waitForWaveform(w));
  ASSERT_TRUE(w.waveform().has_value());
  EXPECT_NEAR(w.waveform()->durationSeconds, 1.0, 0.01);

  QSignalSpy changes(&w, &Workspace::waveformChanged);
  // The path is unchanged, so the loaded waveform must stay without a signal or a reload, even
  // though the soundtrack differs.
  w.apply(QStringLiteral("Volume"), [](Project& p) { p.soundtrack->volume = 0.5; });
  EXPECT_EQ(changes.count(), 0);
  EXPECT_FALSE(w.isLoadingWaveform());

  w.apply(QStringLiteral("Replace Soundtrack"), setPath(second));
  EXPECT_FALSE(w.waveform().has_value());  // cleared at once
  ASSERT_TRUE(waitForWaveform(w));
  ASSERT_TRUE(w.waveform().has_value());
  EXPECT_NEAR(w.waveform()->durationSeconds, 2.0, 0.01);

  w.apply(QStringLiteral("Unreadable"), setPath(folder / "gone.wav"));
  // A file that doesn't exist is settled at once: no load is left pending and the previous
  // waveform is gone.
  EXPECT_FALSE(w.isLoadingWaveform());
  EXPECT_FALSE(w.waveform().has_value());

  // A load still running when the window closes is dropped.
  w.apply(QStringLiteral("Again"), setPath(first));
  w.close();
  // The condition is never met, so this simply runs events for 200 ms, giving a late result from
  // the closed workspace time to turn up. The return value is false by design and isn't checked.
  testing::processEventsUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_FALSE(w.waveform().has_value());
}

}  // namespace
}  // namespace quorvale::app
