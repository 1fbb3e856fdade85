/*
 * Makes grants from files on disk, tells which paths they cover, and turns them into JSON and
 * back. Both make functions end in the one that takes a key and a sandbox; the shorter one only
 * looks up the user's key and the process's sandbox. The codec and the hash work on the same three
 * fields that equality compares.
 */
#include "core/model/access_grant.hpp"

#include <string_view>
#include <utility>

#include "core/base/base64.hpp"
#include "core/base/hashing.hpp"
#include "core/base/json_file_name.hpp"
#include "core/base/path_text.hpp"
#include "core/platform/files/bookmark.hpp"
#include "core/platform/files/simulated_sandbox.hpp"

namespace quorvale {

std::optional<AccessGrant> AccessGrant::make(const std::filesystem::path& url) {
  const auto key = BookmarkKey::forUser();
  if (!key) return std::nullopt;
  return make(url, *key, SimulatedSandbox::process());
}

std::optional<AccessGrant> AccessGrant::make(const std::filesystem::path& url,
                                             const BookmarkKey& key,
                                             const SimulatedSandbox& sandbox) {
  std::error_code error;
  // This fails for a missing file. Links are resolved before the sandbox is asked, so the answer
  // is about the target and not the link.
  const auto canonical = std::filesystem::canonical(url, error);
  if (error || !sandbox.canRead(canonical)) return std::nullopt;
  // A failed check counts as "not a folder", the narrower grant: it covers its own path alone.
  const bool isDirectory = std::filesystem::is_directory(canonical, error) && !error;
  auto bookmark = makeBookmark(canonical, key);
  if (!bookmark) return std::nullopt;
  return AccessGrant{canonical.string(), isDirectory, std::move(*bookmark)};
}

bool AccessGrant::covers(std::string_view otherPath) const {
  return otherPath == path || (isDirectory && pathIsSameOrInside(otherPath, path));
}

Json JsonCodec<AccessGrant>::encode(const AccessGrant& g) {
  Json json = ObjectWriter()
                  .put("path", g.path)
                  .put("isDirectory", g.isDirectory)
                  .put("bookmark", base64Encoded(g.bookmark))
                  .done();
  // The counterpart of withFileNameBytes in decode; both must use the same key, "path".
  putFileNameBytes(json, "path", g.path);
  return json;
}

Decoded<AccessGrant> JsonCodec<AccessGrant>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  auto path = object->required<std::string>("path");
  if (!path) return std::unexpected(path.error());
  auto isDirectory = object->required<bool>("isDirectory");
  if (!isDirectory) return std::unexpected(isDirectory.error());
  auto text = object->required<std::string>("bookmark");
  if (!text) return std::unexpected(text.error());
  auto bookmark = base64Decoded(*text);
  if (!bookmark) return decodeFailure(DecodeError::Kind::dataCorrupted, "bookmark: not base64");
  return AccessGrant{withFileNameBytes(*object, "path", std::move(*path)), *isDirectory,
                     std::move(*bookmark)};
}

}  // namespace quorvale

std::size_t std::hash<quorvale::AccessGrant>::operator()(
    const quorvale::AccessGrant& g) const noexcept {
  // Views the bookmark's bytes in place, so hashing makes no copy of them here.
  const std::string_view bytes(reinterpret_cast<const char*>(g.bookmark.data()), g.bookmark.size());
  return quorvale::hashValues(g.path, g.isDirectory, bytes);
}
