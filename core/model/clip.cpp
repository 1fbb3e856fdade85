/*
 * Converts a timeline clip to and from JSON and hashes it. Reading settles the asset first, since
 * that is the one key a clip cannot do without, then fills every other field from its key or a
 * default. The nested parts go through their own codecs.
 */
#include "core/model/clip.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

Json JsonCodec<Clip>::encode(const Clip& clip) {
  return ObjectWriter()
      .put("id", clip.id)
      .put("assetID", clip.assetID)
      .put("durationFrames", clip.durationFrames)
      .put("fit", clip.fit)
      .put("transform", clip.transform)
      .put("motion", clip.motion)
      .put("adjust", clip.adjust)
      .put("transitionOut", clip.transitionOut)
      .put("caption", clip.caption)
      .done();
}

Decoded<Clip> JsonCodec<Clip>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  auto assetID = object->required<Uuid>("assetID");
  if (!assetID) return std::unexpected(assetID.error());

  // Reading the same JSON twice without a usable identifier gives two unequal clips.
  auto id = object->optional<Uuid>("id");
  // The type of a default also sets the type read: AtLeast<1> raises a stored 0 or -8 to 1. The
  // initialisers must keep the struct's declaration order.
  return Clip{
      .id = id ? *id : Uuid::random(),
      .assetID = *assetID,
      .durationFrames = object->get("durationFrames", AtLeast<1>(1)),
      // An unrecognised text gives `fit`; only a missing or non-text value leaves it absent.
      .fit = object->optional<FitMode>("fit"),
      .transform = object->get("transform", ClipTransform::identity()),
      .motion = object->get("motion", Motion::none()),
      .adjust = object->get("adjust", ColorAdjust::neutral()),
      .transitionOut = object->optional<Transition>("transitionOut"),
      .caption = object->optional<Caption>("caption"),
  };
}

}  // namespace quorvale

// Covers the same nine fields as equality, including the identifier.
std::size_t std::hash<quorvale::Clip>::operator()(const quorvale::Clip& c) const noexcept {
  return quorvale::hashValues(c.id, c.assetID, c.durationFrames, c.fit, c.transform, c.motion,
                              c.adjust, c.transitionOut, c.caption);
}
