#pragma once

// Test support: audio files made at test time in a temporary folder, so no binary fixtures
// live in the repository. WAV files are written here byte by byte (their samples are known
// exactly); compressed files and movies come from the ffmpeg command-line tool.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace quorvale::fixtures {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvale-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

enum class WavEncoding { pcm16, float32 };

namespace detail {
inline void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
}  // namespace detail

// The bytes of a WAV file holding `interleaved` (full scale ±1) at `sampleRate` frames per second.
inline std::string wavBytes(int sampleRate, int channels, std::span<const float> interleaved,
                            WavEncoding encoding) {
  const std::uint32_t bytesPerSample = encoding == WavEncoding::pcm16 ? 2 : 4;
  const auto dataBytes = static_cast<std::uint32_t>(interleaved.size() * bytesPerSample);
  const auto rate = static_cast<std::uint32_t>(sampleRate);
  const auto channelCount = static_cast<std::uint32_t>(channels);
  std::string out = "RIFF";
  detail::putLittleEndian(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  detail::putLittleEndian(out, 16, 4);
  detail::putLittleEndian(out, encoding == WavEncoding::pcm16 ? 1 : 3, 2);  // PCM or IEEE float
  detail::putLittleEndian(out, channelCount, 2);
  detail::putLittleEndian(out, rate, 4);
  detail::putLittleEndian(out, rate * channelCount * bytesPerSample, 4);
  detail::putLittleEndian(out, channelCount * bytesPerSample, 2);
  detail::putLittleEndian(out, bytesPerSample * 8, 2);
  out += "data";
  detail::putLittleEndian(out, dataBytes, 4);
  for (const float sample : interleaved) {
    if (encoding == WavEncoding::pcm16) {
      const double scaled =
          std::round(std::clamp(static_cast<double>(sample), -1.0, 1.0) * 32767.0);
      detail::putLittleEndian(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)),
                              2);
    } else {
      std::uint32_t bits = 0;
      static_assert(sizeof bits == sizeof sample);
      std::memcpy(&bits, &sample, sizeof bits);
      detail::putLittleEndian(out, bits, 4);
    }
  }
  return out;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  std::string bytes(error ? 0 : size, '\0');
  std::ifstream(path, std::ios::binary)
      .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline void writeWav(const std::filesystem::path& path, int sampleRate, int channels,
                     std::span<const float> interleaved,
                     WavEncoding encoding = WavEncoding::float32) {
  writeFile(path, wavBytes(sampleRate, channels, interleaved, encoding));
}

// `frames` frames of a sine of `frequency` Hz and `amplitude`, the same on every channel.
inline std::vector<float> sine(int sampleRate, int channels, std::size_t frames, double frequency,
                               double amplitude) {
  std::vector<float> out;
  out.reserve(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    const auto value =
        static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * t));
    for (int c = 0; c < channels; ++c) out.push_back(value);
  }
  return out;
}

// Runs the ffmpeg tool quietly with `arguments` (file names already quoted); true on success.
inline bool runFfmpeg(const std::string& arguments) {
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

inline std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

}  // namespace quorvale::fixtures
