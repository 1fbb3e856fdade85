/*
 * Checks both pickers through one table, where each row holds starting settings, an edit to run on
 * them and the container and codec it should give. The starting settings come from a helper that
 * fills in the remaining fields, and the loop compares whole structs, so a row also fails when an
 * edit disturbs a field it should leave alone.
 */
#include "core/editor/export_settings_edits.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

using C = ExportContainer;
using V = VideoCodec;

// Settings whose other fields are all off their defaults, so an edit that drops one shows.
ExportSettings settingsIn(C container, V codec) {
  ExportSettings s;
  s.container = container;
  s.codec = codec;
  s.quality = ExportQuality::custom(42);
  s.scale = 0.25;
  s.includeAudio = false;
  s.gif = GIFOptions{8.0, 2};
  return s;
}

TEST(ExportSettingsEdits, ContainerAndCodecPickers) {
  const struct {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer, and one table
    // can mix both edits with their different arguments.
    ExportSettings (*edit)(ExportSettings);
    ExportSettings from;
    C wantContainer;
    V wantCodec;
  } cases[] = {
      {"ProRes 4444 leaves MP4 for QuickTime",
       [](ExportSettings s) { return withCodec(s, V::proRes4444); }, settingsIn(C::mp4, V::h264),
       C::mov, V::proRes4444},
      {"ProRes 4444 leaves GIF for QuickTime",
       [](ExportSettings s) { return withCodec(s, V::proRes4444); }, settingsIn(C::gif, V::h264),
       C::mov, V::proRes4444},
      {"H.264 stays in QuickTime", [](ExportSettings s) { return withCodec(s, V::h264); },
       settingsIn(C::mov, V::proRes422), C::mov, V::h264},
      {"H.264 leaves GIF for MP4", [](ExportSettings s) { return withCodec(s, V::h264); },
       settingsIn(C::gif, V::proRes422), C::mp4, V::h264},
      {"HEVC stays in MP4", [](ExportSettings s) { return withCodec(s, V::hevc); },
       settingsIn(C::mp4, V::h264), C::mp4, V::hevc},
      {"MP4 can't hold ProRes", [](ExportSettings s) { return withContainer(s, C::mp4); },
       settingsIn(C::mov, V::proRes422), C::mp4, V::h264},
      {"GIF keeps any codec", [](ExportSettings s) { return withContainer(s, C::gif); },
       settingsIn(C::mov, V::proRes422), C::gif, V::proRes422},
      {"QuickTime keeps HEVC", [](ExportSettings s) { return withContainer(s, C::mov); },
       settingsIn(C::mp4, V::hevc), C::mov, V::hevc},
      {"QuickTime keeps ProRes from a GIF",
       [](ExportSettings s) { return withContainer(s, C::mov); }, settingsIn(C::gif, V::proRes4444),
       C::mov, V::proRes4444},
      {"MP4 drops ProRes from a GIF", [](ExportSettings s) { return withContainer(s, C::mp4); },
       settingsIn(C::gif, V::proRes4444), C::mp4, V::h264},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expectation starts as a copy of the input and only two fields are overwritten. In the
    // row "H.264 leaves GIF for MP4" that means mp4 and h264 change, while quality 42 and scale
    // 0.25 must come through as they were.
    ExportSettings want = c.from;
    want.container = c.wantContainer;
    want.codec = c.wantCodec;
    EXPECT_EQ(c.edit(c.from), want);
  }
}

}  // namespace
}  // namespace quorvale
