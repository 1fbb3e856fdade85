/*
 * Measures a pixel size, scales it to even sides and converts it to and from JSON. Scaling sends
 * each side through evenSide on its own, so rounding can shift the aspect slightly. Decoding stops
 * at the first side that is absent or unreadable and passes that error on.
 */
#include "core/base/pixel_size.hpp"

#include <fmt/format.h>

#include <cmath>

#include "core/base/hashing.hpp"
#include "core/base/numeric.hpp"

namespace quorvale {

std::string PixelSize::description() const {
  return fmt::format("{}\u00D7{}", width, height);
}

double PixelSize::aspect() const {
  if (height == 0) return 1.0;
  return static_cast<double>(width) / static_cast<double>(height);
}

std::int64_t PixelSize::pixelCount() const {
  return saturatingMul(width, height);
}

std::int64_t PixelSize::evenSide(double x) {
  // NaN and infinities have no whole-number value, so they leave before the rounding.
  if (!std::isfinite(x)) return 2;
  // Halving before rounding is what makes the result even: 1001 gives 500.5, then 501, then 1002.
  const std::int64_t half = roundedToInt64(x / 2.0);
  const std::int64_t even = saturatingMul(half, 2);
  // The saturated maximum is odd; keep the result even.
  const std::int64_t result = even == int64Max ? int64Max - 1 : even;
  // Zero and negative lengths end here as well: -1920 becomes 2.
  return result < 2 ? 2 : result;
}

PixelSize PixelSize::scaled(double factor) const {
  return {evenSide(static_cast<double>(width) * factor),
          evenSide(static_cast<double>(height) * factor)};
}

Json JsonCodec<PixelSize>::encode(const PixelSize& size) {
  return ObjectWriter().put("width", size.width).put("height", size.height).done();
}

Decoded<PixelSize> JsonCodec<PixelSize>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  auto width = object->required<std::int64_t>("width");
  if (!width) return std::unexpected(width.error());
  auto height = object->required<std::int64_t>("height");
  if (!height) return std::unexpected(height.error());
  return PixelSize{*width, *height};
}

}  // namespace quorvale

std::size_t std::hash<quorvale::PixelSize>::operator()(
    const quorvale::PixelSize& s) const noexcept {
  return quorvale::hashValues(s.width, s.height);
}
