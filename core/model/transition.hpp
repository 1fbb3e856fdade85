#pragma once

// A clip's outgoing transition into the next clip (and the sequence's default for new clips).

#include <array>
#include <functional>
#include <string_view>
#include <utility>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"
#include "core/base/lenient_enum.hpp"
#include "core/base/placement_enums.hpp"

namespace quorvale {

enum class TransitionKind { crossDissolve, dipToBlack, dipToWhite, push, wipe, zoom };

template <>
struct EnumCases<TransitionKind> {
  using K = TransitionKind;
  static constexpr std::array cases{std::pair{K::crossDissolve, std::string_view{"crossDissolve"}},
                                    std::pair{K::dipToBlack, std::string_view{"dipToBlack"}},
                                    std::pair{K::dipToWhite, std::string_view{"dipToWhite"}},
                                    std::pair{K::push, std::string_view{"push"}},
                                    std::pair{K::wipe, std::string_view{"wipe"}},
                                    std::pair{K::zoom, std::string_view{"zoom"}}};
  static constexpr TransitionKind fallback = TransitionKind::crossDissolve;
};

constexpr std::string_view title(TransitionKind kind) {
  switch (kind) {
    case TransitionKind::crossDissolve:
      return "Cross Dissolve";
    case TransitionKind::dipToBlack:
      return "Dip to Black";
    case TransitionKind::dipToWhite:
      return "Dip to White";
    case TransitionKind::push:
      return "Push";
    case TransitionKind::wipe:
      return "Wipe";
    case TransitionKind::zoom:
      return "Zoom";
  }
  return {};
}

// Only push and wipe travel in a direction.
constexpr bool usesDirection(TransitionKind kind) {
  return kind == TransitionKind::push || kind == TransitionKind::wipe;
}

// The requested length in frames at the sequence rate; the length actually played is fitted
// between the two clips. The direction is kept for every kind (so switching kinds back and
// forth keeps it) and used only where the kind travels.
struct Transition {
  TransitionKind kind = TransitionKind::crossDissolve;
  AtLeast<1> durationFrames = 15;
  Direction direction = Direction::left;

  constexpr bool operator==(const Transition&) const = default;
};

// Missing or malformed keys: cross dissolve, 15 frames, left.
template <>
struct JsonCodec<Transition> {
  static Json encode(const Transition& transition);
  static Decoded<Transition> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::Transition> {
  std::size_t operator()(const quorvale::Transition& t) const noexcept;
};
