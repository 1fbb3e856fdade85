#include "core/platform/ffmpeg_error.hpp"

#include <fmt/format.h>
#include <locale.h>

#include <cstring>

extern "C" {
#include <libavutil/error.h>
}

namespace quorvale::ffmpeg {

namespace {

// System error texts in the program's own language, whatever the process locale: the rest of
// the sentence they end is English too.
std::string systemErrorText(int errorNumber) {
  static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (english == locale_t{}) return fmt::format("system error {}", errorNumber);
  return strerror_l(errorNumber, english);
}

}  // namespace

std::string errorText(int code) {
  // AVERROR(e) is −e for a system error number; FFmpeg's own codes are large tags.
  constexpr int largestErrorNumber = 4095;
  if (code < 0 && code >= -largestErrorNumber) return systemErrorText(-code);
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (av_strerror(code, text, sizeof text) < 0 || text[0] == '\0')
    return fmt::format("error {}", code);
  return text;
}

}  // namespace quorvale::ffmpeg
