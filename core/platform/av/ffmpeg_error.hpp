#pragma once

#include <string>

namespace quorvale::ffmpeg {

// FFmpeg's own description of an error code (AVERROR values).
std::string errorText(int code);

}  // namespace quorvale::ffmpeg
