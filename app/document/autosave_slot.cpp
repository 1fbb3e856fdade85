#include "app/document/autosave_slot.hpp"

#include <QString>
#include <algorithm>
#include <system_error>

#include "core/base/json.hpp"
#include "core/base/json_text.hpp"
#include "core/base/uuid.hpp"
#include "core/platform/files/atomic_file.hpp"

namespace quorvale::app {

namespace {

constexpr const char* copyExtension = ".quorvale";

std::filesystem::path withExtension(std::filesystem::path path, const char* extension) {
  return path.replace_extension(extension);
}

}  // namespace

AutosaveSlot::AutosaveSlot(std::filesystem::path copy) : copy_(std::move(copy)) {}

AutosaveSlot AutosaveSlot::make(const std::filesystem::path& folder) {
  return AutosaveSlot(folder / (Uuid::random().text() + copyExtension));
}

std::vector<AutosaveSlot> AutosaveSlot::findAbandoned(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> copies;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == copyExtension && it->is_regular_file(error))
      copies.push_back(it->path());
  }
  std::sort(copies.begin(), copies.end());
  std::vector<AutosaveSlot> abandoned;
  for (auto& copy : copies) {
    AutosaveSlot slot(std::move(copy));
    if (slot.lock()) abandoned.push_back(std::move(slot));
  }
  return abandoned;
}

void AutosaveSlot::removeLeftovers(const std::filesystem::path& folder) {
  removeAbandonedTemporariesIn(folder);
  std::vector<std::filesystem::path> parts;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const auto extension = it->path().extension();
    if (extension == ".lock" || extension == ".json") parts.push_back(it->path());
  }
  for (const auto& part : parts) {
    AutosaveSlot slot(withExtension(part, copyExtension));
    // A copy is for recovery to offer; a lock still held is a run's at work.
    if (std::filesystem::exists(slot.copyFile(), error) || !slot.lock()) continue;
    slot.remove();
  }
}

std::filesystem::path AutosaveSlot::sidecarFile() const {
  return withExtension(copy_, ".json");
}

std::filesystem::path AutosaveSlot::lockFile() const {
  return withExtension(copy_, ".lock");
}

bool AutosaveSlot::lock() {
  if (isLocked()) return true;
  std::error_code error;
  std::filesystem::create_directories(copy_.parent_path(), error);
  // The lock of another process is read to learn whether it still runs: a pipe or a device
  // in its place would keep that read waiting for ever, so the slot counts as taken.
  const auto kind = std::filesystem::symlink_status(lockFile(), error).type();
  if (kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::regular)
    return false;
  lock_ = std::make_unique<QLockFile>(QString::fromStdString(lockFile().string()));
  // A lock is stale only when its process has gone, however old it is: a window may keep a
  // document unsaved for days.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return true;
  lock_.reset();
  return false;
}

std::expected<void, std::error_code> AutosaveSlot::writeSidecar(const Sidecar& sidecar) const {
  Json json = Json::object();
  json["file"] = sidecar.documentFile ? Json(sidecar.documentFile->string()) : Json(nullptr);
  if (!sidecar.documentName.empty()) json["name"] = sidecar.documentName;
  const auto text = prettyJsonText(json);
  if (!text) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  return writeFileAtomically(sidecarFile(), std::span<const char>(text->data(), text->size()));
}

namespace {

// A non-empty text the sidecar holds under `key`.
std::optional<std::string> sidecarText(const std::filesystem::path& sidecar, const char* key) {
  const auto bytes = readWholeFile(sidecar);
  if (!bytes) return std::nullopt;
  const Json json = Json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  const auto found = json.find(key);
  if (found == json.end() || !found->is_string() || found->get_ref<const std::string&>().empty())
    return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::optional<std::filesystem::path> AutosaveSlot::documentFile() const {
  if (auto file = sidecarText(sidecarFile(), "file")) return std::filesystem::path(*file);
  return std::nullopt;
}

std::optional<std::string> AutosaveSlot::documentName() const {
  return sidecarText(sidecarFile(), "name");
}

void AutosaveSlot::remove() {
  std::error_code error;
  std::filesystem::remove(copy_, error);
  std::filesystem::remove(sidecarFile(), error);
  release();
}

void AutosaveSlot::release() {
  if (lock_) lock_->unlock();
  lock_.reset();
}

}  // namespace quorvale::app
