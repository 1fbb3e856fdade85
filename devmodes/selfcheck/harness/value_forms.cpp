/*
 * Builds the text forms of reals, strings, rectangles, records and cases. Rectangles pass each
 * side through `realText`; records and cases share `joinedFields`, which copies the field values
 * as they stand, so callers quote them beforehand, as `field` does.
 */
#include "devmodes/selfcheck/harness/value_forms.hpp"

#include <charconv>
#include <cmath>

namespace quorvale::selfcheck {

std::string realText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const double magnitude = std::fabs(value);
  // Zero is named separately because it lies below 1e-4: 0.0001 stays plain, while 0.00001 becomes
  // "1e-05".
  const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16);
  // The longest plain or exponent form takes about 24 characters, so the conversion cannot run out
  // of room.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value,
                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(buffer, result.ptr);
  // The plain form of 6.0 comes back as "6" and gets its ".0" here; "1e+16" must stay untouched.
  if (plain && text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string quotedText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the `< 0x20` test below
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\0':
        out += "\\0";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Bytes from 0x80 up belong to UTF-8 sequences and pass as they are.
        if (byte < 0x20 || byte == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string rectText(double x, double y, double width, double height) {
  return fmt::format("({}, {}, {}, {})", realText(x), realText(y), realText(width),
                     realText(height));
}

namespace {
std::string joinedFields(const std::vector<Field>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ", ";
    out += fields[i].name;
    out += ": ";
    out += fields[i].value;
  }
  return out;
}
}  // namespace

std::string recordText(std::string_view typeName, const std::vector<Field>& fields) {
  return fmt::format("{}({})", typeName, joinedFields(fields));
}

std::string caseText(std::string_view caseName, const std::vector<Field>& values) {
  // A case without values drops the parentheses, whereas a record without fields keeps them.
  if (values.empty()) return std::string(caseName);
  return fmt::format("{}({})", caseName, joinedFields(values));
}

}  // namespace quorvale::selfcheck
