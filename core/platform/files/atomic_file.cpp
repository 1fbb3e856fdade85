#include "core/platform/files/atomic_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/files/cleanup_owned_names.hpp"
#include "core/platform/files/file_descriptor.hpp"

namespace quorvale {

namespace {

std::error_code lastError() {
  return {errno, std::generic_category()};
}

// Whether the open file `fd` is the one `path` names.
bool names(const std::string& path, int fd) {
  struct stat open {
  }, named{};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

class TemporaryFile;

// The temporaries of the writes under way, so that a process about to end can make them give
// up; and how often that happened, so that a write that began before and had no temporary yet
// gives up too.
std::mutex underWayMutex;
std::vector<TemporaryFile*> underWay;
std::uint64_t abandonments = 0;

std::uint64_t abandonmentsSoFar() {
  const std::lock_guard lock(underWayMutex);
  return abandonments;
}

// Closes a descriptor and removes a temporary file unless released. While it is open, a
// second descriptor holds the temporary's lock, which tells a later run that its writer is
// still at work; the lock goes with the process, so a temporary whose lock is free was left
// by a write that never finished.
class TemporaryFile {
 public:
  // `startedAfter`: the abandonments counted when the write began.
  TemporaryFile(int fd, std::string path, std::uint64_t startedAfter)
      : fd_(fd), path_(std::move(path)) {
    const std::lock_guard lock(underWayMutex);
    underWay.push_back(this);
    if (startedAfter != abandonments) abandonLocked();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    bool ours = false;
    {
      const std::lock_guard lock(underWayMutex);
      std::erase(underWay, this);
      ours = !abandoned_ && !path_.empty();
    }
    if (fd_ >= 0) ::close(fd_);
    if (ours) ::unlink(path_.c_str());
    if (lock_ >= 0) ::close(lock_);
  }
  // Takes the lock; false when the temporary is no longer at its path (a clean-up took it
  // for an abandoned one before the lock was held).
  bool lock() {
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      // A file system without locks: nothing removes the temporary either.
      if (errno != EWOULDBLOCK) return true;
      return false;
    }
    lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    return names(path_, fd_);
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool abandoned() const { return abandoned_; }
  std::error_code close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code() : lastError();
  }
  void release() {
    const std::lock_guard lock(underWayMutex);
    path_.clear();
  }
  // With the registry's lock held: the temporary goes now, so its rename can no longer
  // replace the file, and its writer stops at the next piece.
  void abandonLocked() {
    if (abandoned_.exchange(true) || path_.empty()) return;
    ::unlink(path_.c_str());
  }

  // Writes all of `bytes`, retrying after interruptions; stops once abandoned.
  std::error_code write(const char* bytes, std::size_t size) const {
    std::size_t written = 0;
    while (written < size) {
      if (abandoned_) return std::make_error_code(std::errc::operation_canceled);
      const ssize_t n = ::write(fd_, bytes + written, size - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        return lastError();
      }
      written += static_cast<std::size_t>(n);
    }
    return {};
  }

 private:
  int fd_;
  std::string path_;
  int lock_ = -1;
  std::atomic<bool> abandoned_{false};
};

constexpr std::string_view uniqueEnd = "XXXXXX";

// The hidden name of a temporary for `name`, without its unique end: "." + name + the marker,
// with the name cut short (on a character boundary) where the whole would be longer than a
// file name may be, so that every name the folder accepts can be replaced.
std::string temporaryPrefix(const std::string& name) {
  constexpr std::size_t longestName = NAME_MAX;
  constexpr std::size_t added = 1 + temporaryMarker.size() + uniqueEnd.size();
  std::size_t kept = std::min(name.size(), longestName - added);
  while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
    --kept;
  return "." + name.substr(0, kept) + std::string(temporaryMarker);
}

// Whether `name` is a temporary's: the prefix, then the six letters or digits that made it
// unique.
bool isTemporaryName(const std::string& name, std::string_view prefix) {
  if (name.size() != prefix.size() + uniqueEnd.size() || !name.starts_with(prefix)) return false;
  return std::all_of(name.end() - static_cast<std::ptrdiff_t>(uniqueEnd.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporary at `path` when no writer holds its lock.
bool removeIfAbandoned(const std::filesystem::path& path) {
  const auto fd = openRegularFile(path);
  if (!fd) return false;
  if (::flock(fd->get(), LOCK_EX | LOCK_NB) != 0) return false;  // at work, or no locks here
  // Under the lock, and only the file that was checked (not one a link leads to).
  return names(path.string(), fd->get()) && ::unlink(path.c_str()) == 0;
}

// Removes the abandoned temporaries in `folder` whose names `matches` accepts.
template <class Matches>
std::vector<std::filesystem::path> removeAbandoned(const std::filesystem::path& folder,
                                                   Matches matches) {
  std::vector<std::filesystem::path> removed;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (matches(it->path().filename().string()) && removeIfAbandoned(it->path()))
      removed.push_back(it->path());
  }
  return removed;
}

// The process's file-creation mask, read and never set: setting it, even only to put it back,
// would give the files other threads create meanwhile the wrong permissions.
mode_t creationMask() {
  constexpr mode_t usual = 022;
  const auto status = readWholeFile("/proc/self/status");
  if (!status) return usual;
  const auto at = status->find("\nUmask:");
  if (at == std::string::npos) return usual;
  const char* digits = status->c_str() + at + 7;
  char* end = nullptr;
  const unsigned long mask = std::strtoul(digits, &end, 8);
  return end == digits ? usual : static_cast<mode_t>(mask & 0777);
}

// The permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
mode_t modeForReplacing(const std::filesystem::path& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  return 0666 & ~creationMask();
}

// A temporary file beside the file `path` names (behind its links), with `mode` (else that of
// the file replaced); fills it with `fill(temporary)`, flushes it and renames it over the
// file, then makes the rename itself durable.
template <class Fill>
std::expected<void, std::error_code> replaceThroughTemporary(const std::filesystem::path& named,
                                                             std::optional<mode_t> mode,
                                                             Fill fill) {
  const std::uint64_t startedAfter = abandonmentsSoFar();
  const auto behindLinks = fileBehindLinks(named);
  if (!behindLinks) return std::unexpected(behindLinks.error());
  const std::filesystem::path& path = *behindLinks;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  removeAbandonedTemporaries(path);
  const std::string prefix = (folder / temporaryPrefix(path.filename().string())).string();
  std::optional<TemporaryFile> made;
  // A clean-up of another process may take a new temporary for an abandoned one in the moment
  // before its lock is held; another name is tried then.
  for (int attempt = 0; !made; ++attempt) {
    std::string pattern = prefix + std::string(uniqueEnd);
    // Not inherited: a program started meanwhile (a file manager, a player) must hold neither
    // the temporary nor its lock.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(lastError());
    made.emplace(fd, std::move(pattern), startedAfter);
    if (made->abandoned())
      return std::unexpected(std::make_error_code(std::errc::operation_canceled));
    if (!made->lock()) {
      made->release();  // the path is the clean-up's now
      made.reset();
      if (attempt == 8)
        return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
  }
  TemporaryFile& temporary = *made;

  if (::fchmod(temporary.fd(), mode.value_or(modeForReplacing(path))) != 0)
    return std::unexpected(lastError());
  if (auto error = fill(temporary)) return std::unexpected(error);
  if (::fsync(temporary.fd()) != 0) return std::unexpected(lastError());
  if (auto error = temporary.close()) return std::unexpected(error);
  if (temporary.abandoned())
    return std::unexpected(std::make_error_code(std::errc::operation_canceled));
  // An abandonment from now on removes the temporary first, and the rename fails, or comes
  // too late, and the file is whole either way.
  if (::rename(temporary.path().c_str(), path.c_str()) != 0) return std::unexpected(lastError());
  temporary.release();

  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace

std::expected<void, std::error_code> writeFileAtomically(const std::filesystem::path& path,
                                                         std::span<const char> bytes) {
  return replaceThroughTemporary(path, std::nullopt, [&](const TemporaryFile& temporary) {
    return temporary.write(bytes.data(), bytes.size());
  });
}

std::expected<void, std::error_code> writeFileAtomicallyInPieces(
    const std::filesystem::path& path, const std::function<bool(const FilePieceWriter&)>& produce) {
  return replaceThroughTemporary(path, std::nullopt, [&](const TemporaryFile& temporary) {
    std::error_code failed;
    const bool made = produce([&](std::string_view piece) {
      failed = temporary.write(piece.data(), piece.size());
      return !failed;
    });
    if (failed) return failed;
    if (!made) return std::make_error_code(std::errc::operation_canceled);
    return std::error_code();
  });
}

std::expected<void, std::error_code> copyFileAtomically(const std::filesystem::path& source,
                                                        const std::filesystem::path& destination) {
  auto opened = openRegularFile(source);
  if (!opened) return std::unexpected(opened.error());
  const FileDescriptor& input = *opened;
  struct stat info {};
  if (::fstat(input.get(), &info) != 0) return std::unexpected(lastError());

  return replaceThroughTemporary(destination, info.st_mode & 07777,
                                 [&](const TemporaryFile& temporary) -> std::error_code {
                                   std::vector<char> buffer(std::size_t{1} << 20);
                                   for (;;) {
                                     const auto n = readSome(input, buffer.data(), buffer.size());
                                     if (!n) return n.error();
                                     if (*n == 0) return {};
                                     if (auto error = temporary.write(buffer.data(), *n))
                                       return error;
                                   }
                                 });
}

std::expected<std::string, std::error_code> readWholeFile(const std::filesystem::path& path) {
  auto opened = openRegularFile(path);
  if (!opened) return std::unexpected(opened.error());
  const FileDescriptor& fd = *opened;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(lastError());
  std::string content;
  content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const auto n = readSome(fd, buffer, sizeof buffer);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    content.append(buffer, *n);
  }
  return content;
}

std::vector<std::filesystem::path> removeAbandonedTemporaries(const std::filesystem::path& named) {
  const std::filesystem::path path = fileBehindLinks(named).value_or(named);
  const std::string prefix = temporaryPrefix(path.filename().string());
  return removeAbandoned(path.has_parent_path() ? path.parent_path() : ".",
                         [&](const std::string& name) { return isTemporaryName(name, prefix); });
}

std::vector<std::filesystem::path> removeAbandonedTemporariesIn(
    const std::filesystem::path& folder) {
  return removeAbandoned(folder, [](const std::string& name) {
    constexpr std::size_t added = temporaryMarker.size() + uniqueEnd.size();
    if (name.size() < 1 + added || name.front() != '.') return false;
    const std::size_t marker = name.size() - added;
    return std::string_view(name).substr(marker, temporaryMarker.size()) == temporaryMarker &&
           isTemporaryName(name, std::string_view(name).substr(0, marker + temporaryMarker.size()));
  });
}

std::expected<std::filesystem::path, std::error_code> fileBehindLinks(
    const std::filesystem::path& path) {
  // As many links as the system itself follows before it gives up.
  constexpr int longestChain = 40;
  std::filesystem::path file = path;
  for (int followed = 0; followed <= longestChain; ++followed) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return file;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(file, error);
    if (error) return std::unexpected(error);
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
  return std::unexpected(std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

bool hasOtherNames(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1;
}

void abandonWritesUnderWay() {
  const std::lock_guard lock(underWayMutex);
  ++abandonments;
  for (TemporaryFile* temporary : underWay) temporary->abandonLocked();
}

}  // namespace quorvale
