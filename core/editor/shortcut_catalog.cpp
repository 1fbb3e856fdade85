/*
 * Builds the table of keyboard commands once and answers lookups by id and by chord from it. The
 * lookups go through tables(), whose first call runs makeAll and then indexes the result twice,
 * with pointers back into the one vector. The help rows are separate constant lists that hold ids
 * instead of chords, so a caller gets the keys of a row through chords() or shortcut(). A new
 * command therefore needs an entry in makeAll and a row in groups().
 */
#include "core/editor/shortcut_catalog.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace quorvale::ShortcutCatalog {
namespace {

using enum ShortcutID;
using Registration = Shortcut::Registration;

// Short names for the table below. KeyChord::command adds command to the modifiers it is given, so
// command(U'[', option) means command and option with the bracket.
constexpr KeyModifiers none = KeyModifiers::none;
constexpr KeyModifiers shift = KeyModifiers::shift;
constexpr KeyModifiers option = KeyModifiers::option;

// The alternates come by value and are moved into the entry; most commands leave them empty.
Shortcut menuKey(ShortcutID id, KeyChord chord, std::vector<KeyChord> alternates = {}) {
  return Shortcut{id, chord, std::move(alternates), Registration::menu};
}

// System entries are indexed like the menu ones, so match() finds them too; a caller that must
// tell them apart reads `registration`.
Shortcut systemKey(ShortcutID id, KeyChord chord) {
  return Shortcut{id, chord, {}, Registration::system};
}

// all() hands out this order unchanged, so it has to follow ShortcutID. Each id needs exactly one
// entry: a missing one would leave a null slot in Tables::byID, which shortcut() dereferences.
std::vector<Shortcut> makeAll() {
  return {
      systemKey(newProject, KeyChord::command(U'n')),
      systemKey(openProject, KeyChord::command(U'o')),
      systemKey(saveProject, KeyChord::command(U's')),
      menuKey(importMedia, KeyChord::command(U'i')),
      menuKey(exportMovie, KeyChord::command(U'e')),
      menuKey(exportFrame, KeyChord::command(U'e', shift)),
      systemKey(undo, KeyChord::command(U'z')),
      systemKey(redo, KeyChord::command(U'z', shift)),
      menuKey(delete_, KeyChord(KeyKind::delete_), {KeyChord(KeyKind::forwardDelete)}),
      menuKey(duplicate, KeyChord::command(U'd', shift)),
      menuKey(selectAll, KeyChord::command(U'a')),
      menuKey(deselectAll, KeyChord::command(U'a', shift)),
      menuKey(applyTransition, KeyChord::command(U'd')),
      menuKey(rotateLeft, KeyChord::command(U'[', option)),
      menuKey(rotateRight, KeyChord::command(U']', option)),
      menuKey(togglePlay, KeyChord(KeyKind::space)),
      menuKey(playReverse, KeyChord(U'j')),
      menuKey(stop, KeyChord(U'k')),
      menuKey(playForward, KeyChord(U'l')),
      menuKey(stepBack, KeyChord(KeyKind::leftArrow)),
      menuKey(stepForward, KeyChord(KeyKind::rightArrow)),
      menuKey(stepBack10, KeyChord(KeyKind::leftArrow, shift)),
      menuKey(stepForward10, KeyChord(KeyKind::rightArrow, shift)),
      menuKey(previousCut, KeyChord(KeyKind::upArrow)),
      menuKey(nextCut, KeyChord(KeyKind::downArrow)),
      menuKey(goToStart, KeyChord(KeyKind::home)),
      menuKey(goToEnd, KeyChord(KeyKind::end)),
      menuKey(zoomIn, KeyChord::command(U'=')),
      menuKey(zoomOut, KeyChord::command(U'-')),
      menuKey(zoomToFit, KeyChord(U'\\', none)),
      menuKey(clipInspector, KeyChord::command(U'1')),
      menuKey(sequenceInspector, KeyChord::command(U'2')),
      menuKey(audioInspector, KeyChord::command(U'3')),
      menuKey(overlaysInspector, KeyChord::command(U'4')),
      menuKey(keyboardShortcuts, KeyChord::command(U'/')),
      // Ctrl with the arrows walks the selection, with Shift too extends it, and Ctrl+Space
      // toggles the item the keys stand on, as lists do; the plain arrows are the playhead's.
      // Alt with the arrows moves the selected clips.
      menuKey(selectPrevious, KeyChord(KeyKind::leftArrow, KeyModifiers::command)),
      menuKey(selectNext, KeyChord(KeyKind::rightArrow, KeyModifiers::command)),
      menuKey(extendPrevious,
              KeyChord(KeyKind::leftArrow, KeyModifiers::command | KeyModifiers::shift)),
      menuKey(extendNext,
              KeyChord(KeyKind::rightArrow, KeyModifiers::command | KeyModifiers::shift)),
      menuKey(toggleSelected, KeyChord(KeyKind::space, KeyModifiers::command)),
      menuKey(moveEarlier, KeyChord(KeyKind::leftArrow, option)),
      menuKey(moveLater, KeyChord(KeyKind::rightArrow, option)),
      menuKey(addToTimeline, KeyChord(KeyKind::returnKey)),
      menuKey(nextPanel, KeyChord(KeyKind::f6)),
      menuKey(previousPanel, KeyChord(KeyKind::f6, shift)),
  };
}

// Members are initialized in declaration order, so `all` is filled before the constructor body
// indexes it. Both indexes hold addresses of elements of `all`, so that vector must not grow or be
// replaced afterwards, and a copied Tables would still point into the one it was copied from.
struct Tables {
  std::vector<Shortcut> all = makeAll();
  std::array<const Shortcut*, shortcutIDCount> byID{};
  std::unordered_map<KeyChord, const Shortcut*> byChord;

  Tables() {
    for (const Shortcut& s : all) {
      // The numeric value of the id is the slot: undo is the seventh enumerator, value 6, so
      // byID[6] points at its entry.
      byID[static_cast<std::size_t>(s.id)] = &s;
      // Alternates are keys of their own: delete_ adds two, both leading to the same entry.
      // Assigning instead of inserting is what lets a later entry take over a chord already
      // present.
      for (const KeyChord& c : s.allChords()) byChord.insert_or_assign(c, &s);
    }
  }
};

const Tables& tables() {
  // Built in place and kept until the program exits, so the inner pointers and the references
  // handed out below stay valid. The language makes concurrent first callers wait for the one
  // construction.
  static const Tables t;
  return t;
}

}  // namespace

std::span<const Shortcut> all() {
  return tables().all;
}

const Shortcut& shortcut(ShortcutID id) {
  // With 45 ids the highest slot is 44, so a cast value of 200 is clamped to 44, the entry of
  // previousPanel.
  const std::size_t index = std::min(static_cast<std::size_t>(id), shortcutIDCount - 1);
  return *tables().byID[index];
}

// The result has one chord per id, repeats included, and no alternates; no ids give an empty
// vector.
std::vector<KeyChord> chords(std::span<const ShortcutID> ids) {
  std::vector<KeyChord> out;
  out.reserve(ids.size());
  for (ShortcutID id : ids) out.push_back(shortcut(id).chord);
  return out;
}

const Shortcut* match(const KeyChord& chord) {
  const auto& byChord = tables().byChord;
  const auto found = byChord.find(chord);
  return found == byChord.end() ? nullptr : found->second;
}

std::span<const ShortcutGroup> groups() {
  // Within a row the ids stand in the order its title names them, so the key caps line up with the
  // words.
  static const std::vector<ShortcutGroup> list{
      {"Playback",
       {{"Play or pause", {togglePlay}},
        {"Reverse, stop, forward \u2014 press again to go faster",
         {playReverse, stop, playForward}},
        {"Step one frame", {stepBack, stepForward}},
        {"Step ten frames", {stepBack10, stepForward10}},
        {"Previous or next cut", {previousCut, nextCut}},
        {"Go to start or end", {goToStart, goToEnd}}}},
      {"Editing",
       {{"Undo or redo", {undo, redo}},
        {"Delete and close the gap", {delete_}},
        {"Duplicate clips", {duplicate}},
        {"Select all or none", {selectAll, deselectAll}},
        {"Add the default transition", {applyTransition}},
        {"Rotate 90\u00B0 left or right", {rotateLeft, rotateRight}},
        {"Select the previous or next clip, or photo in the media bin",
         {selectPrevious, selectNext}},
        {"Extend the selection to the previous or next one", {extendPrevious, extendNext}},
        {"Add or remove the clip or photo the selection keys are on", {toggleSelected}},
        {"Move the selected clip earlier or later", {moveEarlier, moveLater}},
        {"Add the media bin\u2019s selected photos to the timeline", {addToTimeline}}}},
      {"Timeline and Inspector",
       {{"Zoom in or out", {zoomIn, zoomOut}},
        {"Fit the whole timeline", {zoomToFit}},
        {"Inspector tabs", {clipInspector, sequenceInspector, audioInspector, overlaysInspector}},
        {"Next or previous panel", {nextPanel, previousPanel}}}},
      {"File",
       {{"New, open or save a project", {newProject, openProject, saveProject}},
        {"Import images", {importMedia}},
        {"Export a movie or GIF", {exportMovie}},
        {"Export the current frame", {exportFrame}},
        {"Show this list", {keyboardShortcuts}}}},
  };
  return list;
}

std::span<const ShortcutRow> essentials() {
  // Written out separately from groups(), with some shorter titles, so a change of wording there
  // does not reach these rows.
  static const std::vector<ShortcutRow> list{
      {"Play or pause", {togglePlay}},
      {"Shuttle back, stop, forward", {playReverse, stop, playForward}},
      {"Step one frame", {stepBack, stepForward}},
      {"Add a transition", {applyTransition}},
      {"Export", {exportMovie}},
  };
  return list;
}

}  // namespace quorvale::ShortcutCatalog
