#pragma once

#include <functional>
#include <string>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"
#include "core/base/placement_enums.hpp"
#include "core/base/rgba.hpp"

namespace quorvale {

// Text drawn over one clip, in one cell of the overlay grid. The size is a share of the frame
// height.
struct Caption {
  static constexpr double minimumSize = 0.01;
  static constexpr double maximumSize = 0.3;

  std::string text{};
  OverlayPosition position = OverlayPosition::bottom;
  ClampedDouble<minimumSize, maximumSize> size = 0.05;
  RGBA color = RGBA::white();
  bool backing = true;  // a plate drawn behind the text

  bool operator==(const Caption&) const = default;
};

// Missing or malformed keys: empty text at the bottom, size 0.05, white, with a backing plate.
template <>
struct JsonCodec<Caption> {
  static Json encode(const Caption& caption);
  static Decoded<Caption> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::Caption> {
  std::size_t operator()(const quorvale::Caption& c) const noexcept;
};
