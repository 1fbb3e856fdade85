#pragma once

#include <functional>
#include <optional>

#include "core/base/clamping.hpp"
#include "core/base/json.hpp"
#include "core/base/placement_enums.hpp"
#include "core/base/uuid.hpp"
#include "core/model/caption.hpp"
#include "core/model/clip_transform.hpp"
#include "core/model/color_adjust.hpp"
#include "core/model/motion.hpp"
#include "core/model/transition.hpp"

namespace quorvale {

// One entry of the timeline: a photo (by asset identifier) shown for a whole number of frames
// at the sequence rate, with its own framing, motion, colour, outgoing transition and caption.
// Clips are identified by `id`, never by their asset: two clips may show the same photo.
struct Clip {
  Uuid id = Uuid::random();  // every clip made without an identifier gets a fresh one
  Uuid assetID{};
  AtLeast<1> durationFrames = 1;
  std::optional<FitMode> fit{};  // absent: the sequence's default fit
  ClipTransform transform{};
  Motion motion{};
  ColorAdjust adjust{};
  std::optional<Transition> transitionOut{};  // absent: a cut
  std::optional<Caption> caption{};

  bool operator==(const Clip&) const = default;
};

// "assetID" is required: without a readable one the clip fails (and its list steps over it).
// A missing or unreadable "id" gives a fresh identifier; every other key takes its default.
// Absent optionals are not written.
template <>
struct JsonCodec<Clip> {
  static Json encode(const Clip& clip);
  static Decoded<Clip> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::Clip> {
  std::size_t operator()(const quorvale::Clip& c) const noexcept;
};
