#include "core/platform/av/ffmpeg_error.hpp"

#include <fmt/format.h>

#include "core/platform/system/system_error_text.hpp"

extern "C" {
#include <libavutil/error.h>
}

namespace quorvale::ffmpeg {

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
