/*
 * Works out what a click or commit on the export form writes, and the two sentences beside its
 * controls. Settings come in by value, are changed in that copy and handed back.
 */
#include "app/sheets/export_form_choices.hpp"

#include <algorithm>
#include <cmath>

#include "core/base/frame_rate.hpp"

namespace quorvale::app::export_form {

ExportSettings withPreset(ExportSettings settings, ExportPreset preset) {
  const ExportSettings& p = quorvale::settings(preset);
  settings.container = p.container;
  settings.codec = p.codec;
  settings.quality = p.quality;
  settings.scale = p.scale;
  if (preset == ExportPreset::animatedGIF) settings.includeAudio = false;
  return settings;
}

// 6,240,000 b/s divides to 62.4, rounds to 62 and gives 6.2.
double customSeed(double videoBitsPerSecond) {
  return std::round(videoBitsPerSecond / 100'000.0) / 10.0;
}

ExportSettings withGIFRateLimit(ExportSettings settings, double fps) {
  // NaN is caught first because std::clamp would hand it back unchanged.
  settings.gif.maxFrameRate = std::isnan(fps) ? 1.0 : std::clamp(fps, 1.0, 50.0);
  return settings;
}

QString gifRateNote(const std::optional<double>& gifFrameRate) {
  if (!gifFrameRate) return {};
  return QStringLiteral("plays at %1 fps (GIF delays are in hundredths of a second)")
      .arg(QString::fromStdString(FrameRate::fpsText(*gifFrameRate)));
}

QString audioNote(const ExportSettings& settings, const std::optional<Soundtrack>& track) {
  if (!track) return QStringLiteral("No soundtrack in this project");
  if (track->muted) return QStringLiteral("The soundtrack is muted");
  if (!settings.includeAudio) return QStringLiteral("Soundtrack left out");
  // Both values go in with one arg call, so a "%2" inside a file name is left as it is.
  return QStringLiteral("“%1” as %2")
      .arg(QString::fromStdString(track->fileName()),
           usesBitRate(settings.codec) ? QStringLiteral("AAC 256 kb/s") : QStringLiteral("PCM"));
}

}  // namespace quorvale::app::export_form
