#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"
#include "core/base/placement_enums.hpp"
#include "core/base/rgba.hpp"

namespace quorvale {

// A line of text drawn over every frame, made from a template whose tokens are filled in per
// frame. The size is the text height as a share of the frame height.
struct BurnIn {
  // The template tokens, in the order the insert-token menu offers them.
  static constexpr std::array<std::string_view, 6> tokens{"{filename}", "{date}",     "{time}",
                                                          "{frame}",    "{timecode}", "{index}"};

  // Stored under the key "template" (a reserved word here).
  std::string templateText = "{filename}";
  OverlayPosition position = OverlayPosition::bottomLeft;
  ClampedDouble<0.01, 0.3> size = 0.035;
  RGBA color = RGBA::white();
  bool backing = true;  // a dark box behind the text

  // Whether the text changes from frame to frame: the template holds "{frame}" or
  // "{timecode}" (exact, case-sensitive), the only tokens that differ within one clip.
  bool variesPerFrame() const;

  bool operator==(const BurnIn&) const = default;
};

// Never fails once the value is an object: every key has a default.
template <>
struct JsonCodec<BurnIn> {
  static Json encode(const BurnIn& burnIn);
  static Decoded<BurnIn> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::BurnIn> {
  std::size_t operator()(const quorvale::BurnIn& b) const noexcept;
};
