/*
 * Answers lookups and totals over a project's clips and assets, and converts the whole project to
 * JSON, from JSON and to a hash. Encoding builds a small tree of the other members and then adds
 * the lists; decoding reads those members first and then fills the lists. Both directions go
 * through forEachProjectList, so they agree on the list keys.
 */
#include "core/model/project.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/base/hashing.hpp"
#include "core/model/clip_total.hpp"

namespace quorvale {

std::int64_t Project::totalFrames() const {
  // Qualified because the plain name would find this member function, which takes no argument.
  return quorvale::totalFrames(clips);
}

double Project::durationSeconds() const {
  return sequence.frameRate.secondsForFrames(totalFrames());
}

std::unordered_map<Uuid, MediaAsset> Project::assetsByID() const {
  std::unordered_map<Uuid, MediaAsset> byID;
  byID.reserve(assets.size());
  // try_emplace leaves an existing entry alone, so the first asset with a repeated identifier
  // wins, as it does in asset().
  for (const MediaAsset& a : assets) byID.try_emplace(a.id, a);
  return byID;
}

// The pointer refers to the list's own element, so don't hold it across an edit of the assets.
const MediaAsset* Project::asset(const Uuid& id) const {
  for (const MediaAsset& a : assets)
    if (a.id == id) return &a;
  return nullptr;
}

std::optional<std::size_t> Project::clipIndex(const Uuid& id) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].id == id) return i;
  return std::nullopt;
}

std::unordered_map<Uuid, std::int64_t> Project::clipCountsByAsset() const {
  std::unordered_map<Uuid, std::int64_t> counts;
  // A new key starts at zero, so clips using assets A, A, B give 2 and 1.
  for (const Clip& clip : clips) ++counts[clip.assetID];
  return counts;
}

namespace {

// Timelapse projects hold tens of thousands of clips and photos; their elements are written
// and read on all cores, in order.
constexpr std::size_t grain = 256;

template <class T>
Json encodeList(const CowList<T>& list) {
  Json array = Json::array();
  auto& elements = array.get_ref<Json::array_t&>();
  // Creates every slot up front so that tasks can assign by index; appending from several threads
  // would race and lose the order.
  elements.resize(list.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, list.size(), grain), [&](const auto& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) elements[i] = toJson(list[i]);
  });
  return array;
}

// The lenient array rule, element by element: what is not a list gives an empty one, and an
// element that can't be read is left out while the others keep their order.
template <class T>
CowList<T> decodeList(const ObjectReader& object, std::string_view key) {
  const Json* json = object.find(key);
  if (json == nullptr || !json->is_array()) return {};
  const auto& elements = json->get_ref<const Json::array_t&>();
  // An empty slot marks an element that failed. If the second of three is unreadable, slots 0 and
  // 2 are filled and become elements 0 and 1 of the result.
  std::vector<std::optional<T>> decoded(elements.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, elements.size(), grain),
                    [&](const auto& range) {
                      for (std::size_t i = range.begin(); i != range.end(); ++i)
                        if (auto element = fromJson<T>(elements[i]))
                          decoded[i] = std::move(*element);
                    });
  std::vector<T> kept;
  kept.reserve(decoded.size());
  for (auto& element : decoded)
    if (element) kept.push_back(std::move(*element));
  return CowList<T>(std::move(kept));
}

}  // namespace

Json projectJsonWithoutLists(const Project& project) {
  return ObjectWriter()
      .put("schemaVersion", project.schemaVersion)
      .put("sequence", project.sequence)
      .put("soundtrack", project.soundtrack)
      .put("overlay", project.overlay)
      .put("export", project.exportSettings)
      .done();
}

Json JsonCodec<Project>::encode(const Project& project) {
  Json json = projectJsonWithoutLists(project);
  forEachProjectList(project,
                     [&](std::string_view key, const auto& list) { json[key] = encodeList(list); });
  return json;
}

Decoded<Project> JsonCodec<Project>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  Project project;
  // Kept as the file gives it, even when newer than the current version; nothing is converted
  // here.
  project.schemaVersion = object->get<std::int64_t>("schemaVersion", Project::currentSchemaVersion);
  project.sequence = object->get<SequenceSettings>("sequence", {});
  project.soundtrack = object->optional<Soundtrack>("soundtrack");
  project.overlay = object->get<OverlaySettings>("overlay", {});
  project.exportSettings = object->get<ExportSettings>("export", {});
  forEachProjectList(project, [&]<class T>(std::string_view key, CowList<T>& list) {
    list = decodeList<T>(*object, key);
  });
  return project;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::Project>::operator()(const quorvale::Project& p) const noexcept {
  // The soundtrack adds a presence flag besides its hash, so an absent one is told apart from one
  // that hashes to 0.
  return quorvale::hashValues(p.schemaVersion, p.sequence, p.assets, p.clips,
                              p.soundtrack.has_value(),
                              p.soundtrack ? std::hash<quorvale::Soundtrack>{}(*p.soundtrack) : 0,
                              p.overlay, p.exportSettings, p.grants);
}
