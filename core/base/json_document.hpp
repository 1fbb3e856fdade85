#pragma once

#include <optional>
#include <string_view>

#include "core/base/json.hpp"

namespace quorvale {

// Parses a whole JSON text (a project file's reader gives it one element of a list at a time);
// nothing when it is not JSON. A fast parser does the work, and the elements of large arrays
// are built on all cores; any text the fast parser refuses (numbers beyond 64 bits, deep nesting)
// is parsed again by the reference parser, so what is accepted, and how, never depends on the fast
// path.
std::optional<Json> parseJsonDocument(std::string_view text);

}  // namespace quorvale
