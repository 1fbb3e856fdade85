/*
 * Keeps a record of the user's state and puts it back after a run. make() creates the run folder,
 * chooses the preferences file, then notes which watched places exist, the names in the autosave
 * folder and the bytes of the user's preferences. cleanUp() compares the disk with that record, so
 * make() has to come before the run's first write and cleanUp() after its last. Destroying the
 * object undoes nothing; install() just places it where current() finds it.
 */
#include "app/settings/test_environment.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <QDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "app/settings/app_folders.hpp"
#include "app/settings/preferences.hpp"
#include "core/base/uuid.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/files/user_folders.hpp"

namespace quorvale::app {

namespace {

std::unique_ptr<TestEnvironment>& installed() {
  static std::unique_ptr<TestEnvironment> environment;
  return environment;
}

// Looks at the entry itself without following links, so a dangling symbolic link counts as
// present. An error reads as absent.
bool isPresent(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// A folder that is missing or can't be read gives an empty set.
std::set<std::string> entryNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error))
    names.insert(it->path().filename().string());
  return names;
}

// Whether `path` lies in `folder` or is it, comparing whole components.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  // Both paths are normalised as text, so neither has to exist. With the folder “/c/Quorvale”,
  // “/c/Quorvale/a.json” is inside, but “/c/Quorvale2/a.json” is not.
  const auto p = path.lexically_normal();
  const auto f = folder.lexically_normal();
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

// A new folder of its own, readable only by the user. A name that is taken (another run, or
// something planted there) is never reused: the next try takes a new name.
std::expected<std::filesystem::path, std::string> makeRunFolder(TestEnvironment::Mode mode) {
  const std::filesystem::path base = QDir::tempPath().toStdString();
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto name =
        fmt::format("Quorvale-{}-{}", rawValue(mode), Uuid::random().text().substr(0, 8));
    const auto folder = base / name;
    // mkdir creates the folder or fails in one step, so no check beforehand is needed. Any error
    // but EEXIST ends the loop at once, since another name wouldn't help.
    if (::mkdir(folder.c_str(), 0700) == 0) return folder;
    if (errno != EEXIST)
      return std::unexpected(fmt::format("Couldn't make the run folder in “{}”: {}.", base.string(),
                                         std::strerror(errno)));
  }
  return std::unexpected(fmt::format(
      "Couldn't make the run folder in “{}”: every name tried was taken.", base.string()));
}

}  // namespace

std::string_view rawValue(TestEnvironment::Mode mode) {
  return mode == TestEnvironment::Mode::snapshots ? "snapshots" : "smokeTest";
}

std::expected<std::unique_ptr<TestEnvironment>, std::string> TestEnvironment::make(Mode mode) {
  auto folder = makeRunFolder(mode);
  if (!folder) return std::unexpected(folder.error());
  std::unique_ptr<TestEnvironment> environment(new TestEnvironment);
  TestEnvironment& e = *environment;
  e.mode_ = mode;
  e.temporaryDirectory_ = *folder;

  const auto config = applicationFolder(UserFolder::config);
  const char* named = std::getenv("QUORVALE_TEST_DEFAULTS");
  // A relative or empty value, or one inside the config folder, is passed over and the file goes
  // in the run folder. The config folder is watched and, if new, removed whole by cleanUp(), along
  // with anything kept there.
  if (named != nullptr && named[0] == '/' && !isInside(named, config)) {
    e.defaultsFile_ = named;
    e.sharesDefaults_ = true;
  } else {
    e.defaultsFile_ = e.temporaryDirectory_ / fmt::format("{}.test-preferences.json", identifier);
  }

  e.standardPreferences_ = Preferences::standardFile();
  e.watchedPaths_ = {e.standardPreferences_, recentProjectsFile(), config,
                     applicationFolder(UserFolder::data), applicationFolder(UserFolder::cache)};
  std::erase_if(e.watchedPaths_, [](const auto& p) { return p.empty(); });
  for (const auto& path : e.watchedPaths_)
    if (isPresent(path)) e.preexistingPaths_.insert(path.string());
  e.autosaveDirectory_ = autosaveFolder();
  e.autosavesBefore_ = entryNames(e.autosaveDirectory_);
  if (auto bytes = readWholeFile(e.standardPreferences_)) e.standardPreferencesBefore_ = *bytes;
  return environment;
}

TestEnvironment* TestEnvironment::current() {
  return installed().get();
}

// Destroys an earlier environment without cleaning it up; null leaves none installed.
void TestEnvironment::install(std::unique_ptr<TestEnvironment> environment) {
  installed() = std::move(environment);
}

void TestEnvironment::prepareWindow(QWidget& window) const {
  if (mode_ != Mode::smokeTest) return;
  window.setWindowOpacity(0);
  // Changing a window flag hides a window that is already shown, so this belongs before show().
  window.setWindowFlag(Qt::WindowTransparentForInput, true);
  window.setWindowFlag(Qt::NoDropShadowWindowHint, true);
}

std::vector<std::string> TestEnvironment::cleanUp() {
  std::vector<std::string> removed;
  std::error_code error;

  // 1. The run's own preferences: kept (written out) when named from outside, else removed.
  if (Preferences* shared = Preferences::existingShared();
      shared && shared->file() == defaultsFile_)
    shared->flush();
  if (!sharesDefaults_) std::filesystem::remove(defaultsFile_, error);

  // 2. The user's preferences file, byte for byte as it was.
  const auto now = readWholeFile(standardPreferences_);
  const std::optional<std::string> current = now ? std::optional(*now) : std::nullopt;
  // An unchanged file isn't rewritten. An earlier file is written back even if the run deleted it.
  // Where there was none, the new one is removed here and, once gone, is passed over below and not
  // reported.
  if (current != standardPreferencesBefore_) {
    if (standardPreferencesBefore_) {
      (void)writeFileAtomically(standardPreferences_,
                                std::span<const char>(standardPreferencesBefore_->data(),
                                                      standardPreferencesBefore_->size()));
    } else {
      std::filesystem::remove(standardPreferences_, error);
    }
  }

  // 4. What the run created in the watched places.
  for (const auto& path : watchedPaths_) {
    // A folder that was there at the start stays, with whatever the run added to it.
    if (preexistingPaths_.contains(path.string()) || !isPresent(path)) continue;
    std::filesystem::remove_all(path, error);
    if (!error && !isPresent(path)) removed.push_back(path.string());
  }

  // 5. Autosave copies the run made, with their sidecars and locks.
  for (const auto& name : entryNames(autosaveDirectory_)) {
    if (autosavesBefore_.contains(name)) continue;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!lower.ends_with(".quorvale")) continue;
    const auto copy = autosaveDirectory_ / name;
    if (std::filesystem::remove(copy, error)) removed.push_back(copy.string());
    // For “NEW.quorvale” the stem is “NEW”, so “NEW.json” and “NEW.lock” go too, without being
    // reported.
    const auto stem = copy.stem().string();
    std::filesystem::remove(autosaveDirectory_ / (stem + ".json"), error);
    std::filesystem::remove(autosaveDirectory_ / (stem + ".lock"), error);
  }

  // 6. The run folder with everything in it.
  std::filesystem::remove_all(temporaryDirectory_, error);
  return removed;
}

// Before the clean-up this tells which watched places the run made, afterwards which of them
// couldn't be removed.
std::vector<std::string> TestEnvironment::leftoverPaths() const {
  std::vector<std::string> left;
  for (const auto& path : watchedPaths_)
    if (!preexistingPaths_.contains(path.string()) && isPresent(path))
      left.push_back(path.string());
  return left;
}

}  // namespace quorvale::app
