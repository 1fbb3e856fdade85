/*
 * Works out the exact result of an adjustment and a look for one colour at a time. adjustedColor
 * runs exposure, then saturation and contrast, clamps, and passes the colour to lookColor, which
 * picks the recipe for the look. The recipes are built from a few blending helpers and may
 * overshoot 0...1, so lookColor brings their results back into range. Nothing here keeps state:
 * the result depends on the arguments alone, which lets a table be baked from it.
 */
#include "core/render/color_math.hpp"

#include <cmath>

#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

double unit(double v) {
  return clamped(v, 0.0, 1.0);
}

Rgb clampedColor(Rgb c) {
  return {unit(c.red), unit(c.green), unit(c.blue)};
}

Rgb grey(double level) {
  return {level, level, level};
}

// Needs x in 0...1, since the curve turns back outside it: 1.5 would give 2.25 × 0 = 0. Callers
// therefore pass x through unit() first.
double smoothstep(double x) {
  return x * x * (3.0 - 2.0 * x);
}

double mix(double a, double b, double t) {
  return a + (b - a) * t;
}

// Moves each component from grey (its luma) by `factor`: 0 is grey, 1 the colour itself.
Rgb saturated(Rgb c, double factor) {
  const double y = luma(c);
  return {mix(y, c.red, factor), mix(y, c.green, factor), mix(y, c.blue, factor)};
}

// Each component moved part of the way (`strength`) towards its smoothstep: an S-curve about
// 0.5 that keeps 0 and 1 where they are.
Rgb sCurve(Rgb c, double strength) {
  return {mix(c.red, smoothstep(unit(c.red)), strength),
          mix(c.green, smoothstep(unit(c.green)), strength),
          mix(c.blue, smoothstep(unit(c.blue)), strength)};
}

// 0 maps to `black`, 1 to `white`, linearly between.
Rgb levels(Rgb c, double black, double white) {
  return {mix(black, white, c.red), mix(black, white, c.green), mix(black, white, c.blue)};
}

// The red weights add up to 1.351, so white leaves here with red at about 1.30 after the 0.85 mix;
// the caller has to clamp.
Rgb sepia(Rgb c) {
  const Rgb toned{0.393 * c.red + 0.769 * c.green + 0.189 * c.blue,
                  0.349 * c.red + 0.686 * c.green + 0.168 * c.blue,
                  0.272 * c.red + 0.534 * c.green + 0.131 * c.blue};
  constexpr double intensity = 0.85;
  return {mix(c.red, toned.red, intensity), mix(c.green, toned.green, intensity),
          mix(c.blue, toned.blue, intensity)};
}

Rgb instant(Rgb c) {
  const Rgb faded = levels(saturated(c, 0.8), 0.05, 0.92);
  return {faded.red * 1.05 + 0.03, faded.green * 1.01 + 0.01, faded.blue * 0.88};
}

// The squared weights keep each tint near its own end of the range. At luma 0.5 both are 0.25 and
// red moves by just −0.0125 + 0.02 = 0.0075.
Rgb process(Rgb c) {
  const Rgb curved = sCurve(c, 0.2);
  const double y = unit(luma(c));
  const double shadow = (1.0 - y) * (1.0 - y);
  const double highlight = y * y;
  return {curved.red - 0.05 * shadow + 0.08 * highlight,
          curved.green + 0.01 * shadow + 0.03 * highlight,
          curved.blue + 0.10 * shadow - 0.08 * highlight};
}

Rgb transfer(Rgb c) {
  const Rgb s = saturated(c, 1.1);
  return {s.red * 1.06 + 0.03, s.green * 1.02 + 0.01, s.blue * 0.86};
}

}  // namespace

Rgb lookColor(Look look, Rgb c) {
  switch (look) {
    case Look::none:
      return clampedColor(c);
    case Look::mono:
      return grey(unit(luma(c)));
    case Look::noir:
      return grey(smoothstep(smoothstep(unit(luma(c)))));
    case Look::sepia:
      return clampedColor(sepia(c));
    case Look::chrome:
      // Clamped before the curve as well, because the raised saturation can leave 0...1 and sCurve
      // mixes in the component as it stands.
      return clampedColor(sCurve(clampedColor(saturated(c, 1.5)), 0.25));
    case Look::fade:
      return clampedColor(levels(saturated(c, 0.7), 0.1, 0.9));
    case Look::instant:
      return clampedColor(instant(c));
    case Look::process:
      return clampedColor(process(c));
    case Look::transfer:
      return clampedColor(transfer(c));
    case Look::tonal: {
      const double y = unit(luma(c));
      return grey(mix(0.03, 0.97, mix(y, smoothstep(y), 0.3)));
    }
  }
  return clampedColor(c);
}

Rgb adjustedColor(const ColorAdjust& adjust, Rgb c) {
  if (adjust.exposure != 0.0) {
    const double gain = std::exp2(adjust.exposure.value());
    c = {c.red * gain, c.green * gain, c.blue * gain};
  }
  if (adjust.contrast != 0.0 || adjust.saturation != 0.0) {
    // Exposure is not clamped before this step, so contrast can bring back overshoot: 0.6 at +1 EV
    // is 1.2, and contrast −1 turns that into 0.85, where an earlier clamp would give 0.75.
    c = saturated(c, adjust.saturation + 1.0);
    const double contrast = std::exp2(adjust.contrast.value());
    c = {(c.red - 0.5) * contrast + 0.5, (c.green - 0.5) * contrast + 0.5,
         (c.blue - 0.5) * contrast + 0.5};
  }
  return lookColor(adjust.look, clampedColor(c));
}

}  // namespace quorvale
