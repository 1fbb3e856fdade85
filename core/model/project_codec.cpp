#include "core/model/project_codec.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <map>
#include <new>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "core/base/byte_count_text.hpp"
#include "core/base/json_object_stream.hpp"
#include "core/base/json_text.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/system/available_memory.hpp"

namespace quorvale::ProjectCodec {

std::string description(CodecError error) {
  switch (error) {
    case CodecError::notAProject:
      return "The file isn't a Quorvale project.";
  }
  return {};
}

std::string description(const TooLargeForMemory& error) {
  return "The project is too large to open with the memory this computer has available now (" +
         byteCountText(error.availableBytes) +
         "). Quitting other applications may free enough to open it.";
}

namespace {

// The project's text in pieces through `sink`: everything but the lists as one small tree, the
// lists element by element.
std::expected<void, JsonWriteError> writeText(const Project& project, const JsonTextSink& sink) {
  std::map<std::string, StreamedJsonArray, std::less<>> lists;
  forEachProjectList(project, [&](std::string_view key, const auto& list) {
    lists.emplace(std::string(key), StreamedJsonArray{list.size(), [&list](std::size_t i) {
                                                        return toJson(list[i]);
                                                      }});
  });
  return writePrettyJsonObject(projectJsonWithoutLists(project), lists, sink);
}

}  // namespace

std::expected<std::string, EncodeError> encode(const Project& project) {
  std::string text;
  const auto written = writeText(project, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  if (!written) return std::unexpected(EncodeError::nonFiniteNumber);
  return text;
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
  const auto orphan = [&](const Clip& clip) { return !assetIDs.contains(clip.assetID); };
  const auto dropped =
      static_cast<std::int64_t>(std::count_if(project.clips.begin(), project.clips.end(), orphan));
  // Only a project that loses clips is copied: the clips of a timelapse are most of its memory.
  if (dropped > 0) {
    CowList<Clip> kept;
    for (const Clip& clip : project.clips)
      if (!orphan(clip)) kept.push_back(clip);
    project.clips = std::move(kept);
  }

  renewRepeatedIdentifiers(project.clips);
  return dropped;
}

namespace {

// What reading one element of a list into its value changed: by default nothing.
struct ElementRepairs {
  bool unreadableLength = false;
  bool shortenedLength = false;
};

template <class T>
ElementRepairs repairAsRead(const Json&, T&) {
  return {};
}

// A clip's length that can't be read has become 1 frame as the clip was read; one beyond the
// longest a clip is read with becomes that.
template <>
ElementRepairs repairAsRead(const Json& element, Clip& clip) {
  const auto found = element.find("durationFrames");
  if (found == element.end() || found->is_null()) return {};
  if (found->is_number() && found->get<double>() > static_cast<double>(longestClipFrames)) {
    clip.durationFrames = longestClipFrames;
    return {.shortenedLength = true};
  }
  const auto frames = fromJson<std::int64_t>(*found);
  if (!frames || *frames < 1) return {.unreadableLength = true};
  return {};
}

// The elements of one list as they are read: gathered a few thousand at a time, then read into
// values on all cores, in order; an element that can't be read is stepped over and counted.
template <class T>
class ListReading {
 public:
  // What one element's value takes in the project: its own size and about its texts.
  static std::size_t valueBytes(const JsonValueSize& size) { return sizeof(T) + size.textBytes; }

  void restart() { *this = ListReading(); }
  void markUnreadable() { repairs_.unreadable = true; }
  void markDamaged() { ++repairs_.damagedParts; }
  void add(Json element, const JsonValueSize& size) {
    pending_.push_back({std::move(element), size});
    heldBytes_ += size.treeBytes();
    if (pending_.size() == batch) flush();
  }
  CowList<T> finish() {
    flush();
    return std::move(values_);
  }

  // The memory the list takes as it is read: the trees waiting to be read and the values.
  std::size_t bytes() const { return heldBytes_ + keptBytes_; }
  const ListRepairs& repairs() const { return repairs_; }
  std::int64_t unreadableLengths() const { return unreadableLengths_; }
  std::int64_t shortenedLengths() const { return shortenedLengths_; }

 private:
  static constexpr std::size_t batch = 4096;

  struct Pending {
    Json tree;
    JsonValueSize size;
  };
  struct Read {
    std::optional<T> value;
    ElementRepairs repairs;
  };

  void flush() {
    std::vector<Read> read(pending_.size());
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, pending_.size(), 256),
                      [&](const auto& range) {
                        for (std::size_t i = range.begin(); i != range.end(); ++i) {
                          // Freed here, on all cores, too: freeing the trees one by one
                          // costs about what reading them does.
                          const Json element = std::move(pending_[i].tree);
                          auto value = fromJson<T>(element);
                          if (!value) continue;
                          read[i].repairs = repairAsRead(element, *value);
                          read[i].value = std::move(*value);
                        }
                      });
    for (std::size_t i = 0; i < read.size(); ++i) {
      if (!read[i].value) {
        ++repairs_.unreadableEntries;
        continue;
      }
      unreadableLengths_ += read[i].repairs.unreadableLength ? 1 : 0;
      shortenedLengths_ += read[i].repairs.shortenedLength ? 1 : 0;
      keptBytes_ += valueBytes(pending_[i].size);
      values_.push_back(std::move(*read[i].value));
    }
    pending_.clear();
    heldBytes_ = 0;
  }

  std::vector<Pending> pending_;
  CowList<T> values_;
  std::size_t heldBytes_ = 0;
  std::size_t keptBytes_ = 0;
  ListRepairs repairs_;
  std::int64_t unreadableLengths_ = 0;
  std::int64_t shortenedLengths_ = 0;
};

// `fn(std::type_identity<T>())` for the element type T of the project's list under `key`; false
// when no list has the key.
template <class Fn>
bool forListNamed(std::string_view key, Fn&& fn) {
  static const Project shape;
  bool answer = false;
  forEachProjectList(shape, [&]<class T>(std::string_view list, const CowList<T>&) {
    if (list == key) answer = fn(std::type_identity<T>());
  });
  return answer;
}

// Builds the project as its file is read: the lists element by element, the rest as one small
// object read by the project's own rules at the end. Stops once the values would take more
// memory than the budget.
class ProjectReading : public JsonObjectVisitor {
 public:
  explicit ProjectReading(std::optional<std::int64_t> budget) : budget_(budget) {}

  bool streams(std::string_view key) const override {
    return forListNamed(key, [](auto) { return true; });
  }
  bool member(std::string key, Json value, JsonValueSize size) override {
    // Not an array: the list is empty, whatever an earlier member of the key held; unless it
    // is null (no list), it couldn't be read.
    if (withList(key, [&](auto& list) {
          list.restart();
          if (!value.is_null()) list.markUnreadable();
          return true;
        }))
      return withinBudget();
    restBytes_ += size.treeBytes();
    rest_[key] = std::move(value);
    return withinBudget();
  }
  bool arrayBegins(std::string_view key) override {
    return withList(key, [](auto& list) { return list.restart(), true; }) && withinBudget();
  }
  bool element(std::string_view key, Json value, JsonValueSize size) override {
    return withList(key, [&](auto& list) {
      list.add(std::move(value), size);
      return withinBudget();
    });
  }

  bool damagedElement(std::string_view key) override {
    return withList(key, [](auto& list) { return list.markDamaged(), true; });
  }

  bool overBudget() const { return overBudget_; }

  // The project, and what reading its lists repaired.
  Project finish(DecodeReport& report) {
    Project project = fromJson<Project>(rest_).value_or(Project{});
    rest_ = Json();
    forEachProjectList(project, [&]<class T>(std::string_view, CowList<T>& list) {
      list = std::get<ListReading<T>>(lists_).finish();
    });
    const auto& clips = std::get<ListReading<Clip>>(lists_);
    report.assets = std::get<ListReading<MediaAsset>>(lists_).repairs();
    report.clips = clips.repairs();
    report.grants = std::get<ListReading<AccessGrant>>(lists_).repairs();
    report.unreadableClipLengths = clips.unreadableLengths();
    report.shortenedClipLengths = clips.shortenedLengths();
    return project;
  }

 private:
  // `fn(reading)` for the list under `key`; false when no list has the key.
  template <class Fn>
  bool withList(std::string_view key, Fn&& fn) {
    return forListNamed(
        key, [&]<class T>(std::type_identity<T>) { return fn(std::get<ListReading<T>>(lists_)); });
  }

  // Counts what is held now, the trees of elements not yet read included: a file of small
  // values in large trees would otherwise take many times the budget before it was refused.
  bool withinBudget() {
    std::size_t held = restBytes_;
    std::apply([&](const auto&... lists) { held += (lists.bytes() + ...); }, lists_);
    if (budget_ && static_cast<std::int64_t>(held) > *budget_) overBudget_ = true;
    return !overBudget_;
  }

  std::optional<std::int64_t> budget_;
  std::size_t restBytes_ = 0;
  bool overBudget_ = false;
  Json rest_ = Json::object();
  std::tuple<ListReading<MediaAsset>, ListReading<Clip>, ListReading<AccessGrant>> lists_;
};

struct StreamFailure {
  JsonStreamError error;
  bool overBudget = false;
};

std::expected<Decoded, StreamFailure> decodeStream(const JsonTextSource& source,
                                                   std::optional<std::int64_t> budget) {
  ProjectReading reading(budget);
  const auto streamed = readJsonObject(source, reading);
  if (!streamed) return std::unexpected(StreamFailure{streamed.error(), reading.overBudget()});

  Decoded result;
  result.project = reading.finish(result.report);
  result.report.fileSchemaVersion = result.project.schemaVersion;
  result.report.isFromNewerVersion = result.project.schemaVersion > Project::currentSchemaVersion;
  result.report.droppedOrphanClips = repair(result.project);
  result.report.replacedInvalidText = streamed->replacedInvalidText;
  result.report.droppedOversizedValues = streamed->droppedValues;
  result.report.ignoredTrailingText = streamed->ignoredTrailingText;
  result.project.schemaVersion = Project::currentSchemaVersion;
  return result;
}

}  // namespace

bool repairedAsRead(const DecodeReport& report) {
  const auto listRepaired = [](const ListRepairs& list) {
    return list.unreadableEntries > 0 || list.damagedParts > 0 || list.unreadable;
  };
  return report.droppedOrphanClips > 0 || report.replacedInvalidText > 0 ||
         report.droppedOversizedValues > 0 || listRepaired(report.assets) ||
         listRepaired(report.clips) || listRepaired(report.grants) ||
         report.unreadableClipLengths > 0 || report.shortenedClipLengths > 0 ||
         report.ignoredTrailingText;
}

std::expected<Decoded, CodecError> decode(std::string_view bytes) {
  auto decoded = decodeStream(jsonTextSource(bytes), std::nullopt);
  if (!decoded) return std::unexpected(CodecError::notAProject);
  return std::move(*decoded);
}

ReadLimits limitsFromAvailableMemory() {
  const std::optional<std::int64_t> available = availableMemoryBytes();
  if (!available) return {};
  return {*available / 2, *available};
}

std::expected<Decoded, ReadError> read(const std::filesystem::path& file,
                                       const ReadLimits& limits) {
  auto opened = openRegularFile(file);
  // A FIFO, a device or a socket is no project, the same answer a damaged file gets.
  if (!opened && opened.error() == notARegularFile())
    return std::unexpected(ReadError(CodecError::notAProject));
  if (!opened) return std::unexpected(ReadError(opened.error()));
  const FileDescriptor& fd = *opened;
  const JsonTextSource source = [&fd](char* into, std::size_t room) {
    return readSome(fd, into, room);
  };
  const TooLargeForMemory tooLarge{limits.memoryBudgetBytes.value_or(0), limits.availableBytes};
  std::expected<Decoded, StreamFailure> decoded = std::unexpected(StreamFailure{});
  try {
    decoded = decodeStream(source, limits.memoryBudgetBytes);
  } catch (const std::bad_alloc&) {
    // The memory ran out all the same (under an address-space limit, say): the same answer.
    return std::unexpected(ReadError(tooLarge));
  }
  if (decoded) return std::move(*decoded);
  const StreamFailure& failure = decoded.error();
  if (failure.overBudget) return std::unexpected(ReadError(tooLarge));
  if (failure.error.kind == JsonStreamError::Kind::readFailed)
    return std::unexpected(ReadError(failure.error.error));
  return std::unexpected(ReadError(CodecError::notAProject));
}

std::expected<void, WriteError> write(const Project& project, const std::filesystem::path& file) {
  std::optional<JsonWriteError> failed;
  auto written = writeFileAtomicallyInPieces(file, [&](const FilePieceWriter& writePiece) {
    const auto made = writeText(project, writePiece);
    if (!made) failed = made.error();
    return made.has_value();
  });
  if (failed == JsonWriteError::nonFiniteNumber)
    return std::unexpected(WriteError(EncodeError::nonFiniteNumber));
  if (!written) return std::unexpected(WriteError(written.error()));
  return {};
}

}  // namespace quorvale::ProjectCodec
