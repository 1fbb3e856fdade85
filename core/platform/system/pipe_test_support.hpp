#pragma once

// Test support: a named pipe that a reader must not wait on.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace quorvale::fixtures {

// A named pipe whose writer comes after a while and hands over `bytes`, a whole valid file.
// A reader that waited on the pipe reads that file and answers as if it were one, so waiting
// shows as a wrong answer instead of a test that never ends.
class LateWrittenPipe {
 public:
  LateWrittenPipe(std::filesystem::path path, std::string bytes) : path_(std::move(path)) {
    // A reader that stops early must not end the test process with the writer's signal.
    ::signal(SIGPIPE, SIG_IGN);
    if (::mkfifo(path_.c_str(), 0600) != 0) return;
    writer_ = std::jthread([this, bytes = std::move(bytes)] {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd >= 0) {
        std::size_t written = 0;
        while (written < bytes.size()) {
          const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
          if (n <= 0) break;
          written += static_cast<std::size_t>(n);
        }
        ::close(fd);
      }
      done_ = true;
    });
  }
  LateWrittenPipe(const LateWrittenPipe&) = delete;
  LateWrittenPipe& operator=(const LateWrittenPipe&) = delete;
  ~LateWrittenPipe() {
    // A reader of our own ends the writer's wait when nobody else read the pipe, and takes
    // what it writes until it is done.
    const int drain = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char buffer[1 << 16];
    while (drain >= 0 && !done_) {
      if (::read(drain, buffer, sizeof buffer) <= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (writer_.joinable()) writer_.join();
    if (drain >= 0) ::close(drain);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::atomic<bool> done_{false};
  std::jthread writer_;
};

}  // namespace quorvale::fixtures
