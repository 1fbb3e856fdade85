/*
 * Each edit writes the picked field first, then repairs only the other one if the pair clashes.
 */
#include "core/editor/export_settings_edits.hpp"

namespace quorvale {

ExportSettings withContainer(ExportSettings settings, ExportContainer container) {
  settings.container = container;
  if (!settings.containerSupportsCodec()) settings.codec = VideoCodec::h264;
  return settings;
}

ExportSettings withCodec(ExportSettings settings, VideoCodec codec) {
  settings.codec = codec;
  // GIF needs its own test because it passes the codec check.
  if (settings.container == ExportContainer::gif || !settings.containerSupportsCodec())
    settings.container = containers(codec).front();
  return settings;
}

}  // namespace quorvale
