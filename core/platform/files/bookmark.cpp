/*
 * Packs a file's canonical path, device and inode into one signed run of bytes, and later turns
 * such bytes back into the path. Resolving checks the format and version first, then the
 * signature, then the path length, and only then asks the file system. The recorded path alone
 * decides where to look; device and inode tell whether the same file is still there.
 */
#include "core/platform/files/bookmark.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace quorvale {

namespace {

// Layout, all integers little-endian:
//   "QVBM" | version (1 byte) | flags (1 byte; bit 0: directory) | device (8) | inode (8)
//   | path length (4) | path bytes | HMAC-SHA256 of everything before it (32)
constexpr std::array<std::uint8_t, 4> magic{'Q', 'V', 'B', 'M'};
constexpr std::uint8_t currentVersion = 1;
constexpr std::uint8_t directoryFlag = 0x01;
// 4 + 1 + 1 + 8 + 8 + 4 = 26 bytes: version at offset 4, flags at 5, device at 6, inode at 14,
// path length at 22, path at 26. resolveBookmark reads at these offsets, so they must change
// together with the order in makeBookmark.
constexpr std::size_t headerSize = magic.size() + 1 + 1 + 8 + 8 + 4;
constexpr std::size_t signatureSize = 32;

struct Identity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool isDirectory = false;
};

// Inode numbers are unique only within one device, so both are kept. stat follows symbolic links:
// a link now standing at a recorded path yields its target's identity.
std::optional<Identity> identityOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                  S_ISDIR(info.st_mode)};
}

// Lowest byte first whatever the host's order: 0x1234 in 4 bytes becomes 34 12 00 00.
void appendLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t readLittleEndian(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    // Widened before the shift, since a byte promotes only to int, too narrow for shifts up to 56.
    value |= static_cast<std::uint64_t>(in[at + static_cast<std::size_t>(i)]) << (8 * i);
  }
  return value;
}

std::array<std::uint8_t, signatureSize> signature(std::span<const std::uint8_t> data,
                                                  const BookmarkKey& key) {
  std::array<std::uint8_t, signatureSize> out{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.bytes().data(), static_cast<int>(key.bytes().size()), data.data(),
       data.size(), out.data(), &length);
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, BookmarkError> makeBookmark(
    const std::filesystem::path& path, const BookmarkKey& key) {
  std::error_code error;
  const auto canonical = std::filesystem::canonical(path, error);
  if (error) return std::unexpected(BookmarkError::fileNotFound);
  const auto identity = identityOf(canonical);
  if (!identity) return std::unexpected(BookmarkError::fileNotFound);
  const std::string text = canonical.string();
  // The length field has four bytes; a longer path would be recorded with a truncated length.
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(BookmarkError::fileNotFound);
  }

  std::vector<std::uint8_t> data(magic.begin(), magic.end());
  data.reserve(headerSize + text.size() + signatureSize);
  data.push_back(currentVersion);
  data.push_back(identity->isDirectory ? directoryFlag : 0);
  appendLittleEndian(data, identity->device, 8);
  appendLittleEndian(data, identity->inode, 8);
  appendLittleEndian(data, text.size(), 4);
  data.insert(data.end(), text.begin(), text.end());
  const auto mac = signature(data, key);
  data.insert(data.end(), mac.begin(), mac.end());
  return data;
}

std::expected<ResolvedBookmark, BookmarkError> resolveBookmark(std::span<const std::uint8_t> data,
                                                               const BookmarkKey& key) {
  if (data.size() < magic.size() + 1 || !std::equal(magic.begin(), magic.end(), data.begin())) {
    return std::unexpected(BookmarkError::malformed);
  }
  // Checked before the full length and the signature, so that another format, whatever its size,
  // is reported as unsupported and not as malformed.
  if (data[magic.size()] != currentVersion)
    return std::unexpected(BookmarkError::unsupportedVersion);
  // At least 26 + 32 = 58 bytes from here on, so the subtraction below can't wrap and the fixed
  // offsets are in range.
  if (data.size() < headerSize + signatureSize) return std::unexpected(BookmarkError::malformed);

  const auto body = data.first(data.size() - signatureSize);
  const auto expected = signature(body, key);
  if (CRYPTO_memcmp(expected.data(), data.data() + body.size(), signatureSize) != 0) {
    return std::unexpected(BookmarkError::signatureMismatch);
  }
  // Signed, so written by this code; the lengths are checked all the same.
  const std::uint8_t flags = data[magic.size() + 1];
  const std::uint64_t device = readLittleEndian(data, magic.size() + 2, 8);
  const std::uint64_t inode = readLittleEndian(data, magic.size() + 10, 8);
  const std::uint64_t length = readLittleEndian(data, magic.size() + 18, 4);
  // For a 10-byte path the whole is 68 bytes and the body 36, so the field must say 36 - 26 = 10.
  if (length != body.size() - headerSize) return std::unexpected(BookmarkError::malformed);
  const std::string_view text(reinterpret_cast<const char*>(body.data() + headerSize), length);

  ResolvedBookmark resolved{std::filesystem::path(text), (flags & directoryFlag) != 0, false};
  const auto now = identityOf(resolved.path);
  if (!now) return std::unexpected(BookmarkError::fileNotFound);
  resolved.isStale = now->device != device || now->inode != inode;
  return resolved;
}

}  // namespace quorvale
