#include "core/base/json_text.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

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

// Large arrays (the clips and photos of a timelapse) are written element by element on all
// cores and joined in order.
bool writeLargeArray(const Json& array, std::string& out, int depth) {
  const auto& elements = array.get_ref<const Json::array_t&>();
  std::vector<std::string> parts(elements.size());
  std::atomic<bool> ok = true;
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, elements.size(), 64),
                    [&](const auto& range) {
                      for (std::size_t i = range.begin(); i != range.end(); ++i)
                        if (!write(elements[i], parts[i], depth + 1)) ok = false;
                    });
  if (!ok) return false;
  out += '[';
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ',';
    newline(out, depth + 1);
    out += parts[i];
  }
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

}  // namespace

std::optional<std::string> prettyJsonText(const Json& value) {
  std::string out;
  if (!write(value, out, 0)) return std::nullopt;
  return out;
}

}  // namespace quorvale
