/*
 * Measures duration by decoding everything and counting frames.
 */
#include "core/platform/av/decoded_length.hpp"

#include <cstdint>

namespace quorvale {

std::expected<double, AudioError> decodedSeconds(AudioDecoder& decoder, std::stop_token stop) {
  std::int64_t frames = 0;
  const auto read = decoder.readAll(stop, [&frames](const AudioBlock& block) {
    frames += static_cast<std::int64_t>(block.frameCount);
  });
  // A failed read discards the partial count.
  if (!read) return std::unexpected(read.error());
  // 96000 frames at 48000 Hz give 2.0 seconds, whatever the channel count.
  return static_cast<double>(frames) / decoder.outputFormat().sampleRate;
}

}  // namespace quorvale
