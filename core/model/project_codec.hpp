#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "core/model/project.hpp"

namespace quorvale {

inline constexpr std::string_view coreLibraryVersion = "0.1.0";

// The project file: one UTF-8 JSON object, pretty-printed with sorted keys, read leniently and
// repaired after reading; bytes that aren't UTF-8 are read as U+FFFD rather than failing it.
// Stateless; every call is safe from any thread.
namespace ProjectCodec {

inline constexpr std::string_view fileExtension = "quorvale";
inline constexpr std::string_view typeIdentifier = "com.dervanth.quorvale.project";

struct DecodeReport {
  // The file declared a schema newer than this version writes: its unknown keys were not
  // read, and saving over it would lose them, so the application warns first.
  bool isFromNewerVersion = false;
  std::int64_t fileSchemaVersion = Project::currentSchemaVersion;
  std::int64_t droppedOrphanClips = 0;
  // Byte sequences that weren't UTF-8 (in a caption or a name, say), each read as U+FFFD.
  std::int64_t replacedInvalidText = 0;

  bool operator==(const DecodeReport&) const = default;
};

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

using ReadError = std::variant<std::error_code, CodecError>;
std::expected<Decoded, ReadError> read(const std::filesystem::path& file);

using WriteError = std::variant<std::error_code, EncodeError>;
// Atomic: a temporary file beside the destination, flushed, then renamed over it.
std::expected<void, WriteError> write(const Project& project, const std::filesystem::path& file);

}  // namespace ProjectCodec

}  // namespace quorvale
