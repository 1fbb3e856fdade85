/*
 * Checks what decoding a damaged project yields together with the words the alert shows for it.
 * The first test damages one saved project in a different way per case, decodes it and compares
 * clips, report and alert text; the second fills in a report by hand to check sentence order and
 * digit grouping. The helpers that edit text search for the encoder's exact spacing, such as a
 * space on both sides of a colon, so a change in that layout breaks them.
 */
#include "app/workspace/repair_notice.hpp"

#include <gtest/gtest.h>

#include <QLocale>
#include <functional>
#include <optional>
#include <string>

namespace quorvale::app {
namespace repair_notice_test {

using ProjectCodec::DecodeReport;
using namespace std::string_literals;

const std::string firstPhoto = "6B0C7E52-2D8E-4B7A-9E0F-1A2B3C4D5E01";
const std::string secondPhoto = "6B0C7E52-2D8E-4B7A-9E0F-1A2B3C4D5E02";
// Named because the first test finds the second clip in the encoded text by this id.
const std::string secondClip = "C1000000-0000-4000-8000-000000000002";

// Two photos, each shown by a clip of 30 frames, as the application saves them.
std::string savedProject() {
  const std::string text =
      R"({"assets": [{"id": ")" + firstPhoto + R"(", "path": "/p/a.jpg"}, {"id": ")" + secondPhoto +
      R"(", "path": "/p/b.jpg"}], "clips": [{"id": "C1000000-0000-4000-8000-)" +
      R"(000000000001", "assetID": ")" + firstPhoto + R"(", "durationFrames": 30}, {"id": ")" +
      secondClip + R"(", "assetID": ")" + secondPhoto + R"(", "durationFrames": 30}]})";
  // The round trip gives the text the encoder's own layout. The literal above has no space before
  // its colons, so the searches for `"clips" : [` and `"durationFrames" : 30` would miss in it.
  return ProjectCodec::encode(ProjectCodec::decode(text).value().project).value();
}

// Works on its own copy of `text`. A `length` of 0 inserts without removing anything, as the byte
// order mark case does. If `at` is npos, `replace` throws, so a failed search passed straight in
// can't go on as an undamaged project.
std::string edited(std::string text, std::size_t at, std::size_t length, std::string_view by) {
  return text.replace(at, length, by);
}

// The saved project with the first clip's length written as `length`.
std::string withFirstLength(const std::string& length) {
  // Both clips are 30 frames long, so it is `find` stopping at the first match that picks the
  // first clip. `length` goes in as raw JSON: `-5` becomes a number, while a text value must bring
  // its own quotes.
  const std::string saved = savedProject();
  const std::string written = "\"durationFrames\" : 30";
  return edited(saved, saved.find(written), written.size(), "\"durationFrames\" : " + length);
}

// Where the comma after the first clip of the saved project is (no text in it holds a
// bracket).
std::size_t commaAfterFirstClip(const std::string& text) {
  const std::string listOpens = "\"clips\" : [";
  // Depth 0 means directly inside the clip list. The first clip's opening brace makes it 1, so the
  // commas between its fields are passed over; its closing brace brings it back to 0, and the next
  // comma is the one between the clips.
  int depth = 0;
  for (std::size_t at = text.find(listOpens) + listOpens.size(); at < text.size(); ++at) {
    const char c = text[at];
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    if (c == ',' && depth == 0) return at;
  }
  return std::string::npos;
}

// For changes of structure, where parsing is easier than finding a byte offset. The result is laid
// out by `dump` rather than the encoder, so searches for the encoder's spacing belong on
// `savedProject()`.
std::string withJson(const std::function<void(Json&)>& change) {
  Json json = Json::parse(savedProject());
  change(json);
  return json.dump(2);
}

// A report of reading that repaired only what `change` sets.
DecodeReport reportWith(const std::function<void(DecodeReport&)>& change) {
  DecodeReport report;
  change(report);
  return report;
}

// The expected texts contain grouped digits, so the default locale is pinned to US English
// whatever the machine uses.
class RepairNotice : public ::testing::Test {
 protected:
  RepairNotice() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  ~RepairNotice() override { QLocale::setDefault(saved_); }

 private:
  // Initialised before the constructor's body changes the default, so it holds the locale in force
  // before the test. The destructor restores that one, even after a test has set another itself.
  QLocale saved_;
};

// One change each to a small saved project, as damage or a hand's edit leaves it: what opens,
// what the report counts, and what the alert says about it.
TEST_F(RepairNotice, EachChangeToASavedProjectOpensAsItCanAndIsNamed) {
  const std::string saved = savedProject();
  // The case that writes a zero byte three characters further on hits this clip's id: only this
  // clip is lost and the first keeps its 30 frames. A zero byte in place of the comma between the
  // clips costs both.
  const std::size_t secondClipAt = saved.find(secondClip);
  const std::size_t commaBetweenClips = commaAfterFirstClip(saved);
  const std::string listOpens = "\"clips\" : [";
  const QString keeps = QStringLiteral(" Saving keeps the repair.");
  // Zero bytes are written as `"\0"s` because a plain `"\0"` would convert to an empty
  // string_view, and the edit would delete the character instead of replacing it.
  const struct {
    const char* name;
    std::string text;
    std::optional<std::size_t> clips;  // none: not a project
    // Compared only when at least one clip is expected; the 0 in the other cases is a filler.
    std::int64_t firstLength;
    // Compared as a whole, so a repair counted under the wrong field fails the case too.
    DecodeReport report;
    QString detail;
  } cases[] = {
      {"unchanged", saved, 2, 30, {}, {}},
      {"a zero byte for the comma between the clips", edited(saved, commaBetweenClips, 1, "\0"s), 0,
       0, reportWith([](auto& r) { r.clips.damagedParts = 1; }),
       "1 damaged part of the clip list was left out." + keeps},
      {"a zero byte in a clip", edited(saved, secondClipAt + 3, 1, "\0"s), 1, 30,
       reportWith([](auto& r) { r.clips.damagedParts = 1; }),
       "1 damaged part of the clip list was left out." + keeps},
      {"a byte order mark in the clip list",
       edited(saved, saved.find(listOpens) + listOpens.size(), 0, "\xEF\xBB\xBF"),
       std::nullopt,
       0,
       {},
       {}},
      {"the photos emptied", withJson([](Json& j) { j["assets"] = Json::array(); }), 0, 0,
       reportWith([](auto& r) { r.droppedOrphanClips = 2; }),
       "2 clips whose photo is missing were left out." + keeps},
      {"one photo removed", withJson([](Json& j) { j["assets"].erase(1); }), 1, 30,
       reportWith([](auto& r) { r.droppedOrphanClips = 1; }),
       "1 clip whose photo is missing was left out." + keeps},
      {"no photo named by the clips", withJson([](Json& j) {
         // A null id makes the clip an unreadable entry. An orphan is a clip whose id reads well
         // but matches no photo, as in the two cases before this one.
         for (Json& clip : j["clips"]) clip["assetID"] = nullptr;
       }),
       0, 0, reportWith([](auto& r) { r.clips.unreadableEntries = 2; }),
       "2 clips that couldn't be read were left out." + keeps},
      {"the clips a text", withJson([](Json& j) { j["clips"] = "abc"; }), 0, 0,
       reportWith([](auto& r) { r.clips.unreadable = true; }),
       "The list of clips couldn't be read and was left out." + keeps},
      {"a length below 1", withFirstLength("-5"), 2, 1,
       reportWith([](auto& r) { r.unreadableClipLengths = 1; }),
       "1 clip length that couldn't be read was set to 1 frame." + keeps},
      {"a length of 0", withFirstLength("0"), 2, 1,
       reportWith([](auto& r) { r.unreadableClipLengths = 1; }),
       "1 clip length that couldn't be read was set to 1 frame." + keeps},
      {"a length that is text", withFirstLength("\"x\""), 2, 1,
       reportWith([](auto& r) { r.unreadableClipLengths = 1; }),
       "1 clip length that couldn't be read was set to 1 frame." + keeps},
      {"a length of 2^63 - 1", withFirstLength("9223372036854775807"), 2,
       ProjectCodec::longestClipFrames, reportWith([](auto& r) { r.shortenedClipLengths = 1; }),
       "1 clip length longer than a clip can be was shortened to 10,368,000 frames." + keeps},
      {"more braces and text after the project", saved + "}}}garbage", 2, 30,
       reportWith([](auto& r) { r.ignoredTrailingText = true; }),
       "What followed the end of the project in the file was ignored." + keeps},
      {"zero bytes after the project", saved + std::string(4096, '\0'), 2, 30,
       reportWith([](auto& r) { r.ignoredTrailingText = true; }),
       "What followed the end of the project in the file was ignored." + keeps},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = ProjectCodec::decode(c.text);
    // Fatal, because the lines below dereference both optionals. It also ends the whole test, so
    // the cases after a failing one don't run.
    ASSERT_EQ(decoded.has_value(), c.clips.has_value());
    if (!decoded) continue;
    ASSERT_EQ(decoded->project.clips.size(), *c.clips);
    // With no clips expected, `clips[0]` would read past the end of an empty list.
    if (*c.clips > 0) {
      EXPECT_EQ(decoded->project.clips[0].durationFrames, c.firstLength);
    }
    EXPECT_EQ(decoded->report, c.report);
    // Ties the codec's verdict to the wording: an empty `detail` means that the codec must report
    // no repair.
    EXPECT_EQ(ProjectCodec::repairedAsRead(decoded->report), !c.detail.isEmpty());
    EXPECT_EQ(repairNoticeDetail(decoded->report), c.detail);
  }
}

// Several repairs are each named, and their counts are grouped as the user's locale groups
// digits.
TEST_F(RepairNotice, NamesEveryRepairWithItsCountInTheUsersDigits) {
  // Set in a different order from the expected text, which shows that the sentences follow the
  // function's order and not the report's. The single granted file takes the singular wording.
  const DecodeReport report = reportWith([](DecodeReport& r) {
    r.droppedOrphanClips = 1'200;
    r.replacedInvalidText = 3;
    r.assets.unreadableEntries = 2;
    r.grants.unreadableEntries = 1;
    r.shortenedClipLengths = 4'500;
  });
  // Replaces the fixture's US English before the call, since the locale is read while the
  // sentences are built. The words stay English; only the grouping changes, in the counts (1.200)
  // and in the longest clip length (10.368.000) alike.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(repairNoticeDetail(report),
            QStringLiteral("2 photos that couldn't be read were left out. 1.200 clips whose photo "
                           "is missing were left out. 4.500 clip lengths longer than a clip can "
                           "be were shortened to 10.368.000 frames. 1 file or folder the project "
                           "may read couldn't be read and was left out. 3 characters that "
                           "weren't valid text were replaced with \u201C\uFFFD\u201D. Saving "
                           "keeps the repair."));
}

}  // namespace repair_notice_test
}  // namespace quorvale::app
