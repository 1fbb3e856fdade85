#pragma once

#include <functional>
#include <optional>

#include "core/base/json.hpp"
#include "core/model/burn_in.hpp"
#include "core/model/watermark.hpp"

namespace quorvale {

// What is drawn over every frame. An absent overlay is off; by default both are.
struct OverlaySettings {
  std::optional<BurnIn> burnIn;
  std::optional<Watermark> watermark;

  bool operator==(const OverlaySettings&) const = default;
};

// A member that is missing or can't be read is absent; reading never fails once the value
// is an object. Absent members are not written, so no overlays is an empty object.
template <>
struct JsonCodec<OverlaySettings> {
  static Json encode(const OverlaySettings& overlays);
  static Decoded<OverlaySettings> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::OverlaySettings> {
  std::size_t operator()(const quorvale::OverlaySettings& o) const noexcept;
};
