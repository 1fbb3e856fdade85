#pragma once

// Feeds an export's soundtrack mix into the movie writer's audio input on a serial worker of
// its own, while the export's thread feeds the frames. The pump is done once it has delivered
// the whole mix, failed, or been stopped; the exporter waits for that before it ends the movie.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/export_formats.hpp"
#include "core/base/media_time.hpp"
#include "core/export/audio_input.hpp"
#include "core/export/audio_mix_builder.hpp"

namespace quorvale {

// Why the soundtrack could not be written: the text of the export's writer failure.
struct AudioPumpError {
  std::string text;

  bool operator==(const AudioPumpError&) const = default;
};

// ProRes movies carry 16-bit linear PCM; every other codec AAC.
constexpr bool writesLinearPCM(VideoCodec codec) {
  return codec == VideoCodec::proRes422 || codec == VideoCodec::proRes4444;
}

// The writer failure an exporter reports when its writer won't take an audio input with the
// export's audio settings.
inline constexpr std::string_view audioSettingsRejectedText =
    "The writer rejected the audio settings.";

class AudioPump {
 public:
  // The name of the pump's serial worker.
  static constexpr std::string_view queueLabel = "com.dervanth.quorvale.export.audio";

  // A pump that will read `mix` up to the shorter of its own length and `movieLength` into
  // `input`, which must outlive the pump. Fails when the soundtrack can't be opened for reading.
  static std::expected<AudioPump, AudioPumpError> make(const AudioMixBuilder::Mix& mix,
                                                       AudioInput& input, MediaTime movieLength);

  AudioPump(AudioPump&&) noexcept;
  AudioPump& operator=(AudioPump&&) noexcept;
  // Stops the worker and waits for it.
  ~AudioPump();

  // Starts feeding; called once the writer has started writing at time zero. Later calls do
  // nothing.
  void start();
  // Marks the pump done, with the failure text if there is one. Only the first call counts.
  void finish(std::optional<std::string> errorText = std::nullopt);
  // The exporter's failure path: stops reading and finishes with "Cancelled."; the input is not
  // marked finished, the exporter cancels its writer.
  void cancel();
  // Blocks until the pump is done; fails with the text it finished with.
  std::expected<void, AudioPumpError> waitUntilDone();

 private:
  struct Impl;
  explicit AudioPump(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvale
