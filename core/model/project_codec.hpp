#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "core/model/project.hpp"

namespace quorvale {

inline constexpr std::string_view coreLibraryVersion = "0.1.0";

// The project file: one UTF-8 JSON object, pretty-printed with sorted keys, read leniently and
// repaired after reading; bytes that aren't UTF-8 are read as U+FFFD rather than failing it.
// A file is read and written as a stream, its lists one element at a time, so that neither its
// whole text nor its whole JSON tree is ever held beside the project: a project of millions of
// clips takes about the memory of its values. Stateless; every call is safe from any thread.
namespace ProjectCodec {

inline constexpr std::string_view fileExtension = "quorvale";
inline constexpr std::string_view typeIdentifier = "com.dervanth.quorvale.project";

// A clip read from a file is at most a day long at the highest frame rate; a longer length is
// shortened to it, so that no total of a project's lengths, nor a timecode or an estimate made
// from one, grows beyond what its figures hold.
inline constexpr std::int64_t longestClipFrames = std::int64_t{24} * 60 * 60 * 120;

// What reading did to one of the project's lists.
struct ListRepairs {
  // Entries that couldn't be read (a clip without a readable photo reference, say), each left
  // out.
  std::int64_t unreadableEntries = 0;
  // Parts of the list a zero byte fell in (damaged storage), each left out: how many entries
  // each held is not known.
  std::int64_t damagedParts = 0;
  // The list was no list (a text, say) and read as empty.
  bool unreadable = false;

  bool operator==(const ListRepairs&) const = default;
};

struct DecodeReport {
  // The file declared a schema newer than this version writes: its unknown keys were not
  // read, and saving over it would lose them, so the application warns first.
  bool isFromNewerVersion = false;
  std::int64_t fileSchemaVersion = Project::currentSchemaVersion;
  std::int64_t droppedOrphanClips = 0;
  // Byte sequences that weren't UTF-8 (in a caption or a name, say), each read as U+FFFD.
  std::int64_t replacedInvalidText = 0;
  // Texts and values far larger than any project holds (a caption of a megabyte, say), each
  // left out as if it were not there.
  std::int64_t droppedOversizedValues = 0;
  ListRepairs assets;
  ListRepairs clips;
  ListRepairs grants;
  // Clip lengths that weren't a whole number of at least one frame, set to 1 frame.
  std::int64_t unreadableClipLengths = 0;
  // Clip lengths beyond `longestClipFrames`, shortened to it.
  std::int64_t shortenedClipLengths = 0;
  // Something followed the end of the project in the file; it was not read.
  bool ignoredTrailingText = false;

  bool operator==(const DecodeReport&) const = default;
};

// Whether reading left something out or changed it: the project differs from what the file
// holds, and saving it makes that final.
bool repairedAsRead(const DecodeReport& report);

enum class CodecError { notAProject };
std::string description(CodecError error);

struct Decoded {
  Project project;
  DecodeReport report;
};

// Fails only when a number is not finite (the value types keep such numbers out).
enum class EncodeError { nonFiniteNumber };

std::expected<std::string, EncodeError> encode(const Project& project);
std::expected<Decoded, CodecError> decode(std::string_view bytes);

// Renews repeated asset identifiers, drops clips whose photo is not in the project, renews
// repeated clip identifiers; returns the number of clips dropped.
std::int64_t repair(Project& project);

// The project of a file needs more memory than may be spent on it: `budgetBytes`, out of the
// `availableBytes` the process may still take.
struct TooLargeForMemory {
  std::int64_t budgetBytes = 0;
  std::int64_t availableBytes = 0;

  bool operator==(const TooLargeForMemory&) const = default;
};
std::string description(const TooLargeForMemory& error);

// How much memory reading a file may spend on its project; none: no bound.
struct ReadLimits {
  std::optional<std::int64_t> memoryBudgetBytes;
  std::int64_t availableBytes = 0;  // what the budget was taken from, for the message
};
// Half of what the process may still take: the window, the undo steps and a save need the rest.
ReadLimits limitsFromAvailableMemory();

using ReadError = std::variant<std::error_code, CodecError, TooLargeForMemory>;
// Refuses a project larger than the limits allow as soon as its reading passes them, before
// the memory runs out.
std::expected<Decoded, ReadError> read(const std::filesystem::path& file,
                                       const ReadLimits& limits = limitsFromAvailableMemory());

using WriteError = std::variant<std::error_code, EncodeError>;
// Atomic: a temporary file beside the destination, flushed, then renamed over it. The text goes
// into the temporary as it is made.
std::expected<void, WriteError> write(const Project& project, const std::filesystem::path& file);

}  // namespace ProjectCodec

}  // namespace quorvale
