#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.hpp"

namespace quorvale {

class BookmarkKey;
class SimulatedSandbox;

// A stored grant of access to one file or folder, kept in the project so referenced files
// stay readable across launches. The bookmark is opaque data: stored, compared and handed
// back byte for byte.
struct AccessGrant {
  std::string path;  // canonical path of the granted file or folder
  bool isDirectory = false;
  std::vector<std::uint8_t> bookmark;

  // The grant of the file or folder at `url`: its path made absolute, standardised and with
  // symbolic links resolved, whether it is a folder, and a bookmark of it signed with this
  // user's key. Absent when no bookmark can be made: the file is missing, or unreadable to
  // this process (inside a sandbox, a file the sandbox does not let it read yet can't be
  // granted, as the grant would otherwise open the sandbox).
  static std::optional<AccessGrant> make(const std::filesystem::path& url);
  // The same with a given key and sandbox in place of the user's and the process's.
  static std::optional<AccessGrant> make(const std::filesystem::path& url, const BookmarkKey& key,
                                         const SimulatedSandbox& sandbox);

  // Whether the grant gives access to `path`: its own path, and for a folder everything
  // below it (everything when the folder is "/"). Exact text comparison.
  bool covers(std::string_view otherPath) const;

  bool operator==(const AccessGrant&) const = default;
};

// All three keys are required, the bookmark as base64 text: a grant that lacks one, holds
// a value of the wrong type or malformed base64 fails, and its list skips it.
template <>
struct JsonCodec<AccessGrant> {
  static Json encode(const AccessGrant& grant);
  static Decoded<AccessGrant> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::AccessGrant> {
  std::size_t operator()(const quorvale::AccessGrant& g) const noexcept;
};
