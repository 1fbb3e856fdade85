/*
 * Compares the catalog with a second, hand-written copy of it and then checks the rules that other
 * code relies on: chords are unique, modifiers match exactly, names read back to their ids, and
 * the help shows each command once. The first test walks the expected list and the catalog in
 * step; the others start from the catalog itself or from small tables of cases. A deliberate
 * change to a command has to be made in both the catalog and the expected list.
 */
#include "core/editor/shortcut_catalog.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <unordered_set>

#include "core/editor/tour_step.hpp"

namespace quorvale {
namespace {

using M = KeyModifiers;
using enum ShortcutID;
using Registration = Shortcut::Registration;

// One row of the expected catalog. `display` is the text the chord's description() must give, and
// `alternates` defaults to empty so that rows without further chords can leave it out.
struct Expected {
  ShortcutID id;
  KeyChord chord;
  std::string_view display;
  Registration registration;
  std::vector<KeyChord> alternates = {};
};

// The whole catalog, in its order, written out independently of its construction.
const std::vector<Expected>& expectedCatalog() {
  // Chords are spelled here with explicit modifiers instead of KeyChord::command, so the
  // comparison also covers what that helper builds. In the display texts command reads as Ctrl and
  // option as Alt.
  const M cmd = M::command;
  const M shiftCmd = M::shift | M::command;
  const M optCmd = M::option | M::command;
  const Registration menu = Registration::menu;
  const Registration system = Registration::system;
  // Static, because the function returns a reference to it.
  static const std::vector<Expected> list{
      {newProject, KeyChord(U'n', cmd), "Ctrl+N", system},
      {openProject, KeyChord(U'o', cmd), "Ctrl+O", system},
      {saveProject, KeyChord(U's', cmd), "Ctrl+S", system},
      {importMedia, KeyChord(U'i', cmd), "Ctrl+I", menu},
      {exportMovie, KeyChord(U'e', cmd), "Ctrl+E", menu},
      {exportFrame, KeyChord(U'e', shiftCmd), "Ctrl+Shift+E", menu},
      {undo, KeyChord(U'z', cmd), "Ctrl+Z", system},
      {redo, KeyChord(U'z', shiftCmd), "Ctrl+Shift+Z", system},
      {delete_, KeyChord(KeyKind::delete_), "Backspace", menu, {KeyChord(KeyKind::forwardDelete)}},
      {duplicate, KeyChord(U'd', shiftCmd), "Ctrl+Shift+D", menu},
      {selectAll, KeyChord(U'a', cmd), "Ctrl+A", menu},
      {deselectAll, KeyChord(U'a', shiftCmd), "Ctrl+Shift+A", menu},
      {applyTransition, KeyChord(U'd', cmd), "Ctrl+D", menu},
      {rotateLeft, KeyChord(U'[', optCmd), "Ctrl+Alt+[", menu},
      {rotateRight, KeyChord(U']', optCmd), "Ctrl+Alt+]", menu},
      {togglePlay, KeyChord(KeyKind::space), "Space", menu},
      {playReverse, KeyChord(U'j'), "J", menu},
      {stop, KeyChord(U'k'), "K", menu},
      {playForward, KeyChord(U'l'), "L", menu},
      {stepBack, KeyChord(KeyKind::leftArrow), "\u2190", menu},
      {stepForward, KeyChord(KeyKind::rightArrow), "\u2192", menu},
      {stepBack10, KeyChord(KeyKind::leftArrow, M::shift), "Shift+\u2190", menu},
      {stepForward10, KeyChord(KeyKind::rightArrow, M::shift), "Shift+\u2192", menu},
      {previousCut, KeyChord(KeyKind::upArrow), "\u2191", menu},
      {nextCut, KeyChord(KeyKind::downArrow), "\u2193", menu},
      {goToStart, KeyChord(KeyKind::home), "Home", menu},
      {goToEnd, KeyChord(KeyKind::end), "End", menu},
      {zoomIn, KeyChord(U'=', cmd), "Ctrl+=", menu},
      {zoomOut, KeyChord(U'-', cmd), "Ctrl+\u2212", menu},
      {zoomToFit, KeyChord(U'\\'), "\\", menu},
      {clipInspector, KeyChord(U'1', cmd), "Ctrl+1", menu},
      {sequenceInspector, KeyChord(U'2', cmd), "Ctrl+2", menu},
      {audioInspector, KeyChord(U'3', cmd), "Ctrl+3", menu},
      {overlaysInspector, KeyChord(U'4', cmd), "Ctrl+4", menu},
      {keyboardShortcuts, KeyChord(U'/', cmd), "Ctrl+/", menu},
      {selectPrevious, KeyChord(KeyKind::leftArrow, cmd), "Ctrl+\u2190", menu},
      {selectNext, KeyChord(KeyKind::rightArrow, cmd), "Ctrl+\u2192", menu},
      {extendPrevious, KeyChord(KeyKind::leftArrow, shiftCmd), "Ctrl+Shift+\u2190", menu},
      {extendNext, KeyChord(KeyKind::rightArrow, shiftCmd), "Ctrl+Shift+\u2192", menu},
      {toggleSelected, KeyChord(KeyKind::space, cmd), "Ctrl+Space", menu},
      {moveEarlier, KeyChord(KeyKind::leftArrow, M::option), "Alt+\u2190", menu},
      {moveLater, KeyChord(KeyKind::rightArrow, M::option), "Alt+\u2192", menu},
      {addToTimeline, KeyChord(KeyKind::returnKey), "Return", menu},
      {nextPanel, KeyChord(KeyKind::f6), "F6", menu},
      {previousPanel, KeyChord(KeyKind::f6, M::shift), "Shift+F6", menu},
  };
  return list;
}

TEST(ShortcutCatalog, EveryEntryWithItsChordsDisplayAndRegistration) {
  const auto& expected = expectedCatalog();
  const auto all = ShortcutCatalog::all();
  // Both sizes are asserted before the loop, because it uses one index for the expected list, the
  // catalog and the enumeration; a shorter one would be read past its end.
  ASSERT_EQ(all.size(), expected.size());
  ASSERT_EQ(all.size(), allCases<ShortcutID>().size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    // Names the command in each failure message, since the same expectations run for every entry.
    SCOPED_TRACE(std::string(rawValue(e.id)));
    EXPECT_EQ(all[i].id, e.id);
    EXPECT_EQ(all[i].id, allCases<ShortcutID>()[i]);  // catalog order is the enumeration's
    EXPECT_EQ(all[i].chord, e.chord);
    EXPECT_EQ(all[i].chord.description(), e.display);
    EXPECT_EQ(all[i].alternates, e.alternates);
    EXPECT_EQ(all[i].registration, e.registration);
    // Compares addresses, not values: shortcut() has to return the very element that all() shows,
    // not an equal copy.
    EXPECT_EQ(&ShortcutCatalog::shortcut(e.id), &all[i]);
    // Looks up the primary chord and the alternates. Had two commands shared a chord, the later
    // would own it, and the earlier would fail here by getting the wrong id back.
    for (const KeyChord& chord : all[i].allChords()) {
      const Shortcut* found = ShortcutCatalog::match(chord);
      // An assertion and not an expectation, so that the test stops before the next line
      // dereferences null.
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->id, e.id);
    }
  }
}

// Checks uniqueness twice, by chord value and by displayed text, because two different chords
// could still read the same in a menu. The insert reports false in `second` when the element was
// already there.
TEST(ShortcutCatalog, NoChordIsShared) {
  std::unordered_set<KeyChord> seen;
  std::set<std::string> displays;
  for (const Shortcut& s : ShortcutCatalog::all()) {
    for (const KeyChord& chord : s.allChords()) {
      EXPECT_TRUE(seen.insert(chord).second) << chord.description() << " is taken twice";
      EXPECT_TRUE(displays.insert(chord.description()).second)
          << chord.description() << " reads twice";
    }
  }
}

TEST(ShortcutCatalog, MatchesKeyPresses) {
  // Pairs a key press with the command it must find, where nullopt stands for no command. The
  // cases show that modifiers count exactly: J alone plays in reverse, while J with shift finds
  // nothing. They also show that the letter's case does not count: a capital E with command gives
  // exportMovie, and it takes the shift modifier to reach exportFrame.
  const struct {
    KeyChord chord;
    std::optional<ShortcutID> want;
  } cases[] = {
      {KeyChord(KeyKind::forwardDelete), delete_},
      {KeyChord(KeyKind::delete_, M::command), std::nullopt},
      {KeyChord(U'Z', M::shift | M::command), redo},
      {KeyChord(U'j'), playReverse},
      {KeyChord(U'j', M::shift), std::nullopt},
      {KeyChord(U'E', M::command), exportMovie},
      {KeyChord(U'E', M::shift | M::command), exportFrame},
      {KeyChord(KeyKind::returnKey), addToTimeline},
      {KeyChord(KeyKind::returnKey, M::command), std::nullopt},
      {KeyChord(KeyKind::f6, M::shift), previousPanel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chord.description());
    const Shortcut* found = ShortcutCatalog::match(c.chord);
    // Turns the pointer into an optional id, so that a hit and a miss go through the same
    // comparison and a null is not dereferenced.
    EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.want);
  }
  // The ids are deliberately out of catalog order, because chords() must keep the order of its
  // argument.
  EXPECT_EQ(ShortcutCatalog::chords(std::vector{togglePlay, exportMovie, stepBack}),
            (std::vector{KeyChord(KeyKind::space), KeyChord(U'e', M::command),
                         KeyChord(KeyKind::leftArrow)}));
}

TEST(ShortcutCatalog, PlainKeysAreThoseWithoutCommandOptionOrControl) {
  // stepBack10 carries shift and still counts as plain.
  for (ShortcutID id : {togglePlay, stepBack10, zoomToFit, delete_, playReverse})
    EXPECT_TRUE(ShortcutCatalog::shortcut(id).isPlainKey()) << rawValue(id);
  // One example each of command alone, command with option, and command with shift; shift does not
  // make the last one plain.
  for (ShortcutID id : {zoomIn, rotateLeft, exportFrame})
    EXPECT_FALSE(ShortcutCatalog::shortcut(id).isPlainKey()) << rawValue(id);
  // Works on a copy, which leaves the catalog as it is. The control case has to be made by hand
  // because no catalog entry uses that modifier.
  Shortcut metaOnly = ShortcutCatalog::shortcut(togglePlay);
  metaOnly.chord = KeyChord(KeyKind::space, M::control);
  EXPECT_FALSE(metaOnly.isPlainKey());
}

TEST(ShortcutCatalog, IdsReadByExactName) {
  // Names are compared with their case, and delete_ is known by its stored name "delete", not by
  // the spelling of the enumerator.
  EXPECT_EQ(caseNamed<ShortcutID>("stepBack10"), stepBack10);
  EXPECT_EQ(caseNamed<ShortcutID>("StepBack10"), std::nullopt);
  EXPECT_EQ(caseNamed<ShortcutID>("delete"), delete_);
  EXPECT_EQ(caseNamed<ShortcutID>("delete_"), std::nullopt);
  // Round trip: the stored name of each id must lead back to that same id, which would also fail
  // if two ids shared a name.
  for (ShortcutID id : allCases<ShortcutID>()) EXPECT_EQ(caseNamed<ShortcutID>(rawValue(id)), id);
  // A value no enumerator names is clamped into the table instead of read past it.
  EXPECT_EQ(ShortcutCatalog::shortcut(static_cast<ShortcutID>(200)).id, previousPanel);
}

// Counts how often each id occurs over all rows. The two checks need each other: a forgotten id
// makes the map smaller than the enumeration, and a repeated one leaves the size right but gives a
// count of 2.
TEST(ShortcutCatalog, HelpGroupsListEveryIdOnce) {
  std::map<ShortcutID, int> seen;
  std::vector<std::string> groupTitles;
  for (const ShortcutGroup& group : ShortcutCatalog::groups()) {
    groupTitles.push_back(group.title);
    for (const ShortcutRow& row : group.rows)
      for (ShortcutID id : row.ids) ++seen[id];
  }
  EXPECT_EQ(groupTitles,
            (std::vector<std::string>{"Playback", "Editing", "Timeline and Inspector", "File"}));
  EXPECT_EQ(seen.size(), allCases<ShortcutID>().size());
  for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << rawValue(id);

  const auto& playback = ShortcutCatalog::groups().front();
  // Asserted first, because the next check indexes into these rows.
  ASSERT_EQ(playback.rows.size(), 6u);
  EXPECT_EQ(playback.rows[1], (ShortcutRow{"Reverse, stop, forward \u2014 press again to go faster",
                                           {playReverse, stop, playForward}}));
  // Indexes count from zero, so this is the sixth row of the second group. These spot checks pin
  // positions, and inserting a row above one of them means updating its index.
  EXPECT_EQ(ShortcutCatalog::groups()[1].rows[5].title, "Rotate 90\u00B0 left or right");
  EXPECT_EQ(ShortcutCatalog::groups()[2].rows[2].ids,
            (std::vector{clipInspector, sequenceInspector, audioInspector, overlaysInspector}));
  EXPECT_EQ(ShortcutCatalog::groups()[3].rows[0].ids,
            (std::vector{newProject, openProject, saveProject}));

  const auto essentials = ShortcutCatalog::essentials();
  const std::vector<ShortcutRow> want{
      {"Play or pause", {togglePlay}},
      {"Shuttle back, stop, forward", {playReverse, stop, playForward}},
      {"Step one frame", {stepBack, stepForward}},
      {"Add a transition", {applyTransition}},
      {"Export", {exportMovie}}};
  // A span has no equality operator, so its rows are copied into a vector for the comparison.
  EXPECT_EQ(std::vector(essentials.begin(), essentials.end()), want);
}

// Menus, key caps and help texts must read right on Linux: none of the Apple key glyphs.
TEST(ShortcutCatalog, TextsCarryNoAppleKeyGlyphs) {
  // The plain arrows such as U+2190 are not listed, since the catalog's own display texts use
  // them.
  const std::string_view glyphs[] = {"\u2318", "\u2325", "\u2303", "\u21E7",
                                     "\u232B", "\u2326", "\u21A9"};
  // Gathers the chord texts, the help titles and the tour texts first, so that one loop can search
  // them all and print the offending text.
  std::vector<std::string> texts;
  for (const Shortcut& s : ShortcutCatalog::all())
    for (const KeyChord& c : s.allChords()) texts.push_back(c.description());
  for (const ShortcutGroup& g : ShortcutCatalog::groups()) {
    texts.push_back(g.title);
    for (const ShortcutRow& r : g.rows) texts.push_back(r.title);
  }
  // Tour texts are included because they can spell out shortcuts, as the media step does.
  for (TourStep step : allTourSteps) texts.emplace_back(text(step));
  for (const std::string& t : texts)
    for (std::string_view glyph : glyphs) EXPECT_EQ(t.find(glyph), std::string::npos) << t;
  // The tour names the import shortcut exactly as the menu shows it.
  EXPECT_NE(
      text(TourStep::media).find(ShortcutCatalog::shortcut(importMedia).chord.description() + "."),
      std::string_view::npos);
}

}  // namespace
}  // namespace quorvale
