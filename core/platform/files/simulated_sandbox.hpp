#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvale {

// The app sandbox, simulated. Linux offers no sandbox of the kind the file-access design
// expects, so this object plays its part: when the environment names a sandbox container,
// reads are confined to the container's folders, the paths handed over to the process (by
// the command line, the open panel or a drop) and the scopes whose access was started from a
// resolved bookmark. Outside a sandbox it confines nothing, but starts and stops are still
// counted, so grants behave the same in both worlds.
//
// Every reader of user files asks `permitsRead` before it opens a file, so nothing escapes
// the simulation. All paths are compared in canonical form (symbolic links resolved, no "."
// or ".."), so neither "/container/../elsewhere" nor a link out of the container gets out.
// Thread-safe; the lock is held only for table work.
class SimulatedSandbox {
 public:
  // The environment variable whose presence (with any value, also empty) puts the process
  // inside a sandbox.
  static constexpr const char* containerVariable = "APP_SANDBOX_CONTAINER_ID";

  // Outside any sandbox.
  SimulatedSandbox() = default;
  // Inside a sandbox whose container holds the given folders.
  explicit SimulatedSandbox(std::vector<std::filesystem::path> containerFolders);

  SimulatedSandbox(const SimulatedSandbox&) = delete;
  SimulatedSandbox& operator=(const SimulatedSandbox&) = delete;

  // The process's own sandbox, made on first use: inside one when the environment names a
  // container, with Quorvale's data, configuration and cache folders as the container.
  static SimulatedSandbox& process();
  // Reads the environment now (`process` reads it once).
  static bool environmentNamesContainer();

  bool isActive() const { return active_; }

  // Makes a file or folder (and everything below it) readable until the process ends.
  void handOver(const std::filesystem::path& path);

  // Starts access to a file or folder (and everything below it): succeeds when the file can
  // be read (the POSIX read-permission test). Every successful start needs one stop; starts
  // of one path nest.
  bool startAccess(const std::filesystem::path& path);
  // Ends one successful start of the path; a stop without a start does nothing.
  void stopAccess(const std::filesystem::path& path);
  // How many starts of the path are not yet stopped.
  std::int64_t startedCount(const std::filesystem::path& path) const;

  // Whether the sandbox lets the process read the path now (not whether the file exists or
  // its permissions allow it). Always true outside a sandbox.
  bool permitsRead(const std::filesystem::path& path) const;
  // The system's read test as a sandboxed process sees it: the sandbox permits the read and
  // the POSIX read-permission test succeeds.
  bool canRead(const std::filesystem::path& path) const;

 private:
  friend class AccessScope;
  // The key under which a path's scope is kept; absent when the path can't be made canonical.
  static std::optional<std::string> scopeKey(const std::filesystem::path& path);
  bool startScope(const std::string& key);
  void stopScope(const std::string& key);

  bool active_ = false;
  std::vector<std::string> container_;  // canonical, fixed at construction
  mutable std::mutex lock_;
  std::set<std::string> handedOver_;
  std::map<std::string, std::int64_t> started_;
};

// Access to one path for the life of the object: started on construction, stopped on
// destruction when the start succeeded, also when the code in between throws.
class AccessScope {
 public:
  AccessScope(SimulatedSandbox& sandbox, const std::filesystem::path& path);
  ~AccessScope();
  AccessScope(const AccessScope&) = delete;
  AccessScope& operator=(const AccessScope&) = delete;

  bool started() const { return started_; }

 private:
  SimulatedSandbox& sandbox_;
  std::string key_;
  bool started_ = false;
};

}  // namespace quorvale
