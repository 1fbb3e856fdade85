/*
 * Sets process-wide log filters: a level threshold for FFmpeg, a discarding GLib handler for
 * libvips.
 */
#include "core/platform/av/library_logging.hpp"

#include <glib.h>

extern "C" {
#include <libavutil/log.h>
}

namespace quorvale {

namespace {

void dropMessage(const gchar* /*domain*/, GLogLevelFlags /*level*/, const gchar* /*message*/,
                 gpointer /*data*/) {}

}  // namespace

void quietLibraryLogging() {
  av_log_set_level(AV_LOG_ERROR);
  // Criticals and errors are outside this mask, so they keep GLib's other handling.
  g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                    dropMessage, nullptr);
}

}  // namespace quorvale
