#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"

namespace quorvale {

// The one audio file that plays under the movie. Times are seconds; every number stays finite
// and in range however the value is made or changed.
struct Soundtrack {
  std::string path;
  NonNegativeFinite durationSeconds = 0.0;
  NonNegativeFinite trimInSeconds = 0.0;  // skipped at the start of the file
  ClampedDouble<0.0, 1.0> volume = 1.0;
  NonNegativeFinite fadeInSeconds = 0.0;
  NonNegativeFinite fadeOutSeconds = 1.0;
  bool loop = false;
  bool muted = false;  // stays in the project but is not heard

  // The part of the file that can play: duration − trim, at least 0.
  double playableSeconds() const;
  std::string fileName() const;
  std::filesystem::path url() const { return std::filesystem::path(path); }

  bool operator==(const Soundtrack&) const = default;
};

// "path" is required; every other key takes its default when missing or unreadable.
template <>
struct JsonCodec<Soundtrack> {
  static Json encode(const Soundtrack& soundtrack);
  static Decoded<Soundtrack> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::Soundtrack> {
  std::size_t operator()(const quorvale::Soundtrack& s) const noexcept;
};
