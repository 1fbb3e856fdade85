/*
 * Answers whether a container can hold the chosen codec, derives the output size, and handles the
 * JSON and hashing of export and GIF settings. Reading keeps an unsuitable container and codec
 * pair as it is, so callers have to ask `containerSupportsCodec` themselves.
 */
#include "core/model/export_settings.hpp"

#include <algorithm>

#include "core/base/hashing.hpp"

namespace quorvale {

bool ExportSettings::containerSupportsCodec() const {
  // Decided before the codec's list of containers is consulted, because a GIF ignores the codec.
  if (container == ExportContainer::gif) return true;
  const auto holders = containers(codec);
  return std::find(holders.begin(), holders.end(), container) != holders.end();
}

PixelSize ExportSettings::outputSize(PixelSize sequenceSize) const {
  return sequenceSize.scaled(scale);
}

Json JsonCodec<GIFOptions>::encode(const GIFOptions& g) {
  return ObjectWriter().put("maxFrameRate", g.maxFrameRate).put("loopCount", g.loopCount).done();
}

Decoded<GIFOptions> JsonCodec<GIFOptions>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  GIFOptions g;
  // A rate of 60 is held as 50. A wrong type keeps the default, so a loop count of 2.5 gives 0.
  g.maxFrameRate = object->get("maxFrameRate", g.maxFrameRate);
  g.loopCount = object->get("loopCount", g.loopCount);
  return g;
}

Json JsonCodec<ExportSettings>::encode(const ExportSettings& s) {
  return ObjectWriter()
      .put("container", s.container)
      .put("codec", s.codec)
      .put("quality", s.quality)
      .put("scale", s.scale)
      .put("includeAudio", s.includeAudio)
      .put("gif", s.gif)
      .done();
}

Decoded<ExportSettings> JsonCodec<ExportSettings>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  ExportSettings s;
  s.container = object->get("container", s.container);
  s.codec = object->get("codec", s.codec);
  // A nested value that fails to decode costs only its own key: a quality of 3 gives high and the
  // text "fast" for `gif` gives default GIF options, while the rest is still read.
  s.quality = object->get("quality", s.quality);
  s.scale = object->get("scale", s.scale);
  s.includeAudio = object->get("includeAudio", s.includeAudio);
  s.gif = object->get("gif", s.gif);
  return s;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::GIFOptions>::operator()(
    const quorvale::GIFOptions& g) const noexcept {
  return quorvale::hashValues(g.maxFrameRate, g.loopCount);
}

std::size_t std::hash<quorvale::ExportSettings>::operator()(
    const quorvale::ExportSettings& s) const noexcept {
  // Quality and GIF options are hashed along with the plain fields, in line with equality. A field
  // added to the struct must be added here too.
  return quorvale::hashValues(s.container, s.codec, s.quality, s.scale, s.includeAudio, s.gif);
}
