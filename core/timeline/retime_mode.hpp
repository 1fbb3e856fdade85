#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"

namespace quorvale {

// What a change of the sequence frame rate keeps: every frame count (clips get shorter or
// longer in seconds), or every length in seconds as nearly as whole frames allow. No file
// holds one, so text that names neither case gives no mode (there is no fallback).
enum class RetimeMode { frameCounts, durations };

template <>
struct EnumCases<RetimeMode> {
  static constexpr std::array cases{
      std::pair{RetimeMode::frameCounts, std::string_view{"frameCounts"}},
      std::pair{RetimeMode::durations, std::string_view{"durations"}}};
};

}  // namespace quorvale
