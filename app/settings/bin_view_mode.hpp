#pragma once

// Whether the media bin shows its photos as a grid or as a list.

#include <array>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"

namespace quorvale::app {

enum class BinViewMode { grid, list };

}  // namespace quorvale::app

template <>
struct quorvale::EnumCases<quorvale::app::BinViewMode> {
  static constexpr std::array cases{std::pair{app::BinViewMode::grid, std::string_view{"grid"}},
                                    std::pair{app::BinViewMode::list, std::string_view{"list"}}};
  static constexpr app::BinViewMode fallback = app::BinViewMode::grid;
};
