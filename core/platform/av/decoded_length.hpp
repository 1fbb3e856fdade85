#pragma once

// How long a file's sound lasts as it is heard: the frames its decoder hands out from the
// start to the end. A container's duration may count an encoder's delay and padding (the
// silence an MP3 encoder adds to fill its last frame), which the decoder drops; a repeat laid
// out by that figure would start late by the padding each time.

#include <expected>
#include <stop_token>

#include "core/platform/av/audio_decoder.hpp"

namespace quorvale {

// Reads `decoder`, which has handed out nothing yet, to its end and answers the seconds read
// at its output rate. The decoder is left at the end.
std::expected<double, AudioError> decodedSeconds(AudioDecoder& decoder, std::stop_token stop = {});

}  // namespace quorvale
