#pragma once

#include <string>

#include "core/base/json.hpp"

namespace quorvale {

// Pretty-printed JSON text in the project file's style: keys in byte order at every level,
// two spaces of indent per level, one member or element per line, " : " between key and
// value, slashes unescaped. Numbers are written so they read back exactly and never depend on
// the process locale. Fails (returns nothing) only for a number that is not finite.
std::optional<std::string> prettyJsonText(const Json& value);

}  // namespace quorvale
