#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/json.hpp"

namespace quorvale {

// Pretty-printed JSON text in the project file's style: keys in byte order at every level,
// two spaces of indent per level, one member or element per line, " : " between key and
// value, slashes unescaped. Numbers are written so they read back exactly and never depend on
// the process locale. Fails (returns nothing) only for a number that is not finite.
std::optional<std::string> prettyJsonText(const Json& value);

// Where text goes as it is made, piece by piece in order; false stops the writing (a full disk).
using JsonTextSink = std::function<bool(std::string_view)>;

// An array made one element at a time while it is written, so that the whole array (the clips
// of a timelapse) never exists as one tree: `size` elements, element `i` made by `element(i)`,
// from any thread.
struct StreamedJsonArray {
  std::size_t size = 0;
  std::function<Json(std::size_t)> element;
};

enum class JsonWriteError { nonFiniteNumber, sinkFailed };

// The text prettyJsonText gives for `object` with the arrays of `streamed` among its members
// under their keys (in place of a member of the same key), handed to `sink` in pieces of about
// a megabyte. The streamed elements are made, written and dropped a few thousand at a time.
std::expected<void, JsonWriteError> writePrettyJsonObject(
    const Json& object, const std::map<std::string, StreamedJsonArray, std::less<>>& streamed,
    const JsonTextSink& sink);

}  // namespace quorvale
