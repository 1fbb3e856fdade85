/*
 * Streams a soundtrack's decoded samples through a PeakAccumulator and returns the finished peaks
 * as a Waveform, or a Failure. Control runs from generate into the registry's access, where the
 * decoder is opened, decodePeaks runs at low priority, and the results are then put together.
 * Errors from opening and from reading both pass through failureOf, which decides whether the
 * caller sees a WaveformError or the audio layer's own error.
 */
#include "core/media/waveform_generator.hpp"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/base/numeric.hpp"
#include "core/media/file_access.hpp"
#include "core/media/peak_accumulator.hpp"
#include "core/platform/av/audio_decoder.hpp"
#include "core/platform/system/low_priority_work.hpp"

namespace quorvale {

using WaveformError = WaveformGenerator::WaveformError;

// An empty description becomes "unknown", so message() doesn't end at its colon.
WaveformError WaveformError::readFailed(std::string description) {
  return {Kind::readFailed, description.empty() ? std::string("unknown") : std::move(description)};
}

std::string WaveformError::message() const {
  switch (kind) {
    case Kind::readFailed:
      return "Couldn't read the audio: " + description;
    case Kind::noAudio:
      return "The file has no audio track.";
  }
  // Reached only when kind holds none of the listed enumerators; running off the end of the
  // function would be undefined behaviour.
  return "The file has no audio track.";
}

std::string message(const WaveformGenerator::Failure& failure) {
  return std::visit([](const auto& error) { return error.message(); }, failure);
}

// Relies on failureOf passing a cancelled AudioError on unchanged; a WaveformError has no kind for
// cancellation.
bool isCancellation(const WaveformGenerator::Failure& failure) {
  const auto* audio = std::get_if<AudioError>(&failure);
  return audio != nullptr && audio->isCancelled();
}

namespace {

// Both kinds that mean "nothing to hear here" become noAudio, and a decoding failure keeps its
// detail as the description. The kinds that break out of the switch are returned as they came,
// which isCancellation depends on.
WaveformGenerator::Failure failureOf(AudioError error) {
  switch (error.kind) {
    case AudioError::Kind::unrecognizedFormat:
    case AudioError::Kind::noAudioStream:
      return WaveformError::noAudio();
    case AudioError::Kind::decodeFailed:
      return WaveformError::readFailed(std::move(error.detail));
    case AudioError::Kind::openFailed:
    case AudioError::Kind::cancelled:
      break;
  }
  return error;
}

// Room for the whole outline at once when the duration is known: ⌊duration × rate⌋ + 2.
std::size_t expectedPeaks(std::optional<double> duration, double rate) {
  if (!duration) return 0;
  // One second at 100 peaks per second gives 102.
  const double expected = std::floor(*duration * rate) + 2;
  // A very large rate can push the product to infinity, and casting a non-finite or negative
  // double to size_t is undefined. 0 just means that no room is known in advance.
  if (!std::isfinite(expected) || expected < 0) return 0;
  // The cap is applied while the value is still a double, so the cast can't overflow.
  return static_cast<std::size_t>(
      std::min(expected, static_cast<double>(PeakAccumulator::maxReservedPeaks)));
}

std::expected<std::vector<float>, WaveformGenerator::Failure> decodePeaks(AudioDecoder& decoder,
                                                                          double rate,
                                                                          std::stop_token stop) {
  const AudioFormat format = decoder.outputFormat();
  // The frames per peak may be fractional: 44100 Hz at 64 peaks per second gives 689.0625.
  PeakAccumulator peaks(format.sampleRate / rate, format.channelCount,
                        expectedPeaks(decoder.durationSeconds(), rate));
  auto read =
      decoder.readAll(stop, [&peaks](const AudioBlock& block) { peaks.add(block.interleaved()); });
  // The peaks gathered before a failure or a cancellation are dropped with the accumulator.
  if (!read) return std::unexpected(failureOf(read.error()));
  return std::move(peaks).finish();
}

}  // namespace

std::expected<Waveform, WaveformGenerator::Failure> WaveformGenerator::generate(
    const std::filesystem::path& path, double peaksPerSecond, std::stop_token stop) {
  return generate(path, peaksPerSecond, std::move(stop), FileAccess::shared());
}

std::expected<Waveform, WaveformGenerator::Failure> WaveformGenerator::generate(
    const std::filesystem::path& path, double peaksPerSecond, std::stop_token stop,
    FileAccess& registry) {
  // At least 1 (NaN included) and finite, so every slice has a length.
  const double rate = clamped(peaksPerSecond, 1.0, std::numeric_limits<double>::max());

  // The whole pass, decoding included, stays inside the file's access.
  return registry.withAccess(
      path.string(), [&]() -> std::expected<Waveform, WaveformGenerator::Failure> {
        // The stream's own rate and channel count, interleaved: the frames per peak follow
        // from the stream's rate before the first sample arrives.
        auto decoder = AudioDecoder::open(path, AudioFormat{0, 0, SampleLayout::interleaved},
                                          registry.sandbox());
        if (!decoder) return std::unexpected(failureOf(decoder.error()));
        // Opening takes no stop token, so a request made meanwhile is noticed here, before the
        // decoding is started.
        if (stop.stop_requested()) return std::unexpected(AudioError::cancelledError());

        // The lambda borrows the decoder and the rate by reference, so this call must not return
        // before the work has ended. decodePeaks gets workStop, the token of the work itself, and
        // not the caller's.
        auto peaks = runAtLowPriority(
            stop, [&](std::stop_token workStop) { return decodePeaks(*decoder, rate, workStop); });
        if (!peaks) return std::unexpected(peaks.error());

        Waveform waveform;
        waveform.peaksPerSecond = rate;
        waveform.peaks = std::move(*peaks);
        // Taken from the decoder and not from the number of peaks, as the last peak may cover less
        // than a full slice; an unknown duration is stored as 0.
        waveform.durationSeconds = decoder->durationSeconds().value_or(0.0);
        return waveform;
      });
}

}  // namespace quorvale
