#pragma once

// The program monitor's render scale as the user chose it; the playback engine turns it into
// a scale.

#include <array>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"

namespace quorvale::app {

enum class MonitorQuality { auto_, full, half, quarter };

constexpr std::string_view title(MonitorQuality quality) {
  switch (quality) {
    case MonitorQuality::auto_:
      return "Auto";
    case MonitorQuality::full:
      return "Full";
    case MonitorQuality::half:
      return "Half";
    case MonitorQuality::quarter:
      return "Quarter";
  }
  return {};
}

}  // namespace quorvale::app

template <>
struct quorvale::EnumCases<quorvale::app::MonitorQuality> {
  static constexpr std::array cases{
      std::pair{app::MonitorQuality::auto_, std::string_view{"auto"}},
      std::pair{app::MonitorQuality::full, std::string_view{"full"}},
      std::pair{app::MonitorQuality::half, std::string_view{"half"}},
      std::pair{app::MonitorQuality::quarter, std::string_view{"quarter"}}};
  static constexpr app::MonitorQuality fallback = app::MonitorQuality::auto_;
};
