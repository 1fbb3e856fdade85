/*
 * Converts a soundtrack to and from JSON, and derives its playable length, file name and hash.
 * Decoding starts from a default soundtrack and replaces its fields one by one, so it gives up
 * early only for a value that is not an object or a path that can't be read. The path alone goes
 * through an extra helper on each side, besides its plain string.
 */
#include "core/model/soundtrack.hpp"

#include <algorithm>
#include <utility>

#include "core/base/hashing.hpp"
#include "core/base/json_file_name.hpp"
#include "core/base/path_text.hpp"

namespace quorvale {

double Soundtrack::playableSeconds() const {
  // A duration of 10 with a trim of 12 gives -2, raised to 0; fades and looping don't count.
  return std::max(0.0, durationSeconds.value() - trimInSeconds.value());
}

std::string Soundtrack::fileName() const {
  return lastPathComponent(path);
}

Json JsonCodec<Soundtrack>::encode(const Soundtrack& s) {
  Json json = ObjectWriter()
                  .put("path", s.path)
                  .put("durationSeconds", s.durationSeconds)
                  .put("trimInSeconds", s.trimInSeconds)
                  .put("volume", s.volume)
                  .put("fadeInSeconds", s.fadeInSeconds)
                  .put("fadeOutSeconds", s.fadeOutSeconds)
                  .put("loop", s.loop)
                  .put("muted", s.muted)
                  .done();
  // Works on the finished object, so it has to follow done().
  putFileNameBytes(json, "path", s.path);
  return json;
}

Decoded<Soundtrack> JsonCodec<Soundtrack>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  auto path = object->required<std::string>("path");
  if (!path) return std::unexpected(path.error());
  Soundtrack s;
  // Uses the same key as putFileNameBytes in encode; the two calls have to change together.
  s.path = withFileNameBytes(*object, "path", std::move(*path));
  s.durationSeconds = object->get("durationSeconds", s.durationSeconds);
  s.trimInSeconds = object->get("trimInSeconds", s.trimInSeconds);
  s.volume = object->get("volume", s.volume);
  s.fadeInSeconds = object->get("fadeInSeconds", s.fadeInSeconds);
  s.fadeOutSeconds = object->get("fadeOutSeconds", s.fadeOutSeconds);
  s.loop = object->get("loop", s.loop);
  s.muted = object->get("muted", s.muted);
  return s;
}

}  // namespace quorvale

std::size_t std::hash<quorvale::Soundtrack>::operator()(
    const quorvale::Soundtrack& s) const noexcept {
  // These are the fields the defaulted equality compares, so equal soundtracks hash alike.
  return quorvale::hashValues(s.path, s.durationSeconds, s.trimInSeconds, s.volume, s.fadeInSeconds,
                              s.fadeOutSeconds, s.loop, s.muted);
}
