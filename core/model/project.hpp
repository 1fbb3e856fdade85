#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "core/base/cow_list.hpp"
#include "core/base/json.hpp"
#include "core/base/uuid.hpp"
#include "core/model/access_grant.hpp"
#include "core/model/clip.hpp"
#include "core/model/export_settings.hpp"
#include "core/model/media_asset.hpp"
#include "core/model/overlay_settings.hpp"
#include "core/model/sequence_settings.hpp"
#include "core/model/soundtrack.hpp"

namespace quorvale {

// The whole document: everything a project file holds and every edit can change. Copied and
// compared on every edit, so its lists share storage between copies until written, and
// equality skips what is still shared.
struct Project {
  static constexpr std::int64_t currentSchemaVersion = 1;

  std::int64_t schemaVersion = currentSchemaVersion;
  SequenceSettings sequence;
  CowList<MediaAsset> assets;  // the bin, in the order the photos were added
  CowList<Clip> clips;         // the timeline, in playing order
  std::optional<Soundtrack> soundtrack;
  OverlaySettings overlay;
  ExportSettings exportSettings;  // stored under "export"
  CowList<AccessGrant> grants;

  // Sum of the clips' lengths; saturates (only a hand-made file can get there).
  std::int64_t totalFrames() const;
  double durationSeconds() const;
  // The first asset of each identifier.
  std::unordered_map<Uuid, MediaAsset> assetsByID() const;
  const MediaAsset* asset(const Uuid& id) const;
  std::optional<std::size_t> clipIndex(const Uuid& id) const;
  // Only identifiers some clip uses appear, also those that name no asset.
  std::unordered_map<Uuid, std::int64_t> clipCountsByAsset() const;
  FitMode effectiveFit(const Clip& clip) const { return clip.fit.value_or(sequence.defaultFit); }

  // Fields in declaration order, stopping at the first difference.
  bool operator==(const Project&) const = default;
};

// Calls `visit(key, list)` for each of the project's lists under its key in the file. A file's
// reader and writer take these one element at a time (a timelapse has millions of clips) and
// everything else as one tree.
template <class SomeProject, class Visit>
requires std::is_same_v<std::remove_const_t<SomeProject>, Project>
void forEachProjectList(SomeProject& project, Visit&& visit) {
  visit(std::string_view("assets"), project.assets);
  visit(std::string_view("clips"), project.clips);
  visit(std::string_view("grants"), project.grants);
}

// The project's JSON object without the members forEachProjectList names.
Json projectJsonWithoutLists(const Project& project);

// Reading never fails on an object: every key takes its default when missing or unreadable.
template <>
struct JsonCodec<Project> {
  static Json encode(const Project& project);
  static Decoded<Project> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::Project> {
  std::size_t operator()(const quorvale::Project& project) const noexcept;
};
