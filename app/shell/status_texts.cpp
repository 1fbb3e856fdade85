/*
 * Makes the words for the sequence summary and the status bar from plain values, with no widget or
 * workspace at hand, so the same input gives the same text under one locale. Two helpers word the
 * counts, and the public functions put the parts together. An empty selection leaves its part out
 * instead of showing a zero. The one activity is picked by checking the candidates in order of
 * rank.
 */
#include "app/shell/status_texts.hpp"

#include <QLocale>
#include <QStringList>
#include <algorithm>

#include "app/platform/qt_text.hpp"
#include "core/base/byte_count_text.hpp"
#include "core/timeline/duration_input.hpp"
#include "core/timeline/shuttle.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app {

namespace {

QString grouped(std::int64_t count) {
  return QLocale().toString(static_cast<qlonglong>(count));
}

// The singular is a whole phrase with its own number, the plural only the words after the number:
// 1 gives "1 clip", 0 gives "0 clips", and 1200 grouped gives "1,200 clips" in US English.
QString counted(std::int64_t count, const char* one, const char* many, bool group) {
  if (count == 1) return QString::fromUtf8(one);
  return (group ? grouped(count) : QString::number(count)) + QString::fromUtf8(many);
}

}  // namespace

SequenceSummaryText sequenceSummaryText(std::int64_t width, std::int64_t height,
                                        const FrameRate& rate, std::int64_t totalFrames,
                                        bool showFrameNumbers) {
  SequenceSummaryText text;
  text.size = QStringLiteral("%1 × %2").arg(width).arg(height);
  text.rate = QString::fromStdString(rate.description());
  // Kept without the unit, since the spoken label uses it as it is. When frames are shown, a
  // negative count becomes 0.
  const QString length = showFrameNumbers
                             ? QString::number(std::max<std::int64_t>(totalFrames, 0))
                             : QString::fromStdString(Timecode::string(totalFrames, rate));
  text.length = showFrameNumbers ? length + QStringLiteral(" frames") : length;
  text.accessibilityLabel = QStringLiteral("Sequence %1 by %2, %3, duration %4")
                                .arg(width)
                                .arg(height)
                                .arg(text.rate, length);
  return text;
}

QString formatName(ExportContainer container, VideoCodec codec) {
  // The container settles it for a GIF, whatever the codec says.
  if (container == ExportContainer::gif) return QStringLiteral("GIF");
  return qtext(title(codec));
}

QString statusSummaryText(const StatusContents& c) {
  // Without clips only the bin is described, and the length and byte estimate aren't read.
  if (c.clipCount < 1) {
    if (c.assetCount == 0) return QStringLiteral("No media");
    return counted(c.assetCount, "1 image in the bin", " images in the bin", false);
  }
  QStringList parts;
  parts.push_back(counted(c.clipCount, "1 clip", " clips", true));
  if (c.selectedCount > 0) parts.push_back(grouped(c.selectedCount) + QStringLiteral(" selected"));
  const double seconds = c.rate.secondsForFrames(c.totalFrames);
  parts.push_back(QString::fromStdString(DurationInput::format(seconds)));
  parts.push_back(QStringLiteral("~") + QString::fromStdString(byteCountText(c.estimatedBytes)) +
                  QStringLiteral(" as ") + formatName(c.container, c.codec));
  if (c.offlineCount > 0) {
    parts.push_back(counted(c.offlineCount, "1 image offline", " images offline", false));
  }
  return parts.join(QStringLiteral("  ·  "));
}

// The first match wins: import, message, autosave failure, thumbnails, playback. A failed autosave
// thus waits behind a message and shows once that is cleared.
Activity statusActivity(const std::optional<ImportProgress>& import,
                        const std::optional<StatusMessage>& message,
                        const std::optional<std::string>& autosaveFailure,
                        std::int64_t pendingThumbnails, double playbackRate) {
  if (import) {
    const QString text = import->total < 1
                             ? QStringLiteral("Looking for images…")
                             : QStringLiteral("Importing %1 of %2…")
                                   .arg(grouped(import->completed), grouped(import->total));
    // A total of 0 goes out as 1, so the caller can divide by it.
    return ImportActivity{text, static_cast<double>(import->completed),
                          static_cast<double>(std::max<std::int64_t>(import->total, 1))};
  }
  if (message) {
    return MessageActivity{QString::fromStdString(message->text),
                           message->kind == StatusMessage::Kind::warning};
  }
  if (autosaveFailure) {
    return MessageActivity{QStringLiteral("Changes can't be autosaved: %1 Trying again…")
                               .arg(QString::fromStdString(*autosaveFailure)),
                           true};
  }
  if (pendingThumbnails >= 1) return TextActivity{QStringLiteral("Generating thumbnails…")};
  // Rates 0 and 1 need no word; 2 or -1 does.
  if (playbackRate != 0 && playbackRate != 1) {
    return TextActivity{QStringLiteral("Playing at ") +
                        QString::fromStdString(Shuttle::label(playbackRate))};
  }
  return std::monostate{};
}

}  // namespace quorvale::app
