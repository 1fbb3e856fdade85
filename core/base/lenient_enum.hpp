#pragma once

// String-valued enumerations stored as their case names. Reading is lenient: text that is not
// one of the case names (compared exactly) gives the enumeration's fixed fallback case.
//
// An enumeration joins by specialising EnumCases:
//   template <> struct EnumCases<FitMode> {
//     static constexpr std::array cases{std::pair{FitMode::fit, std::string_view{"fit"}}, ...};
//     static constexpr FitMode fallback = FitMode::fit;
//   };

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace quorvale {

template <class E>
struct EnumCases;

// Enumerations with a case-name table (all of them can be printed and parsed exactly).
template <class E>
concept NamedEnum = requires {
  EnumCases<E>::cases;
  { EnumCases<E>::cases.size() } -> std::convertible_to<std::size_t>;
};

// Named enumerations that also have a fallback for unrecognised text.
template <class E>
concept LenientRawEnum = NamedEnum<E> && requires {
  { EnumCases<E>::fallback } -> std::convertible_to<E>;
};

// The cases in declaration order, the order menus and pickers follow.
template <NamedEnum E>
constexpr auto allCases() {
  constexpr auto& table = EnumCases<E>::cases;
  std::array<E, table.size()> out{};
  for (std::size_t i = 0; i < table.size(); ++i) out[i] = table[i].first;
  return out;
}

template <NamedEnum E>
constexpr std::string_view rawValue(E value) {
  for (const auto& [c, name] : EnumCases<E>::cases)
    if (c == value) return name;
  return {};
}

// The case whose name is exactly `text`, if any.
template <NamedEnum E>
constexpr std::optional<E> caseNamed(std::string_view text) {
  for (const auto& [c, name] : EnumCases<E>::cases)
    if (name == text) return c;
  return std::nullopt;
}

// The lenient reading: any unrecognised text, the empty text included, gives the fallback.
template <LenientRawEnum E>
constexpr E fromRawValue(std::string_view text) {
  return caseNamed<E>(text).value_or(EnumCases<E>::fallback);
}

}  // namespace quorvale
