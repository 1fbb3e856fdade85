#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/json.hpp"

namespace quorvale {

// A 128-bit identifier. Written as the standard 36-character text in upper-case hexadecimal
// with hyphens; read in either case.
class Uuid {
 public:
  constexpr Uuid() = default;  // the nil identifier
  explicit constexpr Uuid(std::array<std::uint8_t, 16> bytes) : bytes_(bytes) {}

  // A fresh random (version 4) identifier; safe from any thread.
  static Uuid random();
  static std::optional<Uuid> parse(std::string_view text);

  std::string text() const;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
  bool isNil() const { return *this == Uuid(); }

  constexpr bool operator==(const Uuid&) const = default;
  constexpr auto operator<=>(const Uuid&) const = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

// Text that is not a UUID fails to decode (the holder then takes its default, usually a
// fresh identifier).
template <>
struct JsonCodec<Uuid> {
  static Json encode(const Uuid& id) { return id.text(); }
  static Decoded<Uuid> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::Uuid> {
  std::size_t operator()(const quorvale::Uuid& id) const noexcept;
};
