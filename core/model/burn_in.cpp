/*
 * Converts a burn-in to and from a five-key JSON object, hashes it, and tells from its template
 * whether the drawn text differs between frames.
 */
#include "core/model/burn_in.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

bool BurnIn::variesPerFrame() const {
  return templateText.find("{frame}") != std::string::npos ||
         templateText.find("{timecode}") != std::string::npos;
}

Json JsonCodec<BurnIn>::encode(const BurnIn& b) {
  return ObjectWriter()
      .put("template", b.templateText)
      .put("position", b.position)
      .put("size", b.size)
      .put("color", b.color)
      .put("backing", b.backing)
      .done();
}

Decoded<BurnIn> JsonCodec<BurnIn>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  // The default-built value supplies every fallback below, so the defaults are written once, in
  // the struct.
  BurnIn b;
  b.templateText = object->get("template", b.templateText);
  b.position = object->get("position", b.position);
  b.size = object->get("size", b.size);
  b.color = object->get("color", b.color);
  b.backing = object->get("backing", b.backing);
  return b;
}

}  // namespace quorvale

// A new field must be added here and in both codec functions by hand; the defaulted equality picks
// it up by itself.
std::size_t std::hash<quorvale::BurnIn>::operator()(const quorvale::BurnIn& b) const noexcept {
  return quorvale::hashValues(b.templateText, b.position, b.size, b.color, b.backing);
}
