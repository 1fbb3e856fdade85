#pragma once

// core/platform/av: sound and movies (FFmpeg), and the media libraries' logging.
//
// Reads the best audio stream of a media file as float PCM in a chosen format, block by block.
// Blocking; use one decoder from one thread at a time. Failures are values, and so is a stop
// requested through the token.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/platform/av/audio_error.hpp"
#include "core/platform/av/audio_format.hpp"

namespace quorvale {

class SimulatedSandbox;

// The audio stream as the file describes it, before any conversion.
struct AudioStreamInfo {
  int sampleRate = 0;
  int channelCount = 0;
  std::string codecName;

  bool operator==(const AudioStreamInfo&) const = default;
};

class AudioDecoder {
 public:
  // Opens `path` and prepares its best audio stream for decoding into `format`; a rate or
  // channel count of 0 in `format` takes the stream's own, so the output format is fully
  // known before the first block is read.
  //
  // Only local files are opened, and only those `sandbox` lets the process read: the file
  // itself and any other file its content names (a concat list, a playlist). A refused file
  // fails with openFailed, as one without read permission does. The sandbox must outlive the
  // decoder. Callers reading a user's file do so inside `FileAccess::withAccess`.
  static std::expected<AudioDecoder, AudioError> open(const std::filesystem::path& path,
                                                      AudioFormat format = {});
  static std::expected<AudioDecoder, AudioError> open(const std::filesystem::path& path,
                                                      AudioFormat format,
                                                      const SimulatedSandbox& sandbox);

  AudioDecoder(AudioDecoder&&) noexcept;
  AudioDecoder& operator=(AudioDecoder&&) noexcept;
  ~AudioDecoder();

  // The format every block comes in: rate and channel count are always above 0.
  AudioFormat outputFormat() const;
  AudioStreamInfo streamInfo() const;
  // The file's duration as its container (or else its audio stream) reports it; absent when
  // the file doesn't say.
  std::optional<double> durationSeconds() const;

  // The next block of PCM, or an empty block at the end of the stream. The block's samples
  // stay valid until the next call. Packets the decoder rejects as damaged are skipped; a
  // stream in which every packet was rejected fails with decodeFailed.
  std::expected<AudioBlock, AudioError> readBlock(std::stop_token stop = {});

  // Moves so that the next block starts exactly at output frame `frame`, counted at the output
  // rate from the start of the stream as a read from the start would count it. A frame at or
  // past the end leaves nothing more to read; a negative one means the start. Containers with
  // exact timestamps are sought through their index; others are read from the start and the
  // frames before `frame` are dropped, which is slower but never off by a frame.
  std::expected<void, AudioError> seek(std::int64_t frame);

  // Reads to the end of the stream, handing every block to `onBlock`.
  std::expected<void, AudioError> readAll(std::stop_token stop,
                                          const std::function<void(const AudioBlock&)>& onBlock);

 private:
  struct Impl;
  explicit AudioDecoder(std::unique_ptr<Impl> impl);
  // Opens the file again and drops the frames before `frame` as they are read.
  std::expected<void, AudioError> reopenAt(std::int64_t frame);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvale
