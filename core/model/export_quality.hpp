#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "core/base/json.hpp"

namespace quorvale {

// The quality of an exported video: three fixed levels, or a custom bit rate in megabits per
// second. The bit rate each level stands for is the exporter's.
class ExportQuality {
 public:
  enum class Kind { low, medium, high, custom };

  // The rates a file can hold; a custom rate read from a file is clamped into them.
  static constexpr double minimumMegabitsPerSecond = 0.1;
  static constexpr double maximumMegabitsPerSecond = 2000.0;

  constexpr ExportQuality() = default;  // high
  static constexpr ExportQuality low() { return ExportQuality(Kind::low, 0.0); }
  static constexpr ExportQuality medium() { return ExportQuality(Kind::medium, 0.0); }
  static constexpr ExportQuality high() { return ExportQuality(Kind::high, 0.0); }
  // A finite rate is kept as given. A NaN or an infinite rate could not be written to the
  // project file, so it is brought into the file's range (NaN and −∞ give the lowest rate,
  // +∞ the highest).
  static ExportQuality custom(double megabitsPerSecond);

  Kind kind() const { return kind_; }
  // The rate of a custom quality; absent for the fixed levels.
  std::optional<double> megabitsPerSecond() const;

  // The same level, and for custom equal rates.
  bool operator==(const ExportQuality&) const = default;

 private:
  constexpr ExportQuality(Kind kind, double megabitsPerSecond)
      : kind_(kind), megabitsPerSecond_(megabitsPerSecond) {}

  Kind kind_ = Kind::high;
  double megabitsPerSecond_ = 0.0;  // 0 unless custom, so equality can compare it always
};

template <>
struct EnumCases<ExportQuality::Kind> {
  using K = ExportQuality::Kind;
  static constexpr std::array cases{std::pair{K::low, std::string_view{"low"}},
                                    std::pair{K::medium, std::string_view{"medium"}},
                                    std::pair{K::high, std::string_view{"high"}},
                                    std::pair{K::custom, std::string_view{"custom"}}};
};

// Written as an object whose "kind" is the level, with "megabitsPerSecond" beside a custom
// one. Also read from bare text ("low", "medium", "high"; anything else is high). An object
// with an unknown or missing "kind" is high; a custom one without a readable rate is 10 Mbit/s.
template <>
struct JsonCodec<ExportQuality> {
  static Json encode(const ExportQuality& quality);
  static Decoded<ExportQuality> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::ExportQuality> {
  std::size_t operator()(const quorvale::ExportQuality& q) const noexcept;
};
