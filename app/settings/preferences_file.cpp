/*
 * Reads the preferences leniently and merges changed keys into a fresh reading, so keys this
 * application doesn't know outlast a write.
 */
#include "app/settings/preferences_file.hpp"

#include "core/base/json_text.hpp"
#include "core/platform/files/atomic_file.hpp"

namespace quorvale::app {

Json readPreferencesFile(const std::filesystem::path& file) {
  auto bytes = readWholeFile(file);
  if (!bytes) return Json::object();
  // Malformed text gives a discarded value instead of an exception; that is not an object either,
  // so the next check covers both cases.
  Json json = Json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return Json::object();
  return json;
}

std::expected<void, std::error_code> updatePreferencesFile(
    const std::filesystem::path& file, const std::map<std::string, std::optional<Json>>& changes) {
  Json json = readPreferencesFile(file);
  for (const auto& [key, value] : changes) {
    if (value) {
      json[key] = *value;
    } else {
      json.erase(key);
    }
  }
  // Values come from the preferences' own fields, which hold finite numbers only.
  const auto text = prettyJsonText(json);
  if (!text) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  std::error_code error;
  // An existing folder is no error here, but a plain file in its place is.
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return std::unexpected(error);
  return writeFileAtomically(file, std::span<const char>(text->data(), text->size()));
}

}  // namespace quorvale::app
