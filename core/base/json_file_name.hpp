#pragma once

// File names and paths are bytes on Linux; JSON text is UTF-8. A name that is UTF-8 is
// written as its text, as always. One that isn't is written as its text with U+FFFD for each
// byte that isn't (what a reader that knows no better shows), and beside it, under the key
// followed by "Bytes", the name's bytes in base64, so that the name comes back as it was.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/json.hpp"

namespace quorvale {

// `object` already holds `name`'s text under `key`; adds the bytes beside it when needed.
void putFileNameBytes(Json& object, std::string_view key, const std::string& name);
void putFileNameBytes(Json& object, std::string_view key, const std::optional<std::string>& name);

// `text`, read under `key`, or the bytes stored beside it when they are there and still name
// what `text` shows (a writer that knew nothing of them may have changed the text since).
std::string withFileNameBytes(const ObjectReader& object, std::string_view key, std::string text);
std::optional<std::string> withFileNameBytes(const ObjectReader& object, std::string_view key,
                                             std::optional<std::string> text);

}  // namespace quorvale
