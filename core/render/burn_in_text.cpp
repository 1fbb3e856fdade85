#include "core/render/burn_in_text.hpp"

#include <fmt/format.h>

#include <cmath>
#include <ctime>

#include "core/base/numeric.hpp"
#include "core/model/burn_in.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale {
namespace {

// The tokens the template menu offers are the ones expanded here, in this order.
static_assert(BurnIn::tokens[0] == "{filename}" && BurnIn::tokens[1] == "{date}" &&
              BurnIn::tokens[2] == "{time}" && BurnIn::tokens[3] == "{frame}" &&
              BurnIn::tokens[4] == "{timecode}" && BurnIn::tokens[5] == "{index}");

void replaceAll(std::string& text, std::string_view token, std::string_view replacement) {
  // Scanning on after each replacement, so a replacement holding the token is not expanded
  // again.
  for (auto at = text.find(token); at != std::string::npos;
       at = text.find(token, at + replacement.size())) {
    text.replace(at, token.size(), replacement);
  }
}

std::optional<Date> photoDate(const MediaAsset* asset) {
  if (asset == nullptr) return std::nullopt;
  return asset->dateTaken ? asset->dateTaken : asset->dateModified;
}

}  // namespace

std::string BurnInText::formatDate(const Date& date, DateFormat format) {
  // Whole seconds towards the past, as a clock shows them. The bound keeps the conversion to
  // time_t defined; the C library refuses years beyond its own range.
  constexpr double limit = 1e15;
  const double seconds = std::floor(date.unixSeconds());
  if (!(seconds > -limit && seconds < limit)) return {};
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return {};
  switch (format) {
    case DateFormat::yearMonthDay:
      return fmt::format("{:04}-{:02}-{:02}", std::int64_t{local.tm_year} + 1900, local.tm_mon + 1,
                         local.tm_mday);
    case DateFormat::hourMinuteSecond:
      return fmt::format("{:02}:{:02}:{:02}", local.tm_hour, local.tm_min, local.tm_sec);
  }
  return {};
}

std::string BurnInText::expand(std::string_view templateText, const MediaAsset* asset,
                               std::int64_t frame, std::optional<std::int64_t> clipIndex,
                               const FrameRate& rate) {
  std::string text(templateText);
  if (text.find('{') == std::string::npos) return text;

  const auto date = photoDate(asset);
  replaceAll(text, "{filename}", asset != nullptr ? asset->fileName : std::string());
  replaceAll(text, "{date}", date ? formatDate(*date, DateFormat::yearMonthDay) : std::string());
  replaceAll(text, "{time}",
             date ? formatDate(*date, DateFormat::hourMinuteSecond) : std::string());
  replaceAll(text, "{frame}", fmt::format("{}", frame));
  replaceAll(text, "{timecode}", Timecode::string(frame, rate));
  replaceAll(text, "{index}",
             clipIndex ? fmt::format("{}", saturatingAdd(*clipIndex, 1)) : std::string());
  return text;
}

}  // namespace quorvale
