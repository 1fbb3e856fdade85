#include "core/model/json_text.hpp"

#include <cmath>

namespace quorvale {

namespace {

bool write(const Json& value, std::string& out, int depth) {
  const auto indent = [&](int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); };
  switch (value.type()) {
    case Json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return true;
      }
      out += "{\n";
      bool first = true;
      for (const auto& [key, member] : value.items()) {  // std::map: byte order of keys
        if (!first) out += ",\n";
        first = false;
        indent(depth + 1);
        out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
        out += " : ";
        if (!write(member, out, depth + 1)) return false;
      }
      out += '\n';
      indent(depth);
      out += '}';
      return true;
    }
    case Json::value_t::array: {
      if (value.empty()) {
        out += "[]";
        return true;
      }
      out += "[\n";
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ",\n";
        first = false;
        indent(depth + 1);
        if (!write(element, out, depth + 1)) return false;
      }
      out += '\n';
      indent(depth);
      out += ']';
      return true;
    }
    case Json::value_t::number_float:
      if (!std::isfinite(value.get<double>())) return false;
      out += value.dump();
      return true;
    default:
      // Strings, integers, flags and null; nlohmann's serializer leaves slashes unescaped and
      // formats numbers without the C locale functions. JSON text must be UTF-8: a byte
      // sequence that is not (a file name from an old disk) is written as U+FFFD rather than
      // making the whole project unsavable.
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
      return true;
  }
}

}  // namespace

std::optional<std::string> prettyJsonText(const Json& value) {
  std::string out;
  if (!write(value, out, 0)) return std::nullopt;
  return out;
}

}  // namespace quorvale
