/*
 * Converts sequence settings to and from JSON and hashes them. Encoding and decoding use the same
 * twelve keys, and decoding starts from default settings, so whatever a file lacks keeps its
 * default.
 */
#include "core/model/sequence_settings.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

// The keys are the stored format and must match those in decode: a key renamed on one side only
// would read back as the default without an error.
Json JsonCodec<SequenceSettings>::encode(const SequenceSettings& s) {
  return ObjectWriter()
      .put("width", s.width)
      .put("height", s.height)
      .put("frameRate", s.frameRate)
      .put("defaultClipFrames", s.defaultClipFrames)
      .put("defaultFit", s.defaultFit)
      .put("background", s.background)
      .put("defaultTransition", s.defaultTransition)
      .put("autoTransition", s.autoTransition)
      .put("autoMotion", s.autoMotion)
      .put("autoMotionAmount", s.autoMotionAmount)
      .put("fadeInFrames", s.fadeInFrames)
      .put("fadeOutFrames", s.fadeOutFrames)
      .done();
}

Decoded<SequenceSettings> JsonCodec<SequenceSettings>::decode(const Json& json) {
  auto object = readObject(json);
  // Input that is not an object is the one failure passed on to the caller.
  if (!object) return std::unexpected(object.error());
  SequenceSettings s;
  // The member's present value serves as the fallback, so the defaults live in the struct alone
  // and are not repeated here.
  s.width = object->get("width", s.width);
  s.height = object->get("height", s.height);
  s.frameRate = object->get("frameRate", s.frameRate);
  s.defaultClipFrames = object->get("defaultClipFrames", s.defaultClipFrames);
  s.defaultFit = object->get("defaultFit", s.defaultFit);
  s.background = object->get("background", s.background);
  s.defaultTransition = object->get("defaultTransition", s.defaultTransition);
  s.autoTransition = object->get("autoTransition", s.autoTransition);
  s.autoMotion = object->get("autoMotion", s.autoMotion);
  s.autoMotionAmount = object->get("autoMotionAmount", s.autoMotionAmount);
  s.fadeInFrames = object->get("fadeInFrames", s.fadeInFrames);
  s.fadeOutFrames = object->get("fadeOutFrames", s.fadeOutFrames);
  return s;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::SequenceSettings>::operator()(
    const quorvale::SequenceSettings& s) const noexcept {
  // Lists the members by hand, whereas equality is defaulted. A member added to the struct joins
  // the comparison by itself but has to be added here to affect the hash.
  return quorvale::hashValues(s.width, s.height, s.frameRate, s.defaultClipFrames, s.defaultFit,
                              s.background, s.defaultTransition, s.autoTransition, s.autoMotion,
                              s.autoMotionAmount, s.fadeInFrames, s.fadeOutFrames);
}
