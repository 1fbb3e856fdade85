#pragma once

#include <string>

namespace quorvale {

// Why an audio file could not be opened or decoded.
struct AudioError {
  enum class Kind {
    openFailed,          // the file can't be opened at all: missing, not permitted, a folder, I/O
    unrecognizedFormat,  // its content is no media format the decoder knows (text, empty, cut
                         // short)
    noAudioStream,       // a media file without an audio stream (a silent video)
    decodeFailed,        // it has audio, but the audio can't be decoded or converted
    cancelled,           // the caller asked to stop
  };

  Kind kind = Kind::openFailed;
  // The decoder library's own description of the failure; may be empty.
  std::string detail;

  static AudioError cancelledError() { return {Kind::cancelled, {}}; }
  bool isCancelled() const { return kind == Kind::cancelled; }

  // A sentence for the user, ending in the library's description where there is one.
  std::string message() const;

  bool operator==(const AudioError&) const = default;
};

}  // namespace quorvale
