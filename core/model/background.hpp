#pragma once

#include <functional>
#include <variant>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"
#include "core/base/rgba.hpp"

namespace quorvale {

// The current photo itself, blurred and darkened, behind the placed photo. The radius is a
// share of the frame height; dim 1 is black.
struct BlurBackground {
  ClampedDouble<0.0, 0.25> radius = 0.05;
  ClampedDouble<0.0, 1.0> dim = 0.35;

  bool operator==(const BlurBackground&) const = default;
};

// What the canvas shows behind and around the photos: a plain colour or the blurred photo.
struct Background {
  std::variant<RGBA, BlurBackground> value = RGBA::black();

  static Background color(RGBA c) { return {c}; }
  static Background blur(double radius, double dim) { return {BlurBackground{radius, dim}}; }
  static Background black() { return color(RGBA::black()); }
  static Background defaultBlur() { return {BlurBackground{}}; }

  bool isBlur() const { return std::holds_alternative<BlurBackground>(value); }
  const RGBA* colorValue() const { return std::get_if<RGBA>(&value); }
  const BlurBackground* blurValue() const { return std::get_if<BlurBackground>(&value); }

  bool operator==(const Background&) const = default;
};

// Stored as an object with "kind" ("color" or "blur") beside the case's values. Reading: a
// missing kind counts as colour; "blur" reads radius and dim with defaults; any other kind is
// colour with the stored colour or opaque black.
template <>
struct JsonCodec<Background> {
  static Json encode(const Background& background);
  static Decoded<Background> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::Background> {
  std::size_t operator()(const quorvale::Background& b) const noexcept;
};
