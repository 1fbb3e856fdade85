/*
 * Turns measured values into the text of a failed check, mainly by placing them in fixed wording,
 * with listText, realText, boolText and curly giving lists, reals, booleans and names one form
 * throughout. Larger texts are put together from smaller ones, as twoRects is from rect. Missing
 * values do not raise errors: depending on the function they become fixed words or -1. For clips,
 * a caller first gets an optional length from clipLength, then passes it on with the same ordinal,
 * which is needed again to name a missing clip.
 */
#include "devmodes/selfcheck/harness/failure_details.hpp"

#include <algorithm>

namespace quorvale::selfcheck::details {

namespace {
std::string noClip(std::size_t ordinal) {
  return fmt::format("no clip {}", ordinal);
}
// Adds the quotes without escaping the text; an empty name shows as “”, so it stays visible in the
// report.
std::string curly(std::string_view text) {
  return fmt::format("\u201c{}\u201d", text);
}
}  // namespace

std::string clipNumbers(const std::vector<std::string>& numbers, std::size_t count) {
  // Keeps the end iterator inside the vector: with a count of 6 and two numbers, shown is 2, and
  // an empty vector gives 0 and prints [].
  const std::size_t shown = std::min(count, numbers.size());
  return listText(std::vector<std::string>(numbers.begin(),
                                           numbers.begin() + static_cast<std::ptrdiff_t>(shown)));
}

std::string clipNumbersAndUndo(const std::vector<std::string>& numbers, std::string_view undoName) {
  return fmt::format("{}, next undo {}", clipNumbers(numbers), curly(undoName));
}

std::string clipNumbersAndIndicator(const std::vector<std::string>& numbers,
                                    std::optional<std::int64_t> slotSeen) {
  // The test is for presence and not for the value, so a slot of 0 prints as 0 and only a missing
  // slot prints as none.
  return fmt::format("{}, indicator during drag {}", clipNumbers(numbers),
                     slotSeen ? plainForm(*slotSeen) : std::string("none"));
}

std::string quotedLabel(std::string_view label, std::string_view text) {
  // No space is added between the two, so the label must bring its own, as "search " does.
  return std::string(label) + curly(text);
}

std::string counted(std::int64_t count, std::string_view suffix) {
  // The suffix brings its own leading space and its wording is fixed: a count of 1 with "
  // documents" gives "1 documents".
  return fmt::format("{}{}", count, suffix);
}

std::string twoCounts(std::int64_t first, std::string_view firstSuffix, std::int64_t second,
                      std::string_view secondSuffix) {
  return fmt::format("{}{}, {}{}", first, firstSuffix, second, secondSuffix);
}

std::string countOf(std::int64_t part, std::int64_t whole, std::string_view suffix) {
  return fmt::format("{} of {}{}", part, whole, suffix);
}

std::string change(std::int64_t before, std::int64_t after) {
  return fmt::format("{} \u2192 {}", before, after);
}

std::optional<std::int64_t> clipLength(const Project& project, std::size_t ordinal) {
  // Ordinals start at 1. Zero has to be refused before the subtraction below, which would wrap
  // round in an unsigned type. With three clips, ordinal 3 reads index 2 and ordinal 4 gives none.
  if (ordinal == 0 || ordinal > project.clips.size()) return std::nullopt;
  return static_cast<std::int64_t>(project.clips[ordinal - 1].durationFrames);
}

std::string clipLengthUndoExpected(std::optional<std::int64_t> length, std::size_t ordinal,
                                   std::string_view undoName, std::string_view expectedName) {
  // The ordinal is used only here, so passing one that differs from the clipLength call would name
  // the wrong clip.
  if (!length) return noClip(ordinal);
  return fmt::format("{}, next undo {} (expected {})", *length, curly(undoName),
                     curly(expectedName));
}

std::string clipLengthAndUndo(std::optional<std::int64_t> length, std::size_t ordinal,
                              std::string_view undoName) {
  if (!length) return noClip(ordinal);
  // The undo name is written without quotes here, unlike in the neighbouring functions: 9 and Trim
  // Clip give "9, Trim Clip".
  return fmt::format("{}, {}", *length, undoName);
}

std::string clipDuration(std::optional<std::int64_t> length, std::size_t ordinal,
                         std::optional<std::string_view> undoName) {
  if (!length) return noClip(ordinal);
  // Only an absent name shortens the text; a name that is present but empty still prints as “”.
  if (!undoName) return fmt::format("duration {}", *length);
  return fmt::format("duration {}, {}", *length, curly(*undoName));
}

std::string clipScale(std::optional<double> scale, std::size_t ordinal) {
  if (!scale) return noClip(ordinal);
  return "scale " + realText(*scale);
}

std::string framesAndSeconds(std::int64_t frames, double seconds) {
  return fmt::format("{} frames, {} s", frames, realText(seconds));
}

std::string framesForSeconds(std::int64_t frames, double seconds) {
  return fmt::format("{} frames for {} s", frames, realText(seconds));
}

std::string realOf(std::string_view label, double part, double whole) {
  return fmt::format("{}{} of {}", label, realText(part), realText(whole));
}

std::string luminance(std::optional<double> first, std::optional<double> second) {
  // Each side falls back separately, so one missing value does not hide the other: 0.0 and none
  // give "luminance 0.0 / -1.0".
  return fmt::format("luminance {} / {}", realText(first.value_or(-1.0)),
                     realText(second.value_or(-1.0)));
}

std::string audioVersusPlayhead(std::optional<double> audioSeconds, double playheadSeconds) {
  // Fixed at three decimals instead of going through realText, so both times line up: none and
  // 1.25 give -1.000 and 1.250.
  return fmt::format("audio {:.3f} s vs playhead {:.3f} s", audioSeconds.value_or(-1.0),
                     playheadSeconds);
}

std::string difference(fmt::format_string<double> format, std::optional<double> value) {
  if (!value) return std::string(noPicture);
  // The braces make a temporary, so the argument type is deduced as plain double, matching the
  // type the format string was checked against at compile time. Passing *value itself would deduce
  // a reference type.
  return fmt::format(format, double{*value});
}

std::string twoMeasures(fmt::format_string<double, double> format, std::optional<double> first,
                        std::optional<double> second) {
  // One missing side drops the other as well, because the caller's format needs both values;
  // luminance handles this differently.
  if (!first || !second) return std::string(noPicture);
  return fmt::format(format, double{*first}, double{*second});
}

std::string openedClosed(bool opened, bool closed) {
  return fmt::format("opened {}, closed {}", boolText(opened), boolText(closed));
}

std::string pictureSize(std::int64_t width, std::int64_t height) {
  return fmt::format("{}\u00d7{}", width, height);
}

std::string sizeNowAndBefore(std::optional<PixelSize> now, std::optional<PixelSize> before) {
  return fmt::format("{} (was {})", optionalText(now), optionalText(before));
}

std::string rect(const QRectF& rectangle) {
  // Written as position and size, not as two corners: x, y, width, height.
  return rectText(rectangle.x(), rectangle.y(), rectangle.width(), rectangle.height());
}

std::string twoRects(std::string_view label, const QRectF& first, std::string_view between,
                     const QRectF& second) {
  return fmt::format("{}{}{}{}", label, rect(first), between, rect(second));
}

std::string labelledList(std::string_view label, const std::vector<std::string>& texts) {
  return std::string(label) + listText(texts);
}

std::string probe(const Probe& read) {
  return read.description();
}

std::string probe(const std::expected<Probe, RunError>& read) {
  // The value is touched only when there is one; otherwise the error's message stands in for the
  // whole detail.
  return read ? read->description() : read.error().message;
}

std::string workspaceTimeoutReport(const std::vector<std::string>& windowLines,
                                   std::int64_t documents, std::int64_t registeredWorkspaces,
                                   bool firstHasUndo) {
  // The 20 s is part of the wording and not an argument, so it does not follow a change of the
  // limit a caller waits for.
  return fmt::format(
      "no workspace appeared within 20 s; windows: {}; documents: {}; registry: {}, undo: {}",
      listText(windowLines), documents, registeredWorkspaces, boolText(firstHasUndo));
}

std::string completionTimeoutReport(std::string_view modalWindow,
                                    const std::vector<std::string>& windowSheetLines, bool edited,
                                    bool transaction, std::optional<std::string> coalescingKey,
                                    std::string_view exportPhase) {
  // The modal window and export phase are printed exactly as passed, so the caller supplies words
  // such as nil or idle; only a missing coalescing key gets its word, none, here.
  return fmt::format(
      "no completion in 20 s; modal {}; windows {}; edited {}, transaction {}, coalescing {}, "
      "export {}",
      modalWindow, listText(windowSheetLines), boolText(edited), boolText(transaction),
      coalescingKey.value_or("none"), exportPhase);
}

}  // namespace quorvale::selfcheck::details
