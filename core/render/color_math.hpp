#pragma once

// The colour of a clip's photo, worked out for one colour at a time on sRGB-encoded values in
// 0...1. These are the exact functions; pictures are coloured through tables baked from them
// (color_table.hpp).
//
// The numeric adjustments, in order:
// - exposure multiplies every component by 2^EV;
// - saturation mixes each colour with its luma (weights 0.2125, 0.7154, 0.0721) by the factor
//   saturation + 1, so −1 gives grey and +1 doubles the distance from grey;
// - contrast scales the distance from 0.5 by 2^contrast.
// The result is brought into 0...1 and then given the look.
//
// The looks, each a fixed function of our own:
// - mono: the luma as a neutral grey;
// - noir: the luma through a steep S-curve (smoothstep applied twice): crushed shadows,
//   bright highlights, hard contrast, grey;
// - sepia: the classic sepia-tone matrix mixed in at 0.85;
// - chrome: saturation raised by half and a mild S-curve: vivid, punchy colour;
// - fade: saturation lowered by 30 %, blacks lifted to 0.1 and whites lowered to 0.9;
// - instant: somewhat muted, lifted blacks and softened whites, with a warm cast (more red,
//   less blue), like an old instant print;
// - process: split toning, blue added to the shadows and red and some green to the
//   highlights, with a slight S-curve;
// - transfer: warm, red and yellow raised and blue lowered, slightly more saturated;
// - tonal: the luma as grey with a gentle S-curve, lifted blacks and softened whites.
// Mono, noir and tonal give equal red, green and blue.

#include "core/model/color_adjust.hpp"

namespace quorvale {

struct Rgb {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;

  bool operator==(const Rgb&) const = default;
};

inline constexpr double lumaRed = 0.2125;
inline constexpr double lumaGreen = 0.7154;
inline constexpr double lumaBlue = 0.0721;

constexpr double luma(Rgb c) {
  return lumaRed * c.red + lumaGreen * c.green + lumaBlue * c.blue;
}

// The numeric adjustments and the look of `adjust` applied to a colour, each component of the
// result in 0...1. A neutral adjustment returns the colour unchanged (brought into 0...1).
Rgb adjustedColor(const ColorAdjust& adjust, Rgb color);

// The look alone, for a colour in 0...1; the result is in 0...1.
Rgb lookColor(Look look, Rgb color);

// Whether `adjust` changes each component on its own (no saturation change, no look), so
// that three curves of 256 entries describe it exactly.
constexpr bool isSeparable(const ColorAdjust& adjust) {
  return adjust.saturation == 0.0 && adjust.look == Look::none;
}

}  // namespace quorvale
