/*
 * Converts a motion to JSON and back, and hashes the three fields that equality compares.
 */
#include "core/model/motion.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

Json JsonCodec<Motion>::encode(const Motion& motion) {
  return ObjectWriter()
      .put("preset", motion.preset)
      .put("amount", motion.amount)
      .put("easing", motion.easing)
      .done();
}

// The defaults are read from a fresh Motion, so the header alone sets them. Only a value that is
// not an object fails; an amount of 7 ends as 1.
Decoded<Motion> JsonCodec<Motion>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  Motion motion;
  motion.preset = object->get("preset", motion.preset);
  motion.amount = object->get("amount", motion.amount);
  motion.easing = object->get("easing", motion.easing);
  return motion;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::Motion>::operator()(const quorvale::Motion& m) const noexcept {
  return quorvale::hashValues(m.preset, m.amount, m.easing);
}
