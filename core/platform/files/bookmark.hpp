#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <vector>

#include "core/platform/files/bookmark_key.hpp"

namespace quorvale {

// A bookmark: opaque bytes that find one file or folder again in a later process. It records
// the canonical path and the file's identity (device and inode), versioned and signed with
// HMAC-SHA256 under the user's `BookmarkKey`, so it resolves only for the user who made it
// and only as it was made: any edit, however small, makes it fail.
enum class BookmarkError {
  fileNotFound,        // making: the file can't be reached; resolving: nothing at the path now
  malformed,           // not a bookmark, or cut short
  unsupportedVersion,  // a bookmark of a format this version does not know
  signatureMismatch,   // edited, or signed under another key
};

struct ResolvedBookmark {
  std::filesystem::path path;  // the recorded canonical path
  bool isDirectory = false;    // as recorded
  // The path now holds another file than the one bookmarked (replaced, or recreated); it
  // still resolves, to the path, and a new bookmark would not be stale.
  bool isStale = false;

  bool operator==(const ResolvedBookmark&) const = default;
};

// The bookmark of the file or folder at `path`; symbolic links in the path are resolved.
std::expected<std::vector<std::uint8_t>, BookmarkError> makeBookmark(
    const std::filesystem::path& path, const BookmarkKey& key);

// Checks the signature and finds the file again at its recorded path.
std::expected<ResolvedBookmark, BookmarkError> resolveBookmark(std::span<const std::uint8_t> data,
                                                               const BookmarkKey& key);

}  // namespace quorvale
