#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <system_error>

namespace quorvale {

// The per-user secret that signs bookmarks, so that a bookmark edited by hand, or made by
// another user, grants nothing. Kept as 32 random bytes in a file of mode 0600.
class BookmarkKey {
 public:
  static constexpr std::size_t size = 32;

  explicit BookmarkKey(const std::array<std::uint8_t, size>& bytes) : bytes_(bytes) {}

  // "$XDG_CONFIG_HOME/Quorvale/bookmark.key" (~/.config by default); empty without a home.
  static std::filesystem::path userKeyFile();

  // Reads the key from `file`, first creating it (and its folder) with fresh random bytes
  // from the system when there is none. The file appears complete or not at all, and of
  // processes racing to create it the first one wins and every one reads its key. A file
  // that is not a regular file of exactly `size` bytes is an error; it is never replaced,
  // since bookmarks already made under it would stop resolving.
  static std::expected<BookmarkKey, std::error_code> loadOrCreate(
      const std::filesystem::path& file);

  // `loadOrCreate` of `userKeyFile()`, remembered once it succeeded. Thread-safe.
  static std::expected<BookmarkKey, std::error_code> forUser();

  std::span<const std::uint8_t, size> bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, size> bytes_;
};

}  // namespace quorvale
