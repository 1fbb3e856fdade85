#pragma once

// The soundtrack fixture the developer modes load: a mono 220 Hz tone with a slow swell, as
// 32-bit float samples at 44.1 kHz, in the container the file's extension names ("tone.caf").

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace quorvale::devmodes {

inline constexpr int testToneSampleRate = 44'100;

// Sample `index` of a tone `seconds` long: its envelope stays within 0.25 and 0.95.
float testToneSample(std::int64_t index, double seconds);

// Writes ⌊44,100 × seconds⌋ samples to `file`; the error is the writer's own description.
std::expected<void, std::string> writeTestTone(const std::filesystem::path& file, double seconds);

}  // namespace quorvale::devmodes
