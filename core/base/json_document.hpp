#pragma once

#include <optional>
#include <string_view>

#include "core/base/json.hpp"

namespace quorvale {

// Parses a whole JSON text; nothing when it is not JSON. A fast parser does the work, and the
// elements of large arrays (the clips and photos of a timelapse) are built on all cores; any
// text the fast parser refuses (numbers beyond 64 bits, deep nesting) is parsed again by the
// reference parser, so what is accepted, and how, never depends on the fast path.
std::optional<Json> parseJsonDocument(std::string_view text);

// Frees a large JSON tree on all cores: tearing down tens of thousands of small objects one
// by one costs more than building them in parallel did.
void releaseJsonDocument(Json&& json);

}  // namespace quorvale
