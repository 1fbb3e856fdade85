#pragma once

// The five steps of the guided tour, in order, with their texts and the sides of the panel
// where each step's callout prefers to sit.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"

namespace quorvale {

// Where a callout sits relative to its target: above, below, to the left, to the right, or
// over the target itself (only ever the fallback when no side has room).
enum class CalloutEdge : std::uint8_t { top, bottom, leading, trailing, inside };

template <>
struct EnumCases<CalloutEdge> {
  static constexpr std::array cases{std::pair{CalloutEdge::top, std::string_view{"top"}},
                                    std::pair{CalloutEdge::bottom, std::string_view{"bottom"}},
                                    std::pair{CalloutEdge::leading, std::string_view{"leading"}},
                                    std::pair{CalloutEdge::trailing, std::string_view{"trailing"}},
                                    std::pair{CalloutEdge::inside, std::string_view{"inside"}}};
};

// Identified by its raw value 0...4, in tour order.
enum class TourStep : std::uint8_t { media, timeline, program, inspector, export_ };

inline constexpr std::array<TourStep, 5> allTourSteps{
    TourStep::media, TourStep::timeline, TourStep::program, TourStep::inspector, TourStep::export_};

constexpr int rawValue(TourStep step) {
  return static_cast<int>(step);
}

// The step with that raw value; nothing outside 0...4.
constexpr std::optional<TourStep> tourStep(std::int64_t rawValue) {
  if (rawValue < 0 || rawValue > 4) return std::nullopt;
  return static_cast<TourStep>(rawValue);
}

// The step's position as the user counts it, 1...5.
constexpr int number(TourStep step) {
  return rawValue(step) + 1;
}

constexpr bool isLast(TourStep step) {
  return step == TourStep::export_;
}

constexpr std::optional<TourStep> next(TourStep step) {
  return tourStep(std::int64_t{rawValue(step)} + 1);
}

constexpr std::optional<TourStep> previous(TourStep step) {
  return tourStep(std::int64_t{rawValue(step)} - 1);
}

std::string_view title(TourStep step);
std::string_view text(TourStep step);
// The sides to try for the step's callout, in order of preference.
std::span<const CalloutEdge> calloutEdges(TourStep step);

}  // namespace quorvale
