#include "core/model/project_codec.hpp"

#include <unordered_set>

#include "core/base/json_document.hpp"
#include "core/base/json_text.hpp"
#include "core/base/utf8_text.hpp"
#include "core/platform/atomic_file.hpp"

namespace quorvale::ProjectCodec {

std::string description(CodecError error) {
  switch (error) {
    case CodecError::notAProject:
      return "The file isn't a Quorvale project.";
  }
  return {};
}

std::expected<std::string, EncodeError> encode(const Project& project) {
  Json json = toJson(project);
  auto text = prettyJsonText(json);
  releaseJsonDocument(std::move(json));
  if (!text) return std::unexpected(EncodeError::nonFiniteNumber);
  return std::move(*text);
}

namespace {

// Gives every later holder of an identifier already seen a fresh one.
template <class T>
void renewRepeatedIdentifiers(CowList<T>& list) {
  std::unordered_set<Uuid> seen;
  seen.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (seen.insert(list[i].id).second) continue;
    Uuid fresh = Uuid::random();
    while (!seen.insert(fresh).second) fresh = Uuid::random();
    list.modify(i, [&](T& element) { element.id = fresh; });
  }
}

}  // namespace

std::int64_t repair(Project& project) {
  renewRepeatedIdentifiers(project.assets);

  std::unordered_set<Uuid> assetIDs;
  assetIDs.reserve(project.assets.size());
  for (const MediaAsset& asset : project.assets) assetIDs.insert(asset.id);
  std::vector<Clip> kept;
  kept.reserve(project.clips.size());
  for (const Clip& clip : project.clips)
    if (assetIDs.contains(clip.assetID)) kept.push_back(clip);
  const auto dropped = static_cast<std::int64_t>(project.clips.size() - kept.size());
  if (dropped > 0) project.clips.assign(std::move(kept));

  renewRepeatedIdentifiers(project.clips);
  return dropped;
}

std::expected<Decoded, CodecError> decode(std::string_view bytes) {
  // One stray byte of an old editor or disk costs that character, not the project.
  const std::optional<RepairedUtf8> repairedText = repairedUtf8(bytes);
  if (repairedText) bytes = repairedText->text;
  auto json = parseJsonDocument(bytes);
  if (!json || !json->is_object()) return std::unexpected(CodecError::notAProject);
  auto project = fromJson<Project>(*json);
  releaseJsonDocument(std::move(*json));
  if (!project) return std::unexpected(CodecError::notAProject);  // not reached for an object

  Decoded result{std::move(*project), {}};
  result.report.fileSchemaVersion = result.project.schemaVersion;
  result.report.isFromNewerVersion = result.project.schemaVersion > Project::currentSchemaVersion;
  result.report.droppedOrphanClips = repair(result.project);
  result.report.replacedInvalidText = repairedText ? repairedText->replaced : 0;
  result.project.schemaVersion = Project::currentSchemaVersion;
  return result;
}

std::expected<Decoded, ReadError> read(const std::filesystem::path& file) {
  auto bytes = readWholeFile(file);
  // A FIFO, a device or a socket is no project, the same answer a damaged file gets.
  if (!bytes && bytes.error() == notARegularFile())
    return std::unexpected(ReadError(CodecError::notAProject));
  if (!bytes) return std::unexpected(ReadError(bytes.error()));
  auto decoded = decode(*bytes);
  if (!decoded) return std::unexpected(ReadError(decoded.error()));
  return std::move(*decoded);
}

std::expected<void, WriteError> write(const Project& project, const std::filesystem::path& file) {
  auto bytes = encode(project);
  if (!bytes) return std::unexpected(WriteError(bytes.error()));
  auto written = writeFileAtomically(file, *bytes);
  if (!written) return std::unexpected(WriteError(written.error()));
  return {};
}

}  // namespace quorvale::ProjectCodec
