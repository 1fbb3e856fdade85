#pragma once

// Projects of generated photos, as an import of the photos would make them: a timelapse of
// one-frame clips, or a slideshow of zooming and panning slides joined by cross dissolves.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/date.hpp"
#include "core/model/motion.hpp"
#include "core/model/project.hpp"

namespace quorvale::bench {

// A JPEG photo of `size` as an import makes it an asset, with the bytes the file has now.
inline MediaAsset photoAsset(const std::filesystem::path& file, PixelSize size) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(file, error);
  return MediaAsset(Uuid::random(), file.string(), std::nullopt, std::nullopt, size.width,
                    size.height, error ? 0 : static_cast<std::int64_t>(bytes), std::nullopt,
                    std::nullopt, Date::now(), std::string("public.jpeg"));
}

// Photos 0 to `count` - 1 of `folder`, each named by `name`, as assets.
inline std::vector<MediaAsset> photoAssets(const std::filesystem::path& folder, int count,
                                           std::string (*name)(int index), PixelSize size) {
  std::vector<MediaAsset> assets;
  for (int i = 0; i < count; ++i) assets.push_back(photoAsset(folder / name(i), size));
  return assets;
}

// `clipCount` one-frame clips going round `photos` in turn.
inline Project photoTimelapse(std::vector<MediaAsset> photos, PixelSize size, FrameRate rate,
                              std::size_t clipCount) {
  Project project;
  project.sequence.setSize(size);
  project.sequence.frameRate = rate;
  std::vector<Clip> clips;
  for (std::size_t i = 0; i < clipCount && !photos.empty(); ++i) {
    Clip clip;
    clip.assetID = photos[i % photos.size()].id;
    clip.durationFrames = 1;
    clips.push_back(std::move(clip));
  }
  project.assets.assign(std::move(photos));
  project.clips.assign(std::move(clips));
  return project;
}

// One slide of `slideFrames` per photo, filling the frame, zooming and panning in the
// alternating cycle, each joined to the next by a cross dissolve of `dissolveFrames`.
inline Project photoSlideshow(std::vector<MediaAsset> photos, PixelSize size, FrameRate rate,
                              std::int64_t slideFrames, std::int64_t dissolveFrames) {
  Project project;
  project.sequence.setSize(size);
  project.sequence.frameRate = rate;
  project.sequence.defaultFit = FitMode::fill;
  std::vector<Clip> clips;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    Clip clip;
    clip.assetID = photos[i].id;
    clip.durationFrames = slideFrames;
    clip.motion =
        Motion{.preset = alternateCycle()[i % 4], .amount = 0.5, .easing = Easing::easeInOut};
    if (i + 1 < photos.size())
      clip.transitionOut =
          Transition{TransitionKind::crossDissolve, dissolveFrames, Direction::left};
    clips.push_back(std::move(clip));
  }
  project.assets.assign(std::move(photos));
  project.clips.assign(std::move(clips));
  return project;
}

}  // namespace quorvale::bench
