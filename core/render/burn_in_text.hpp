#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/date.hpp"
#include "core/base/frame_rate.hpp"
#include "core/model/media_asset.hpp"

namespace quorvale {

// Turns a burn-in template into the text of one frame. Without state; safe from any thread.
struct BurnInText {
  BurnInText() = delete;

  enum class DateFormat {
    yearMonthDay,      // "yyyy-MM-dd"
    hourMinuteSecond,  // "HH:mm:ss", 24-hour clock
  };

  // Replaces, in this order and each at every occurrence in the text the previous step left:
  // "{filename}" (the asset's file name), "{date}" and "{time}" (when the photo was taken, or
  // else last modified), "{frame}" (counted from 0), "{timecode}" (at `rate`) and "{index}"
  // (the clip's place, counted from 1). Without an asset, a date or a clip, those tokens give
  // empty text. Any other text, braces included, stays as written.
  static std::string expand(std::string_view templateText, const MediaAsset* asset,
                            std::int64_t frame, std::optional<std::int64_t> clipIndex,
                            const FrameRate& rate);

  // The date in the machine's local time zone, Gregorian calendar and ASCII digits whatever
  // the process locale; empty for a date the C library cannot convert.
  static std::string formatDate(const Date& date, DateFormat format);
};

}  // namespace quorvale
