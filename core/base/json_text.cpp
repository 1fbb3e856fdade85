#include "core/base/json_text.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "core/base/utf8_text.hpp"

namespace quorvale {

namespace {

constexpr char hex[] = "0123456789abcdef";

// JSON string text: quotes, backslashes and control characters escaped, slashes left plain.
// Text must be UTF-8; a byte sequence that is not (a file name from an old disk) is written as
// U+FFFD rather than making the whole project unsavable.
void writeString(std::string_view s, std::string& out) {
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      std::size_t run = i + 1;
      while (run < s.size()) {
        const auto d = static_cast<unsigned char>(s[run]);
        if (d < 0x20 || d == '"' || d == '\\' || d >= 0x80) break;
        ++run;
      }
      out.append(s.data() + i, run - i);
      i = run;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        ++i;
        continue;
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      case '\b':
        out += "\\b";
        ++i;
        continue;
      case '\f':
        out += "\\f";
        ++i;
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 0xF];
      ++i;
      continue;
    }
    const std::size_t length = utf8SequenceLength(s, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.data() + i, length);
      i += length;
    }
  }
  out += '"';
}

// The shortest text that reads back as the same double; a whole number keeps a ".0" so it
// reads back as a fraction, not as an integer.
bool writeDouble(double value, std::string& out) {
  if (!std::isfinite(value)) return false;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
  return true;
}

template <class Int>
void writeInteger(Int value, std::string& out) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void newline(std::string& out, int level) {
  out += '\n';
  out.append(static_cast<std::size_t>(level) * 2, ' ');
}

bool write(const Json& value, std::string& out, int depth);

// Writes elements [begin, end) of a large array, each made by `element`, on all cores: each into
// its own text, then joined in order after `out`, every one on its own line after a comma
// (but the very first).
template <class Element>
bool writeElementsInParallel(std::size_t begin, std::size_t end, const Element& element,
                             std::string& out, int depth) {
  std::vector<std::string> parts(end - begin);
  std::atomic<bool> ok = true;
  tbb::parallel_for(tbb::blocked_range<std::size_t>(begin, end, 64), [&](const auto& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i)
      if (!element(i, parts[i - begin], depth + 1)) ok = false;
  });
  if (!ok) return false;
  for (std::size_t i = begin; i < end; ++i) {
    if (i > 0) out += ',';
    newline(out, depth + 1);
    out += parts[i - begin];
  }
  return true;
}

// Large arrays (the clips and photos of a timelapse) are written element by element on all
// cores and joined in order.
bool writeLargeArray(const Json& array, std::string& out, int depth) {
  const auto& elements = array.get_ref<const Json::array_t&>();
  out += '[';
  if (!writeElementsInParallel(
          0, elements.size(),
          [&](std::size_t i, std::string& part, int at) { return write(elements[i], part, at); },
          out, depth))
    return false;
  newline(out, depth);
  out += ']';
  return true;
}

bool write(const Json& value, std::string& out, int depth) {
  switch (value.type()) {
    case Json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return true;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {  // byte order
        if (!first) out += ',';
        first = false;
        newline(out, depth + 1);
        writeString(key, out);
        out += " : ";
        if (!write(member, out, depth + 1)) return false;
      }
      newline(out, depth);
      out += '}';
      return true;
    }
    case Json::value_t::array: {
      if (value.empty()) {
        out += "[]";
        return true;
      }
      if (value.size() >= 512) return writeLargeArray(value, out, depth);
      out += '[';
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ',';
        first = false;
        newline(out, depth + 1);
        if (!write(element, out, depth + 1)) return false;
      }
      newline(out, depth);
      out += ']';
      return true;
    }
    case Json::value_t::string:
      writeString(value.get_ref<const std::string&>(), out);
      return true;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return true;
    case Json::value_t::number_integer:
      writeInteger(value.get<std::int64_t>(), out);
      return true;
    case Json::value_t::number_unsigned:
      writeInteger(value.get<std::uint64_t>(), out);
      return true;
    case Json::value_t::number_float:
      return writeDouble(value.get<double>(), out);
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::binary:
      out += "null";
      return true;
  }
  return true;
}

// Text is handed on once this much of it has gathered: large enough for few, cheap writes,
// small beside a project's whole text.
constexpr std::size_t pieceSize = std::size_t{1} << 20;
// The elements of a streamed array made, written and dropped together: enough to keep every
// core busy, few enough that their texts stay a few megabytes.
constexpr std::size_t streamedBatch = 4096;

// Hands `out` on when it has grown to a piece, or at the end.
bool handOn(std::string& out, const JsonTextSink& sink, bool last = false) {
  if (out.empty() || (!last && out.size() < pieceSize)) return true;
  const bool taken = sink(out);
  out.clear();
  return taken;
}

}  // namespace

std::expected<void, JsonWriteError> writePrettyJsonObject(
    const Json& object, const std::map<std::string, StreamedJsonArray, std::less<>>& streamed,
    const JsonTextSink& sink) {
  // Every key of both, in byte order: the streamed arrays take their place among the members.
  std::vector<std::string_view> keys;
  if (object.is_object())
    for (const auto& [key, member] : object.get_ref<const Json::object_t&>()) keys.push_back(key);
  for (const auto& [key, array] : streamed)
    if (!object.is_object() || !object.contains(key)) keys.push_back(key);
  std::sort(keys.begin(), keys.end());

  std::string out;
  const auto sinkFailed = std::unexpected(JsonWriteError::sinkFailed);
  const auto nonFinite = std::unexpected(JsonWriteError::nonFiniteNumber);
  if (keys.empty()) {
    out = "{}";
    if (!handOn(out, sink, true)) return sinkFailed;
    return {};
  }
  out += '{';
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k > 0) out += ',';
    newline(out, 1);
    writeString(keys[k], out);
    out += " : ";
    const auto found = streamed.find(keys[k]);
    if (found == streamed.end()) {
      if (!write(object.find(keys[k]).value(), out, 1)) return nonFinite;
      if (!handOn(out, sink)) return sinkFailed;
      continue;
    }
    const StreamedJsonArray& array = found->second;
    if (array.size == 0) {
      out += "[]";
      continue;
    }
    out += '[';
    for (std::size_t begin = 0; begin < array.size; begin += streamedBatch) {
      const std::size_t end = std::min(array.size, begin + streamedBatch);
      if (!writeElementsInParallel(
              begin, end,
              [&](std::size_t i, std::string& part, int at) {
                return write(array.element(i), part, at);
              },
              out, 1))
        return nonFinite;
      if (!handOn(out, sink)) return sinkFailed;
    }
    newline(out, 1);
    out += ']';
  }
  newline(out, 0);
  out += '}';
  if (!handOn(out, sink, true)) return sinkFailed;
  return {};
}

std::optional<std::string> prettyJsonText(const Json& value) {
  std::string out;
  if (!write(value, out, 0)) return std::nullopt;
  return out;
}

}  // namespace quorvale
