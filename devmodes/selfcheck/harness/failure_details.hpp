#pragma once

// The failure details of the self-check's checks, each a function of exactly the values it
// prints, grouped by the shape of the text. Stages pick the family that their check's detail
// takes and pass their own sentences and values; nothing here reads the application.

#include <QPointer>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/project.hpp"
#include "devmodes/selfcheck/harness/movie_probe.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"

namespace quorvale::selfcheck::details {

// The detail of a check whose window went away before its values could be read.
inline constexpr std::string_view noWindow = "no window";
// The detail of a picture comparison when one side has no picture.
inline constexpr std::string_view noPicture = "no picture";

// `make(*object)` while the object lives, else "no window".
template <class T, class Make>
std::string whileAlive(const QPointer<T>& object, Make make) {
  if (object.isNull()) return std::string(noWindow);
  return make(*object);
}

// --- Clip numbers --------------------------------------------------------------------------
// The first `count` numbers (fewer on a shorter timeline) as a list.
std::string clipNumbers(const std::vector<std::string>& numbers, std::size_t count = 6);
// The first six, then ", next undo “name”".
std::string clipNumbersAndUndo(const std::vector<std::string>& numbers, std::string_view undoName);
// The first six, then ", indicator during drag " and the slot seen, or "none".
std::string clipNumbersAndIndicator(const std::vector<std::string>& numbers,
                                    std::optional<std::int64_t> slotSeen);

// --- A label and one value -----------------------------------------------------------------
// "viewport 1785.6", "level 1", "playhead 30", "count 51", "reached frame 47", "x 12.5".
template <class T>
std::string labelled(std::string_view label, const T& value) {
  return std::string(label) + plainForm(value);
}
// The value, or `absent` when there is none: "indicator none", "defaultType nil".
template <class T>
std::string labelled(std::string_view label, const std::optional<T>& value,
                     std::string_view absent) {
  return std::string(label) + (value ? plainForm(*value) : std::string(absent));
}
// "search “text”", "“Move Clip”".
std::string quotedLabel(std::string_view label, std::string_view text);

// --- Counts --------------------------------------------------------------------------------
// "3 documents", "12 grants", "2 failed".
std::string counted(std::int64_t count, std::string_view suffix);
// "48 clips, 144 frames", "50 clips, 52 assets".
std::string twoCounts(std::int64_t first, std::string_view firstSuffix, std::int64_t second,
                      std::string_view secondSuffix);
// "3 of 48", "3 of 48 offline".
std::string countOf(std::int64_t part, std::int64_t whole, std::string_view suffix = {});
// "3 → 6".
std::string change(std::int64_t before, std::int64_t after);

// --- Clips by position ---------------------------------------------------------------------
// The length in frames of the clip at `ordinal` (1 for the first); none past the end.
std::optional<std::int64_t> clipLength(const Project& project, std::size_t ordinal);
// "L, next undo “u” (expected “e”)"; "no clip N" when the timeline is shorter.
std::string clipLengthUndoExpected(std::optional<std::int64_t> length, std::size_t ordinal,
                                   std::string_view undoName, std::string_view expectedName);
// "L, u"; "no clip N" when the timeline is shorter.
std::string clipLengthAndUndo(std::optional<std::int64_t> length, std::size_t ordinal,
                              std::string_view undoName);
// "duration L, “u”" with the undo name, or "duration L" without; "no clip N".
std::string clipDuration(std::optional<std::int64_t> length, std::size_t ordinal,
                         std::optional<std::string_view> undoName = std::nullopt);
// "scale 20.0"; "no clip N".
std::string clipScale(std::optional<double> scale, std::size_t ordinal);

// --- Seconds and reals ---------------------------------------------------------------------
// "180 frames, 6.0 s".
std::string framesAndSeconds(std::int64_t frames, double seconds);
// "144 frames for 6.0 s".
std::string framesForSeconds(std::int64_t frames, double seconds);
// "end at 1400.0 of 1400.0", "1302.0 of 1400.0".
std::string realOf(std::string_view label, double part, double whole);
// "luminance 0.0 / 0.42", a value not measured as -1.0.
std::string luminance(std::optional<double> first, std::optional<double> second);
// "audio 1.234 s vs playhead 1.250 s", the player's time -1 when it has none.
std::string audioVersusPlayhead(std::optional<double> audioSeconds, double playheadSeconds);

// --- Pictures ------------------------------------------------------------------------------
// `format` (such as "difference {:.3f}") filled with the difference, or "no picture".
std::string difference(fmt::format_string<double> format, std::optional<double> value);
// Two measured values through `format` ("luma {:.3f} → {:.3f}"), or "no picture".
std::string twoMeasures(fmt::format_string<double, double> format, std::optional<double> first,
                        std::optional<double> second);
// "opened true, closed false".
std::string openedClosed(bool opened, bool closed);
// "1920×1080" of a written picture.
std::string pictureSize(std::int64_t width, std::int64_t height);
// "Optional(1080×1920) (was Optional(1920×1080))".
std::string sizeNowAndBefore(std::optional<PixelSize> now, std::optional<PixelSize> before);

// --- Rectangles ----------------------------------------------------------------------------
std::string rect(const QRectF& rectangle);
// "target (…) in (…)", "(…) vs (…)" with `between` the joining words.
std::string twoRects(std::string_view label, const QRectF& first, std::string_view between,
                     const QRectF& second);

// --- Lists ---------------------------------------------------------------------------------
// "missing: [\"Stop\"]", "ticked: []", "not listed: […]".
std::string labelledList(std::string_view label, const std::vector<std::string>& texts);

// --- Movies --------------------------------------------------------------------------------
std::string probe(const Probe& read);
// A probe that could not be read says why.
std::string probe(const std::expected<Probe, RunError>& read);

// --- Time-out reports ----------------------------------------------------------------------
// The launch report: no workspace in time, with the windows' visibility lines, the number of
// documents, of live registered workspaces, and whether the first holds its undo stack.
std::string workspaceTimeoutReport(const std::vector<std::string>& windowLines,
                                   std::int64_t documents, std::int64_t registeredWorkspaces,
                                   bool firstHasUndo);
// The save report: the modal window (its text in the optional form), the windows' sheet lines,
// the document's edited and transaction state, the pending coalescing key and the export
// phase printed on its own.
std::string completionTimeoutReport(std::string_view modalWindow,
                                    const std::vector<std::string>& windowSheetLines, bool edited,
                                    bool transaction, std::optional<std::string> coalescingKey,
                                    std::string_view exportPhase);

}  // namespace quorvale::selfcheck::details
