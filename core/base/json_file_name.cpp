/*
 * Keeps file names that aren't UTF-8 intact across JSON by storing their bytes in base64 beside
 * the readable text. Reading prefers those bytes, but falls back to the text whenever they are
 * absent, undecodable or out of step with it.
 */
#include "core/base/json_file_name.hpp"

#include <cstdint>
#include <span>

#include "core/base/base64.hpp"
#include "core/base/utf8_text.hpp"

namespace quorvale {

namespace {

std::string bytesKey(std::string_view key) {
  return std::string(key) + "Bytes";
}

}  // namespace

void putFileNameBytes(Json& object, std::string_view key, const std::string& name) {
  // No repaired form means the name is already UTF-8, so its text alone is enough.
  if (!repairedUtf8(name)) return;
  const auto* data = reinterpret_cast<const std::uint8_t*>(name.data());
  object[bytesKey(key)] = base64Encoded(std::span<const std::uint8_t>(data, name.size()));
}

void putFileNameBytes(Json& object, std::string_view key, const std::optional<std::string>& name) {
  if (name) putFileNameBytes(object, key, *name);
}

std::string withFileNameBytes(const ObjectReader& object, std::string_view key, std::string text) {
  const Json* stored = object.find(bytesKey(key));
  if (stored == nullptr || !stored->is_string()) return text;
  const auto bytes = base64Decoded(stored->get_ref<const std::string&>());
  if (!bytes) return text;
  std::string name(bytes->begin(), bytes->end());
  const auto shown = repairedUtf8(name);
  // The bytes 61 FF 62 show as a, U+FFFD, b; if the text now reads "new", it was changed since and
  // wins.
  if (!shown || shown->text != text) return text;
  return name;
}

std::optional<std::string> withFileNameBytes(const ObjectReader& object, std::string_view key,
                                             std::optional<std::string> text) {
  if (!text) return text;
  return withFileNameBytes(object, key, std::move(*text));
}

}  // namespace quorvale
