#pragma once

// The export sheet's container and codec pickers: changing one keeps the pair writable.

#include "core/base/export_formats.hpp"
#include "core/model/export_settings.hpp"

namespace quorvale {

// The new container; the codec stays when the container is a GIF (which uses none) or can hold
// it, and otherwise becomes H.264. Every other field stays.
ExportSettings withContainer(ExportSettings settings, ExportContainer container);

// The new codec; the container stays when it is a movie container that can hold the codec,
// and otherwise becomes the first that can (MP4 for H.264 and HEVC, QuickTime for ProRes).
// Every other field stays.
ExportSettings withCodec(ExportSettings settings, VideoCodec codec);

}  // namespace quorvale
