/*
 * Turns the pair of optional overlays into a JSON object and back, and hashes the same two members
 * that equality compares.
 */
#include "core/model/overlay_settings.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

Json JsonCodec<OverlaySettings>::encode(const OverlaySettings& o) {
  return ObjectWriter().put("burnIn", o.burnIn).put("watermark", o.watermark).done();
}

Decoded<OverlaySettings> JsonCodec<OverlaySettings>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  // A burn-in given as 7 ends up absent here instead of failing the whole read.
  return OverlaySettings{object->optional<BurnIn>("burnIn"),
                         object->optional<Watermark>("watermark")};
}

}  // namespace quorvale

std::size_t std::hash<quorvale::OverlaySettings>::operator()(
    const quorvale::OverlaySettings& o) const noexcept {
  return quorvale::hashValues(o.burnIn, o.watermark);
}
