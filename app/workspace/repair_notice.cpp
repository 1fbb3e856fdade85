/*
 * Turns a decode report into the text of the repair alert. `repairNoticeDetail` first asks the
 * codec whether anything was repaired, then hands each count or flag with its wording to a
 * `Sentences` collector, which keeps the ones that apply. The order of the `add` calls is the
 * order the user reads: photos, clips, clip lengths, granted files, then text and whole-file
 * matters.
 */
#include "app/workspace/repair_notice.hpp"

#include <QLocale>
#include <QStringList>

namespace quorvale::app {

namespace {

// A sentence for `count` things, the singular or the plural one with the count in it.
class Sentences {
 public:
  // Zero or less adds nothing. `one` is used exactly as given, while `many` has its
  // lowest-numbered placeholder filled with the grouped count: 1200 in US English starts the
  // sentence with "1,200".
  void add(std::int64_t count, const QString& one, const QString& many) {
    if (count == 1) list_ << one;
    if (count > 1) list_ << many.arg(QLocale().toString(qint64{count}));
  }
  void add(bool happened, const QString& sentence) {
    if (happened) list_ << sentence;
  }
  const QStringList& list() const { return list_; }

 private:
  QStringList list_;
};

}  // namespace

QString repairNoticeDetail(const ProjectCodec::DecodeReport& report) {
  // Without this return an unrepaired project would still get the closing sentence about saving.
  // Past this point that sentence is unconditional, so a repair with no `add` call below would
  // leave the user with it alone.
  if (!ProjectCodec::repairedAsRead(report)) return {};
  Sentences said;
  said.add(report.assets.unreadable,
           QStringLiteral("The list of photos couldn't be read and was left out."));
  said.add(report.assets.unreadableEntries,
           QStringLiteral("1 photo that couldn't be read was left out."),
           QStringLiteral("%1 photos that couldn't be read were left out."));
  said.add(report.assets.damagedParts,
           QStringLiteral("1 damaged part of the photo list was left out."),
           QStringLiteral("%1 damaged parts of the photo list were left out."));
  said.add(report.clips.unreadable,
           QStringLiteral("The list of clips couldn't be read and was left out."));
  said.add(report.droppedOrphanClips, QStringLiteral("1 clip whose photo is missing was left out."),
           QStringLiteral("%1 clips whose photo is missing were left out."));
  said.add(report.clips.unreadableEntries,
           QStringLiteral("1 clip that couldn't be read was left out."),
           QStringLiteral("%1 clips that couldn't be read were left out."));
  said.add(report.clips.damagedParts,
           QStringLiteral("1 damaged part of the clip list was left out."),
           QStringLiteral("%1 damaged parts of the clip list were left out."));
  said.add(report.unreadableClipLengths,
           QStringLiteral("1 clip length that couldn't be read was set to 1 frame."),
           QStringLiteral("%1 clip lengths that couldn't be read were set to 1 frame."));
  const QString longest = QLocale().toString(qint64{ProjectCodec::longestClipFrames});
  // The two wordings use `%1` differently. In the singular it is the longest length, filled here,
  // because `add` leaves `one` untouched. In the plural it must survive for the count, so the
  // two-argument `arg` replaces both markers in one pass, putting `%1` back as itself and the
  // length into `%2`; `add` then fills in the count. A single `arg(longest)` would put the length
  // where the count belongs. With 4500 shortened, US English reads "4,500 clip lengths … shortened
  // to 10,368,000 frames."
  said.add(report.shortenedClipLengths,
           QStringLiteral("1 clip length longer than a clip can be was shortened to %1 frames.")
               .arg(longest),
           QStringLiteral("%1 clip lengths longer than a clip can be were shortened to %2 frames.")
               .arg(QStringLiteral("%1"), longest));
  said.add(report.grants.unreadable,
           QStringLiteral("The list of files and folders the project may read couldn't be read "
                          "and was left out."));
  said.add(report.grants.unreadableEntries,
           QStringLiteral("1 file or folder the project may read couldn't be read and was left "
                          "out."),
           QStringLiteral("%1 files or folders the project may read couldn't be read and were "
                          "left out."));
  said.add(report.grants.damagedParts,
           QStringLiteral("1 damaged part of the list of files and folders the project may read "
                          "was left out."),
           QStringLiteral("%1 damaged parts of the list of files and folders the project may "
                          "read were left out."));
  said.add(
      report.replacedInvalidText,
      QStringLiteral("1 character that wasn't valid text was replaced with \u201C\uFFFD\u201D."),
      QStringLiteral("%1 characters that weren't valid text were replaced with "
                     "\u201C\uFFFD\u201D."));
  said.add(report.droppedOversizedValues,
           QStringLiteral("1 text or list far larger than a project holds was left out."),
           QStringLiteral("%1 texts or lists far larger than a project holds were left out."));
  said.add(report.ignoredTrailingText,
           QStringLiteral("What followed the end of the project in the file was ignored."));
  // Copied because `list()` gives only a const reference and the closing sentence has to come
  // last.
  QStringList sentences = said.list();
  sentences << QStringLiteral("Saving keeps the repair.");
  return sentences.join(QLatin1Char(' '));
}

}  // namespace quorvale::app
