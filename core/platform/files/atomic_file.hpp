#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/platform/files/cleanup_owned_names.hpp"
#include "core/platform/files/regular_file.hpp"

namespace quorvale {

// Writes `bytes` to `path` so that a reader (or a crash) never sees a torn or empty file: the
// bytes go to a temporary file in the same folder, are flushed to disk, and the temporary is
// renamed over the destination. On failure the old file is untouched and no temporary is left.
// A symbolic link stays: the write lands in the file behind it, beside which the temporary is
// made. A file with other names (hard links) is parted from them: they keep the old content.
// The temporary is hidden (".name" + `temporaryMarker` + six letters or digits), locked while
// it is written and not inherited by programs started meanwhile; a write first removes the
// temporaries of the same file that writes killed before they finished left.
std::expected<void, std::error_code> writeFileAtomically(const std::filesystem::path& path,
                                                         std::span<const char> bytes);

// Writes one piece of a file's content after the ones before; false when it couldn't.
using FilePieceWriter = std::function<bool(std::string_view piece)>;

// The same for content made while it is written, so that it never has to exist whole:
// `produce` hands the pieces in order to the writer it is given and returns whether it made
// them all. When it gives up, the write fails with "operation canceled"; when a piece can't be
// written, with the system's error. Either way the old file is untouched.
std::expected<void, std::error_code> writeFileAtomicallyInPieces(
    const std::filesystem::path& path, const std::function<bool(const FilePieceWriter&)>& produce);

// Copies the file at `source` to `destination` the same way: the bytes go to a temporary file
// beside the destination, are flushed to disk, and the temporary is renamed over the
// destination, which therefore holds either its old content or the whole copy. The copy takes
// the source's permissions. On failure the old file is untouched and no temporary is left.
std::expected<void, std::error_code> copyFileAtomically(const std::filesystem::path& source,
                                                        const std::filesystem::path& destination);

// Removes the temporaries that writes of `path` left beside it when their process ended before
// they finished; a write still at work holds its temporary's lock, so its temporary stays.
// Returns the paths removed. Errors of the file system are ignored.
std::vector<std::filesystem::path> removeAbandonedTemporaries(const std::filesystem::path& path);
// The same for the temporaries of every file in `folder`.
std::vector<std::filesystem::path> removeAbandonedTemporariesIn(
    const std::filesystem::path& folder);

// The file a write of `path` lands in: the end of its chain of symbolic links (one that names
// no file yet included), or `path` itself when it is no link.
std::expected<std::filesystem::path, std::error_code> fileBehindLinks(
    const std::filesystem::path& path);

// Whether `path` is a regular file with other names (hard links), which a write parts from it.
bool hasOtherNames(const std::filesystem::path& path);

// For a process about to end: the writes under way in every thread give up at once. Their
// temporaries go, so none of them replaces its file any more (each file stays as it was, or
// whole as written where the rename came first), and they fail with "operation canceled".
// Writes begun afterwards go on as usual.
void abandonWritesUnderWay();

// The whole content of a regular file. Never waits for a writer: a FIFO, a device or a socket
// fails at once with `notARegularFile()`, a folder with "is a directory".
std::expected<std::string, std::error_code> readWholeFile(const std::filesystem::path& path);

}  // namespace quorvale
