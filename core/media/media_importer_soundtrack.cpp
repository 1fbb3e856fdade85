#include <cmath>

#include "core/base/canonical_path.hpp"
#include "core/base/path_text.hpp"
#include "core/media/media_importer.hpp"
#include "core/platform/av/audio_decoder.hpp"
#include "core/platform/av/decoded_length.hpp"

namespace quorvale::MediaImporter {

std::string SoundtrackError::message() const {
  return "\u201C" + fileName + "\u201D has no audio Quorvale can play.";
}

std::string message(const SoundtrackFailure& failure) {
  return std::visit([](const auto& error) { return error.message(); }, failure);
}

std::expected<Soundtrack, SoundtrackFailure> importSoundtrack(const std::filesystem::path& url,
                                                              FileAccess& registry) {
  const std::string path = canonicalPath(url.string());
  const auto noAudio = [&] {
    return std::unexpected(SoundtrackError::noAudio(lastPathComponent(url.string())));
  };

  return registry.withAccess(path, [&]() -> std::expected<Soundtrack, SoundtrackFailure> {
    auto decoder = AudioDecoder::open(path, {}, registry.sandbox());
    if (!decoder) {
      switch (decoder.error().kind) {
        // Content that is no media at all, media without sound, or sound that can't be
        // decoded: in each case there is nothing the soundtrack could play.
        case AudioError::Kind::unrecognizedFormat:
        case AudioError::Kind::noAudioStream:
        case AudioError::Kind::decodeFailed:
          return noAudio();
        case AudioError::Kind::openFailed:
        case AudioError::Kind::cancelled:
          break;
      }
      return std::unexpected(decoder.error());
    }
    // The length as heard, which a loop repeats by: a container's duration may count the
    // encoder's padding.
    const auto duration = decodedSeconds(*decoder);
    if (!duration || !std::isfinite(*duration) || *duration <= 0) return noAudio();

    Soundtrack soundtrack;
    soundtrack.path = path;
    soundtrack.durationSeconds = *duration;
    soundtrack.trimInSeconds = 0.0;
    soundtrack.volume = 1.0;
    soundtrack.fadeInSeconds = 0.0;
    soundtrack.fadeOutSeconds = 1.0;
    soundtrack.loop = false;
    soundtrack.muted = false;
    return soundtrack;
  });
}

}  // namespace quorvale::MediaImporter
