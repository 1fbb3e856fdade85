/*
 * Holds the preset catalogue to a table written out by hand, then checks that the settings come
 * from one shared table and that settings are matched back to the right preset. The matching test
 * mixes settings that differ only in ignored fields with near misses that must match nothing.
 */
#include "core/model/export_preset.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

using P = ExportPreset;
using C = ExportContainer;
using V = VideoCodec;

// Leaves `gif` at its default of 15 frames per second and endless looping. That equals what the
// presets hold, so the catalogue test can compare whole settings.
ExportSettings exportSettings(C container, V codec, ExportQuality quality, double scale,
                              bool includeAudio = true) {
  ExportSettings s;
  s.container = container;
  s.codec = codec;
  s.quality = quality;
  s.scale = scale;
  s.includeAudio = includeAudio;
  return s;
}

TEST(ExportPreset, CatalogueInPickerOrder) {
  const auto medium = ExportQuality::medium();
  const auto high = ExportQuality::high();
  const struct {
    P preset;
    const char* raw;
    const char* title;
    ExportSettings settings;
  } rows[] = {
      {P::matchSequence, "matchSequence", "Match Sequence",
       exportSettings(C::mp4, V::h264, medium, 1.0)},
      {P::highQualityH264, "highQualityH264", "High Quality H.264",
       exportSettings(C::mp4, V::h264, high, 1.0)},
      {P::smallFileHEVC, "smallFileHEVC", "Small File HEVC",
       exportSettings(C::mp4, V::hevc, ExportQuality::low(), 1.0)},
      {P::proRes422Master, "proRes422Master", "ProRes 422 Master",
       exportSettings(C::mov, V::proRes422, high, 1.0)},
      {P::proRes4444, "proRes4444", "ProRes 4444",
       exportSettings(C::mov, V::proRes4444, high, 1.0)},
      {P::animatedGIF, "animatedGIF", "Animated GIF",
       exportSettings(C::gif, V::h264, medium, 0.5, false)},
  };
  const auto cases = allCases<P>();
  // Has to stop the test on a mismatch, because the loop below indexes `rows` by the number of
  // cases.
  ASSERT_EQ(cases.size(), std::size(rows));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& r = rows[i];
    SCOPED_TRACE(r.raw);
    EXPECT_EQ(cases[i], r.preset);
    EXPECT_EQ(rawValue(r.preset), r.raw);
    EXPECT_EQ(caseNamed<P>(r.raw), r.preset);
    EXPECT_EQ(title(r.preset), r.title);
    EXPECT_EQ(settings(r.preset), r.settings);
    // Stated as literals, since the expected rows take their GIF options from the struct's
    // defaults.
    EXPECT_EQ(settings(r.preset).gif, (GIFOptions{15.0, 0}));
    // Every preset is recognised as itself.
    EXPECT_EQ(matchingExportPreset(settings(r.preset)), r.preset);
  }
  // Case names are matched exactly, and with no fallback for this enum a miss is an empty
  // optional.
  EXPECT_EQ(caseNamed<P>("AnimatedGIF"), std::nullopt);
  // 99 is past the six presets, so the lookup uses index 0.
  EXPECT_EQ(settings(static_cast<P>(99)), settings(P::matchSequence));
}

TEST(ExportPreset, SettingsAreOneTableUnderConcurrentFirstUse) {
  // Sized before any thread starts: each thread writes only its own element and nothing
  // reallocates, so no lock is needed.
  std::vector<const ExportSettings*> seen(16);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &settings(P::smallFileHEVC); });
  // The joins must come before the reads below; they make the threads' writes visible here.
  for (auto& t : threads) t.join();
  // Addresses are compared, not contents. Sixteen pointers shrink to one set entry only if all the
  // threads saw the same table.
  EXPECT_EQ(std::set<const ExportSettings*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(seen[0]->codec, V::hevc);
}

TEST(ExportPreset, Matching) {
  const auto custom = ExportQuality::custom(12);
  // These three start from or resemble a preset and change only what matching ignores for it, so
  // each must still be recognised.
  ExportSettings quietHigh = settings(P::highQualityH264);
  quietHigh.includeAudio = false;
  // Only the container and the scale of 0.5 agree with the GIF preset; codec, quality, audio and
  // GIF options all differ.
  ExportSettings loopingGIF = exportSettings(C::gif, V::proRes4444, custom, 0.5, true);
  loopingGIF.gif = GIFOptions{50.0, 3};
  ExportSettings hevcOtherGIF = settings(P::smallFileHEVC);
  hevcOtherGIF.gif = GIFOptions{5.0, 1};

  // Each row that wants no preset misses its nearest one by a single condition. The scale is
  // compared exactly, so 0.999 is not taken for 1, and HEVC at high fails because the HEVC preset
  // names the low level.
  const struct {
    const char* name;
    ExportSettings settings;
    std::optional<P> want;
  } cases[] = {
      {"audio off still matches", quietHigh, P::highQualityH264},
      {"GIF options never count", hevcOtherGIF, P::smallFileHEVC},
      {"the first of equals wins", exportSettings(C::mp4, V::h264, ExportQuality::medium(), 1.0),
       P::matchSequence},
      {"a GIF at half scale with anything else", loopingGIF, P::animatedGIF},
      {"a GIF at full scale", exportSettings(C::gif, V::h264, ExportQuality::medium(), 1.0),
       std::nullopt},
      {"ProRes ignores the quality", exportSettings(C::mov, V::proRes422, custom, 1.0),
       P::proRes422Master},
      {"ProRes 4444 at low", exportSettings(C::mov, V::proRes4444, ExportQuality::low(), 1.0),
       P::proRes4444},
      {"a custom rate is no named level", exportSettings(C::mp4, V::h264, custom, 1.0),
       std::nullopt},
      {"H.264 in QuickTime", exportSettings(C::mov, V::h264, ExportQuality::high(), 1.0),
       std::nullopt},
      {"HEVC at high", exportSettings(C::mp4, V::hevc, ExportQuality::high(), 1.0), std::nullopt},
      {"a scale near but not at 1", exportSettings(C::mp4, V::h264, ExportQuality::high(), 0.999),
       std::nullopt},
      {"ProRes in MP4", exportSettings(C::mp4, V::proRes422, ExportQuality::high(), 1.0),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matchingExportPreset(c.settings), c.want);
  }
}

}  // namespace
}  // namespace quorvale
