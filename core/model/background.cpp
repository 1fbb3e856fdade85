/*
 * Converts a Background to and from JSON and hashes it. Each function asks first for the blur and
 * otherwise takes the colour, the variant's only other case.
 */
#include "core/model/background.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

Json JsonCodec<Background>::encode(const Background& background) {
  if (const auto* blur = background.blurValue())
    return ObjectWriter()
        .put("kind", std::string("blur"))
        .put("radius", blur->radius)
        .put("dim", blur->dim)
        .done();
  // No blur means the variant holds a colour, so the pointer isn't null.
  return ObjectWriter()
      .put("kind", std::string("color"))
      .put("color", *background.colorValue())
      .done();
}

Decoded<Background> JsonCodec<Background>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  const std::string kind = object->get<std::string>("kind", "color");
  if (kind == "blur")
    return Background::blur(object->get<double>("radius", 0.05), object->get<double>("dim", 0.35));
  return Background::color(object->get<RGBA>("color", RGBA::black()));
}

}  // namespace quorvale

std::size_t std::hash<quorvale::Background>::operator()(
    const quorvale::Background& b) const noexcept {
  // The leading 1 or 0 keeps the two cases apart in the hash.
  if (const auto* blur = b.blurValue()) return quorvale::hashValues(1, blur->radius, blur->dim);
  return quorvale::hashValues(0, *b.colorValue());
}
