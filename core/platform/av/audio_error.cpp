/*
 * Builds the user-facing sentence for each error kind, adding the library's detail only for kinds
 * where it can say more.
 */
#include "core/platform/av/audio_error.hpp"

#include <fmt/format.h>

namespace quorvale {

namespace {

// A non-empty detail follows a colon and gets no extra full stop, so the library's own punctuation
// ends the sentence.
std::string withDetail(const char* sentence, const std::string& detail) {
  if (detail.empty()) return fmt::format("{}.", sentence);
  return fmt::format("{}: {}", sentence, detail);
}

}  // namespace

std::string AudioError::message() const {
  switch (kind) {
    case Kind::openFailed:
      return withDetail("Couldn't open the audio file", detail);
    case Kind::unrecognizedFormat:
      return withDetail("The file is not in a format that can be read", detail);
    case Kind::noAudioStream:
      return "The file has no audio.";
    case Kind::decodeFailed:
      return withDetail("Couldn't decode the audio", detail);
    case Kind::cancelled:
      return "Cancelled.";
  }
  // Reached only if `kind` holds none of the listed values.
  return withDetail("Couldn't read the audio", detail);
}

}  // namespace quorvale
