/*
 * Turns a photo's framing into a JSON object and back, and hashes it, naming the same six fields
 * in all three places. The limits live in the field types, so nothing is clamped by hand here.
 */
#include "core/model/clip_transform.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

Json JsonCodec<ClipTransform>::encode(const ClipTransform& transform) {
  return ObjectWriter()
      .put("scale", transform.scale)
      .put("offsetX", transform.offsetX)
      .put("offsetY", transform.offsetY)
      .put("rotationDegrees", transform.rotationDegrees)
      .put("flipHorizontal", transform.flipHorizontal)
      .put("flipVertical", transform.flipVertical)
      .done();
}

Decoded<ClipTransform> JsonCodec<ClipTransform>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  // Each read below offers the field's default as its fallback, and the field's type limits what
  // was read: a scale of 100 is held as 20.
  ClipTransform transform;
  transform.scale = object->get("scale", transform.scale);
  transform.offsetX = object->get("offsetX", transform.offsetX);
  transform.offsetY = object->get("offsetY", transform.offsetY);
  transform.rotationDegrees = object->get("rotationDegrees", transform.rotationDegrees);
  transform.flipHorizontal = object->get("flipHorizontal", transform.flipHorizontal);
  transform.flipVertical = object->get("flipVertical", transform.flipVertical);
  return transform;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::ClipTransform>::operator()(
    const quorvale::ClipTransform& t) const noexcept {
  // Equality is defaulted and picks up a new field by itself; this list and the two codec
  // functions need it added by hand.
  return quorvale::hashValues(t.scale, t.offsetX, t.offsetY, t.rotationDegrees, t.flipHorizontal,
                              t.flipVertical);
}
