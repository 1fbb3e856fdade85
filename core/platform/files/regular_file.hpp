#pragma once

// core/platform/files: reading and atomic writing, stamps, user folders, bookmarks, the sandbox.
//
// The one way user and application files are opened for reading. A path may name a named
// pipe, a device or a socket as easily as a photo: opening a pipe waits for a writer that may
// never come, and a device may never end. So a file is opened without waiting and read only
// when the open descriptor is a regular file.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/platform/files/file_descriptor.hpp"

namespace quorvale {

// The error of reading or copying something that is not a regular file.
std::error_code notARegularFile();

// `path` opened for reading, never waiting: a FIFO, a device or a socket fails at once with
// `notARegularFile()`, a folder with "is a directory", anything else with the system's error.
// The type is checked on the open descriptor, so a file swapped in after the check can't be
// read by it; the descriptor reads as a normal, blocking one.
std::expected<FileDescriptor, std::error_code> openRegularFile(const std::filesystem::path& path);

// Up to `room` bytes of `fd` into `into`, read again after an interruption; 0 at the end.
std::expected<std::size_t, std::error_code> readSome(const FileDescriptor& fd, char* into,
                                                     std::size_t room);

// Why `path` can't be opened by `openRegularFile`, found without opening anything: none when
// it names a regular file the process may read.
std::optional<std::error_code> regularFileProblem(const std::filesystem::path& path);

// For a library that opens files by name itself: none when `path` is a regular file that
// `openRegularFile` opens, else why not. The library then opens the name again, so a pipe
// swapped in between could still make it wait; every reader that can take a descriptor or
// bytes uses `openRegularFile` instead.
std::optional<std::error_code> checkRegularFile(const std::filesystem::path& path);

}  // namespace quorvale
