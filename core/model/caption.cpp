/*
 * Converts a caption to and from a five-key JSON object and hashes it over those same five fields.
 */
#include "core/model/caption.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

Json JsonCodec<Caption>::encode(const Caption& caption) {
  return ObjectWriter()
      .put("text", caption.text)
      .put("position", caption.position)
      .put("size", caption.size)
      .put("color", caption.color)
      .put("backing", caption.backing)
      .done();
}

Decoded<Caption> JsonCodec<Caption>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  // Each key falls back to this default caption's own value, so one malformed key leaves the
  // others as stored.
  Caption caption;
  caption.text = object->get("text", caption.text);
  caption.position = object->get("position", caption.position);
  caption.size = object->get("size", caption.size);
  caption.color = object->get("color", caption.color);
  caption.backing = object->get("backing", caption.backing);
  return caption;
}

}  // namespace quorvale

// Must cover only fields that equality compares, or equal captions could hash differently.
std::size_t std::hash<quorvale::Caption>::operator()(const quorvale::Caption& c) const noexcept {
  return quorvale::hashValues(c.text, c.position, c.size, c.color, c.backing);
}
