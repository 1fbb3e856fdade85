/*
 * Writes a clip's colour adjustment as a JSON object, reads it back and hashes it. A read starts
 * from the neutral adjustment and replaces one field at a time, so one bad key does not disturb
 * the others.
 */
#include "core/model/color_adjust.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

Json JsonCodec<ColorAdjust>::encode(const ColorAdjust& adjust) {
  return ObjectWriter()
      .put("exposure", adjust.exposure)
      .put("contrast", adjust.contrast)
      .put("saturation", adjust.saturation)
      .put("look", adjust.look)
      .done();
}

Decoded<ColorAdjust> JsonCodec<ColorAdjust>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  ColorAdjust adjust;
  adjust.exposure = object->get("exposure", adjust.exposure);
  adjust.contrast = object->get("contrast", adjust.contrast);
  adjust.saturation = object->get("saturation", adjust.saturation);
  // Names match by exact case: "Sepia" is unknown and gives `Look::none`, which is both the
  // default and the enum's fallback.
  adjust.look = object->get("look", adjust.look);
  return adjust;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::ColorAdjust>::operator()(
    const quorvale::ColorAdjust& a) const noexcept {
  return quorvale::hashValues(a.exposure, a.contrast, a.saturation, a.look);
}
