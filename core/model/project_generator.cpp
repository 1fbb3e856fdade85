/*
 * Builds a random project from a generator the caller seeds and a shape that sets the list sizes
 * and the optional parts. Assets come first because each clip picks one of their identifiers, then
 * both lists move into the project. Numbers are drawn from bounded ranges, so that a project can
 * be written and read back without repair. Adding, removing or moving a draw changes the values
 * drawn after it for the same seed.
 */
#include "core/model/project_generator.hpp"

#include <fmt/format.h>

namespace quorvale {

namespace {

// The result can equal low but stays below high, apart from rounding.
double uniform(std::mt19937_64& rng, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(rng);
}

// Picks from the enum's own list of cases, so a newly listed case is covered without a change
// here.
template <class E>
E anyCase(std::mt19937_64& rng) {
  const auto cases = allCases<E>();
  return cases[rng() % cases.size()];
}

}  // namespace

Project generateProject(std::mt19937_64& rng, const ProjectShape& shape) {
  Project project;
  // Gives 16 to 4015, inside the 8192 that decoding allows for a side.
  project.sequence.width = 16 + static_cast<std::int64_t>(rng() % 4000);
  project.sequence.height = 16 + static_cast<std::int64_t>(rng() % 4000);
  project.sequence.frameRate =
      FrameRate::standardRates()[rng() % FrameRate::standardRates().size()];
  project.sequence.defaultClipFrames = 1 + static_cast<std::int64_t>(rng() % 100);
  project.sequence.defaultFit = anyCase<FitMode>(rng);
  project.sequence.background =
      rng() % 2
          ? Background::blur(uniform(rng, 0, 0.25), uniform(rng, 0, 1))
          : Background::color(RGBA(uniform(rng, 0, 1), uniform(rng, 0, 1), uniform(rng, 0, 1)));
  project.sequence.fadeInFrames = static_cast<std::int64_t>(rng() % 30);

  std::vector<MediaAsset> assets;
  assets.reserve(shape.assets);
  // The index makes each path different: asset 123 is IMG_0123.JPG in the folder Trip 1.
  for (std::size_t i = 0; i < shape.assets; ++i) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.fileName = fmt::format("IMG_{:04}.JPG", i);
    asset.path = fmt::format("/home/user/Pictures/Trip {}/{}", i / 100, asset.fileName);
    // About half the assets go without each optional value, so absent ones are tested too.
    if (rng() % 2) asset.relativePath = fmt::format("Trip {}/{}", i / 100, asset.fileName);
    asset.pixelWidth = static_cast<std::int64_t>(rng() % 8000);
    asset.pixelHeight = static_cast<std::int64_t>(rng() % 8000);
    asset.fileSize = static_cast<std::int64_t>(rng() % 50'000'000);
    if (rng() % 2) asset.dateTaken = Date{uniform(rng, -1e9, 1e9)};
    if (rng() % 2) asset.dateModified = Date{uniform(rng, -1e9, 1e9)};
    asset.dateAdded = Date{uniform(rng, 0, 1e9)};
    if (rng() % 2) asset.typeIdentifier = "public.jpeg";
    assets.push_back(std::move(asset));
  }

  std::vector<Clip> clips;
  clips.reserve(shape.clips);
  // With no assets there is nothing to show and the remainder by zero would be undefined, so no
  // clips are made, whatever the shape asks.
  for (std::size_t i = 0; i < shape.clips && !assets.empty(); ++i) {
    Clip clip;
    clip.assetID = assets[rng() % assets.size()].id;
    clip.durationFrames = 1 + static_cast<std::int64_t>(rng() % 200);
    if (rng() % 3 == 0) clip.fit = anyCase<FitMode>(rng);
    // A range wider than decoding keeps would come back changed and fail the round-trip tests.
    clip.transform.scale = uniform(rng, 0.05, 20);
    clip.transform.offsetX = uniform(rng, -1, 1);
    clip.transform.rotationDegrees = uniform(rng, -180, 180);
    clip.transform.flipHorizontal = rng() % 2;
    clip.motion.preset = anyCase<MotionPreset>(rng);
    clip.motion.amount = uniform(rng, 0, 1);
    clip.motion.easing = anyCase<Easing>(rng);
    clip.adjust.exposure = uniform(rng, -3, 3);
    clip.adjust.look = anyCase<Look>(rng);
    if (rng() % 3 == 0)
      clip.transitionOut =
          Transition{anyCase<TransitionKind>(rng), 1 + static_cast<std::int64_t>(rng() % 60),
                     anyCase<Direction>(rng)};
    if (rng() % 4 == 0) {
      Caption caption;
      // The slash, quotes and é test escaping and UTF-8 in the written text.
      caption.text = fmt::format("Caption {} / \"quoted\" é", i);
      caption.position = anyCase<OverlayPosition>(rng);
      caption.size = uniform(rng, 0.01, 0.3);
      clip.caption = caption;
    }
    clips.push_back(std::move(clip));
  }
  // The lists move only now, since the clip loop still reads identifiers from assets.
  project.assets.assign(std::move(assets));
  project.clips.assign(std::move(clips));

  // Parts left out draw nothing, so these flags also change the export settings drawn later.
  if (shape.soundtrack) {
    Soundtrack soundtrack;
    soundtrack.path = "/home/user/Music/song.m4a";
    soundtrack.durationSeconds = uniform(rng, 1, 600);
    soundtrack.trimInSeconds = uniform(rng, 0, 10);
    soundtrack.volume = uniform(rng, 0, 1);
    soundtrack.loop = rng() % 2;
    project.soundtrack = soundtrack;
  }
  if (shape.overlays) {
    project.overlay.burnIn = BurnIn{};
    Watermark watermark;
    watermark.imagePath = "/home/user/logo.png";
    watermark.opacity = uniform(rng, 0, 1);
    project.overlay.watermark = watermark;
  }
  project.exportSettings.container = anyCase<ExportContainer>(rng);
  project.exportSettings.codec = anyCase<VideoCodec>(rng);
  project.exportSettings.scale = uniform(rng, 0.05, 1);
  // 16 to 79 bytes, so lengths that aren't a multiple of three, which Base64 has to pad, occur as
  // well.
  std::vector<std::uint8_t> bookmark(16 + rng() % 64);
  for (auto& byte : bookmark) byte = static_cast<std::uint8_t>(rng());
  project.grants = CowList<AccessGrant>{AccessGrant{"/home/user/Pictures", true, bookmark}};
  return project;
}

}  // namespace quorvale
