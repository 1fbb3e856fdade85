/*
 * Formats an export's phase, settings and progress into display text, keeping no state between
 * calls. Functions that take an optional progress return a placeholder or zero while it is empty,
 * and the percentages treat a total of zero frames as complete. The bar, the percent text and the
 * accessible percent share `barFraction` but round it differently. Frame counts pass through
 * `groupedCount` and so follow the default locale, while durations and timecodes come from the
 * core formatters.
 */
#include "app/sheets/export_sheet_texts.hpp"

#include <fmt/format.h>

#include <QLocale>
#include <cmath>

#include "app/platform/qt_text.hpp"
#include "core/base/export_formats.hpp"
#include "core/timeline/duration_input.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app::export_texts {

namespace {

QString fileName(const std::filesystem::path& path) {
  return QString::fromStdString(path.filename().string());
}

long long roundedPercent(double fraction) {
  return std::llround(fraction * 100.0);
}

QString codecName(VideoCodec codec) {
  return qtext(title(codec));
}

QString qualityName(const ExportQuality& quality) {
  switch (quality.kind()) {
    case ExportQuality::Kind::low:
      return QStringLiteral("low quality");
    case ExportQuality::Kind::medium:
      return QStringLiteral("medium quality");
    case ExportQuality::Kind::high:
      return QStringLiteral("high quality");
    case ExportQuality::Kind::custom:
      // A custom quality without a bit rate reads as "0.0 Mb/s"; 7.5 reads as "7.5 Mb/s", with a
      // point in every locale because fmt ignores the locale here.
      return qtext(fmt::format("{:.1f} Mb/s", quality.megabitsPerSecond().value_or(0.0)));
  }
  return {};
}

}  // namespace

QString groupedCount(std::int64_t count) {
  // `QLocale()` is the default locale at the moment of the call, so a later `QLocale::setDefault`
  // changes the next text. The explicit `qint64` picks one `toString` overload even where
  // `std::int64_t` is a different integer type.
  return QLocale().toString(qint64{count});
}

QString title(const ExportSession::Phase& phase,
              const std::optional<std::filesystem::path>& destination) {
  return std::visit(
      [&](const auto& p) -> QString {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, ExportSession::Idle>) {
          return QStringLiteral("Export");
        } else if constexpr (std::is_same_v<P, ExportSession::Exporting>) {
          return QStringLiteral("Exporting “%1”")
              .arg(destination ? fileName(*destination) : QString());
        } else if constexpr (std::is_same_v<P, ExportSession::Cancelling>) {
          return QStringLiteral("Cancelling…");
        } else if constexpr (std::is_same_v<P, ExportSession::Finished>) {
          return QStringLiteral("Export complete");
        } else {
          // Takes every alternative not named above, `Failed` among them, so a phase added to the
          // variant reads as a failure until it gets its own branch.
          return QStringLiteral("The export didn't finish");
        }
      },
      phase);
}

QString subtitle(const QString& documentName, std::int64_t width, std::int64_t height,
                 const FrameRate& rate, std::int64_t totalFrames) {
  // The four strings go in through one `arg` call, which replaces all markers in a single pass.
  // With chained calls, a document name containing "%2" would have a later value inserted into it.
  return QStringLiteral("%1 · %2 · %3 · %4")
      .arg(documentName, frameText(width, height), qtext(rate.description()),
           qtext(Timecode::string(totalFrames, rate)));
}

QString settingsSummary(const ExportSettings& s) {
  const long long percent = roundedPercent(s.scale.value());
  // Leaves before codec and quality are read, so a GIF shows neither, whatever the settings still
  // hold for them.
  if (s.container == ExportContainer::gif) return QStringLiteral("Animated GIF · %1%").arg(percent);
  QString text =
      QStringLiteral("%1 · %2 · %3%")
          .arg(codecName(s.codec),
               s.container == ExportContainer::mp4 ? QStringLiteral("MP4") : QStringLiteral("MOV"))
          .arg(percent);
  // Quality is named only for codecs driven by a bit rate: ProRes 422 at half scale ends after
  // "50%" even when its quality is high.
  if (usesBitRate(s.codec)) text += QStringLiteral(" · ") + qualityName(s.quality);
  return text;
}

double barFraction(const std::optional<ExportProgress>& progress) {
  if (!progress) return 0.0;
  // Avoids a division by zero; an export with no frames to write counts as done.
  if (progress->totalFrames == 0) return 1.0;
  return static_cast<double>(progress->framesCompleted) /
         static_cast<double>(progress->totalFrames);
}

QString percentText(const std::optional<ExportProgress>& progress) {
  if (!progress) return QStringLiteral("0%");
  if (progress->totalFrames == 0) return QStringLiteral("100%");
  // Rounded down, so 100% shows only once every frame is written.
  const double percent = std::floor(barFraction(progress) * 100.0);
  return QStringLiteral("%1%").arg(static_cast<long long>(percent));
}

int accessiblePercent(const std::optional<ExportProgress>& progress) {
  if (!progress) return 0;
  if (progress->totalFrames == 0) return 100;
  // Rounds to the nearest percent where `percentText` rounds down: 239 of 240 frames is 99.58%, so
  // this gives 100 while the visible text still says 99%.
  return static_cast<int>(roundedPercent(barFraction(progress)));
}

QString timeLeftText(const std::optional<ExportProgress>& progress, bool cancelling) {
  // Cancelling comes first, so it hides any estimate the progress could still give.
  if (cancelling) return QStringLiteral("Stopping and removing the partial file…");
  const std::optional<double> remaining = progress ? progress->secondsRemaining() : std::nullopt;
  if (!remaining) return QStringLiteral("Estimating time left…");
  if (*remaining < 1) return QStringLiteral("Almost done");
  // Rounded up to whole seconds: 5 of 240 frames in 2 s leaves 235 frames at 0.4 s each, 94 s,
  // shown as "About 1:34.0 left".
  return QStringLiteral("About %1 left").arg(qtext(DurationInput::format(std::ceil(*remaining))));
}

QString framesText(const std::optional<ExportProgress>& progress) {
  if (!progress) return QStringLiteral("—");
  return QStringLiteral("%1 of %2")
      .arg(groupedCount(progress->framesCompleted), groupedCount(progress->totalFrames));
}

QString speedText(const std::optional<ExportProgress>& progress) {
  if (!progress || progress->elapsedSeconds <= 0) return QStringLiteral("—");
  const double rate = static_cast<double>(progress->framesCompleted) / progress->elapsedSeconds;
  // Catches zero frames, which would otherwise read "0 fps", and also a NaN rate, since any
  // comparison with NaN is false.
  if (!(rate > 0)) return QStringLiteral("—");
  return QStringLiteral("%1 fps").arg(std::llround(rate));
}

QString elapsedText(const std::optional<ExportProgress>& progress) {
  if (!progress) return QStringLiteral("—");
  return qtext(DurationInput::format(progress->elapsedSeconds));
}

QString lengthText(double seconds, std::int64_t frames) {
  return QStringLiteral("%1 · %2 frames")
      .arg(qtext(DurationInput::format(seconds)), groupedCount(frames));
}

QString frameText(std::int64_t width, std::int64_t height) {
  return QStringLiteral("%1 × %2").arg(width).arg(height);
}

QString tookText(double elapsedSeconds, std::int64_t frames) {
  // The speed uses the real elapsed time, while the duration shown is raised to at least 0.1 s.
  // For 288 frames, 0.05 s reads as 0.1 s at 5760 fps, and 0 s as 0.1 s at 0 fps.
  const double speed = elapsedSeconds > 0 ? static_cast<double>(frames) / elapsedSeconds : 0.0;
  return qtext(
      fmt::format("{} · {:.0f} fps", DurationInput::format(std::max(elapsedSeconds, 0.1)), speed));
}

QString nothingWrittenNote(const std::filesystem::path& destination) {
  return QStringLiteral("Nothing was written to “%1”.").arg(fileName(destination));
}

}  // namespace quorvale::app::export_texts
