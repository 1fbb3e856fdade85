#pragma once

// Turns what the user chose or dropped (files and folders) into new media assets, and an
// audio file into the soundtrack. Changes no project: the caller applies the result.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/date.hpp"
#include "core/media/file_access.hpp"
#include "core/model/media_asset.hpp"
#include "core/model/soundtrack.hpp"
#include "core/platform/av/audio_error.hpp"

namespace quorvale {

// What one import yields. The files in the three lists are named as the caller gave them or
// the folder walk found them; the assets carry canonical paths.
struct ImportResult {
  std::vector<MediaAsset> assets;  // one per readable new photo, in natural path order
  // Photos the project already has, or that came twice in this import.
  std::vector<std::filesystem::path> duplicates;
  // Files that are no photos by their extension, and items given directly that are neither
  // photos nor folders that can be read.
  std::vector<std::filesystem::path> unsupported;
  std::vector<std::filesystem::path> failed;  // photos whose metadata can't be read

  bool operator==(const ImportResult&) const = default;
};

namespace MediaImporter {

struct SoundtrackError {
  enum class Kind { noAudio };
  Kind kind = Kind::noAudio;
  std::string fileName;

  static SoundtrackError noAudio(std::string fileName) {
    return {Kind::noAudio, std::move(fileName)};
  }
  // "“clip.mov” has no audio Quorvale can play."
  std::string message() const;

  bool operator==(const SoundtrackError&) const = default;
};

// What a soundtrack import fails with: its own error, or the audio layer's error passed on
// unchanged when the file can't be opened at all (missing, not permitted).
using SoundtrackFailure = std::variant<SoundtrackError, AudioError>;

// (completed, total) after each finished metadata read.
using Progress = std::function<void(std::int64_t completed, std::int64_t total)>;

// The photo test, by the name's extension alone (any case): one of the types this machine
// reads (`readableImageTypes` of the image type table) or a camera RAW type. A file whose extension
// lies passes here and fails its metadata read.
bool isSupportedImage(const std::filesystem::path& url);

struct Collected {
  std::vector<std::filesystem::path> images;       // in natural order of their canonical paths
  std::vector<std::filesystem::path> unsupported;  // in the order of the walk

  bool operator==(const Collected&) const = default;
};

// Expands folders (at any depth, without hidden items, the contents of packages or folders
// that symbolic links inside them point at; a link inside to a file is that file) and sorts
// the photos; reads no metadata. An item
// given directly is taken as it resolves: a link to a photo is a photo, a link to a folder a
// folder. Folders are listed only when the registry's sandbox lets the process read them.
Collected collect(std::span<const std::filesystem::path> urls,
                  FileAccess& registry = FileAccess::shared());

// The new photos among `urls`: those whose canonical paths are neither in `existing` nor met
// earlier in this import, with their metadata read by at most max(1, limit) readers at once,
// each inside its file's access. Every asset gets a fresh identifier and `dateAdded`.
// `progress`, when given, is called once per read, one call after another and never on the
// calling thread: the first call passes (1, total), the last (total, total); nothing new,
// no calls. Never fails: every file given ends in one of the result's lists or, when a
// folder walk skips it, nowhere.
ImportResult importImages(std::span<const std::filesystem::path> urls,
                          std::span<const MediaAsset> existing, Date dateAdded, std::int64_t limit,
                          const Progress& progress = {},
                          FileAccess& registry = FileAccess::shared());

// The limit the application passes: max(4, the number of processors).
std::int64_t defaultReadLimit();

// The soundtrack of an audio file with an audio track and a positive, finite length: its
// canonical path, the whole file's duration, volume 1, a fade-out of 1 s, no trim, fade-in,
// loop or mute. Fails with noAudio (and the file's name) for a file without playable audio
// (a silent video, text named .m4a, an empty file), else with the audio layer's error when
// the file can't be opened. The file is read inside its access from the registry.
std::expected<Soundtrack, SoundtrackFailure> importSoundtrack(
    const std::filesystem::path& url, FileAccess& registry = FileAccess::shared());

// The user-facing text of a soundtrack failure.
std::string message(const SoundtrackFailure& failure);

}  // namespace MediaImporter

}  // namespace quorvale
