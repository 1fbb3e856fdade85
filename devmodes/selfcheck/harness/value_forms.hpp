#pragma once

// How every value inside a check's failure detail is written, in one place: whole numbers,
// shortest round-trip reals, truth values, quoted texts with their escapes, lists, optionals,
// records and enumeration cases. None of it depends on the process locale.

#include <fmt/format.h>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/frame_rate.hpp"
#include "core/base/pixel_size.hpp"

namespace quorvale::selfcheck {

// The module qualifiers of a record or an enumeration case in quoted form.
inline constexpr std::string_view appModule = "Quorvale.";
inline constexpr std::string_view coreModule = "QuorvaleKit.";

// The shortest text that reads back as the same number: plain notation with at least one
// digit after the point from 0.0001 up to 10^16 (and zero), else with an exponent ("1e-05",
// "1e+16"); "inf", "-inf" and "nan" for the rest.
std::string realText(double value);

inline std::string boolText(bool value) {
  return value ? "true" : "false";
}

// A C-locale printf-style rendering of one real, as "%.3f" ("{:.3f}" here).
template <class... Args>
std::string formatted(fmt::format_string<Args...> format, Args&&... args) {
  return fmt::format(format, std::forward<Args>(args)...);
}

// A text between straight double quotes: backslash before ", ' and \, NUL, tab, line feed
// and carriage return as \0 \t \n \r, other control characters as \u{hex}.
std::string quotedText(std::string_view text);

// A rectangle as "(x, y, width, height)" with each side a real.
std::string rectText(double x, double y, double width, double height);

// The form of a value printed on its own.
inline std::string plainForm(std::string_view text) {
  return std::string(text);
}
inline std::string plainForm(const char* text) {
  return std::string(text);
}
inline std::string plainForm(bool value) {
  return boolText(value);
}
inline std::string plainForm(double value) {
  return realText(value);
}
template <std::integral Int>
requires(!std::same_as<Int, bool>) std::string plainForm(Int value) {
  return fmt::format("{}", value);
}
inline std::string plainForm(const PixelSize& size) {
  return size.description();
}
inline std::string plainForm(const FrameRate& rate) {
  return rate.description();
}

// The form of a value inside a list, an optional, a record or a case's values: texts quoted,
// everything else as on its own.
inline std::string quotedForm(std::string_view text) {
  return quotedText(text);
}
inline std::string quotedForm(const char* text) {
  return quotedText(text);
}
inline std::string quotedForm(const std::string& text) {
  return quotedText(text);
}
template <class T>
requires(!std::convertible_to<T, std::string_view>) std::string quotedForm(const T& value) {
  return plainForm(value);
}

// "[" then the elements in quoted form separated by ", ", then "]".
template <class T>
std::string listText(const std::vector<T>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    out += quotedForm(values[i]);
  }
  return out + "]";
}

// "nil", or "Optional(" + the value in quoted form + ")".
template <class T>
std::string optionalText(const std::optional<T>& value) {
  if (!value) return "nil";
  return "Optional(" + quotedForm(*value) + ")";
}

// A record's field: its name and its value already in quoted form.
struct Field {
  std::string name;
  std::string value;
};
template <class T>
Field field(std::string name, const T& value) {
  return {std::move(name), quotedForm(value)};
}

// "TypeName(a: 1, b: \"x\")"; `typeName` carries the module qualifier when the record itself
// is in quoted form.
std::string recordText(std::string_view typeName, const std::vector<Field>& fields);

// An enumeration case in quoted form: "QuorvaleKit.ProjectTemplate.slideshow".
inline std::string qualifiedCase(std::string_view module, std::string_view type,
                                 std::string_view caseName) {
  return fmt::format("{}{}.{}", module, type, caseName);
}

// An enumeration case printed on its own, with labelled values in quoted form:
// "failed(message: \"…\", suggestion: \"…\")"; the case name alone without values.
std::string caseText(std::string_view caseName, const std::vector<Field>& values = {});

}  // namespace quorvale::selfcheck
