/*
 * Converts a watermark to and from JSON and hashes it, with the image path passing through the
 * file name helpers on both sides.
 */
#include "core/model/watermark.hpp"

#include "core/base/hashing.hpp"
#include "core/base/json_file_name.hpp"

namespace quorvale {

Json JsonCodec<Watermark>::encode(const Watermark& w) {
  Json json = ObjectWriter()
                  .put("text", w.text)
                  .put("imagePath", w.imagePath)
                  .put("opacity", w.opacity)
                  .put("position", w.position)
                  .put("size", w.size)
                  .done();
  // Added after done(), under the key that decode hands to withFileNameBytes.
  putFileNameBytes(json, "imagePath", w.imagePath);
  return json;
}

Decoded<Watermark> JsonCodec<Watermark>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  Watermark w;
  w.text = object->get("text", w.text);
  // Read with optional, not required, so a watermark without an image still decodes.
  w.imagePath = withFileNameBytes(*object, "imagePath", object->optional<std::string>("imagePath"));
  w.opacity = object->get("opacity", w.opacity);
  w.position = object->get("position", w.position);
  w.size = object->get("size", w.size);
  return w;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::Watermark>::operator()(
    const quorvale::Watermark& w) const noexcept {
  // Covers the five fields that equality compares; a new field belongs here and in both
  // conversions.
  return quorvale::hashValues(w.text, w.imagePath, w.opacity, w.position, w.size);
}
