/*
 * Converts colours to and from JSON and hashes them. Decoding fails only for a value that is not
 * an object; a component that is missing or not a number takes its default, which is opaque for
 * alpha.
 */
#include "core/base/rgba.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

Json JsonCodec<RGBA>::encode(const RGBA& c) {
  return ObjectWriter()
      .put("red", c.red)
      .put("green", c.green)
      .put("blue", c.blue)
      .put("alpha", c.alpha)
      .done();
}

Decoded<RGBA> JsonCodec<RGBA>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  // The constructor clamps what was read, so a red of 2 becomes 1.
  return RGBA(object->get<double>("red", 0.0), object->get<double>("green", 0.0),
              object->get<double>("blue", 0.0), object->get<double>("alpha", 1.0));
}

}  // namespace quorvale

std::size_t std::hash<quorvale::RGBA>::operator()(const quorvale::RGBA& c) const noexcept {
  return quorvale::hashValues(c.red, c.green, c.blue, c.alpha);
}
