/*
 * Stores a transition as a JSON object with three keys, reads it back, and hashes the same three
 * fields that equality compares.
 */
#include "core/model/transition.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

Json JsonCodec<Transition>::encode(const Transition& transition) {
  return ObjectWriter()
      .put("kind", transition.kind)
      .put("durationFrames", transition.durationFrames)
      .put("direction", transition.direction)
      .done();
}

Decoded<Transition> JsonCodec<Transition>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  Transition transition;
  // Each default doubles as the fallback, so the struct alone defines them: a length of "20" stays
  // 15, while 0 is raised to 1.
  transition.kind = object->get("kind", transition.kind);
  transition.durationFrames = object->get("durationFrames", transition.durationFrames);
  transition.direction = object->get("direction", transition.direction);
  return transition;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::Transition>::operator()(
    const quorvale::Transition& t) const noexcept {
  return quorvale::hashValues(t.kind, t.durationFrames, t.direction);
}
