/*
 * Defines the ids of the keyboard commands, the name each is stored under, and their number. The
 * numeric values serve as indexes into the catalog's table, while the names are what outlives a
 * run, so a renamed string no longer matches text stored before. The enumeration and the name
 * table must list the same commands in the same order.
 */
#pragma once

// Every keyboard command of the program, in catalog order. Stored and read by its case name
// (exactly; other text names no command).

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"

namespace quorvale {

// Values run from 0 without gaps, newProject being 0 and previousPanel 44, and none may be set by
// hand, because the catalog uses them as array slots. Inserting a command in the middle renumbers
// those after it, and makeAll needs its entry at the same place.
enum class ShortcutID : std::uint8_t {
  newProject,
  openProject,
  saveProject,
  importMedia,
  exportMovie,
  exportFrame,
  undo,
  redo,
  // The underscore is needed because delete is a keyword.
  delete_,  // stored as "delete"
  duplicate,
  selectAll,
  deselectAll,
  applyTransition,
  rotateLeft,
  rotateRight,
  togglePlay,
  playReverse,
  stop,
  playForward,
  stepBack,
  stepForward,
  stepBack10,
  stepForward10,
  previousCut,
  nextCut,
  goToStart,
  goToEnd,
  zoomIn,
  zoomOut,
  zoomToFit,
  clipInspector,
  sequenceInspector,
  audioInspector,
  overlaysInspector,
  keyboardShortcuts,
  selectPrevious,
  selectNext,
  extendPrevious,
  extendNext,
  toggleSelected,
  moveEarlier,
  moveLater,
  addToTimeline,
  nextPanel,
  previousPanel,
};

// Supplies the id and name pairs for this enumeration to the shared enum helpers.
template <>
struct EnumCases<ShortcutID> {
  using S = ShortcutID;
  using N = std::string_view;
  // The array's element type and length are deduced from the pairs. Each name is wrapped in N{} to
  // give all pairs one type; a bare literal among them would not compile.
  static constexpr std::array cases{
      std::pair{S::newProject, N{"newProject"}},
      std::pair{S::openProject, N{"openProject"}},
      std::pair{S::saveProject, N{"saveProject"}},
      std::pair{S::importMedia, N{"importMedia"}},
      std::pair{S::exportMovie, N{"exportMovie"}},
      std::pair{S::exportFrame, N{"exportFrame"}},
      std::pair{S::undo, N{"undo"}},
      std::pair{S::redo, N{"redo"}},
      std::pair{S::delete_, N{"delete"}},
      std::pair{S::duplicate, N{"duplicate"}},
      std::pair{S::selectAll, N{"selectAll"}},
      std::pair{S::deselectAll, N{"deselectAll"}},
      std::pair{S::applyTransition, N{"applyTransition"}},
      std::pair{S::rotateLeft, N{"rotateLeft"}},
      std::pair{S::rotateRight, N{"rotateRight"}},
      std::pair{S::togglePlay, N{"togglePlay"}},
      std::pair{S::playReverse, N{"playReverse"}},
      std::pair{S::stop, N{"stop"}},
      std::pair{S::playForward, N{"playForward"}},
      std::pair{S::stepBack, N{"stepBack"}},
      std::pair{S::stepForward, N{"stepForward"}},
      std::pair{S::stepBack10, N{"stepBack10"}},
      std::pair{S::stepForward10, N{"stepForward10"}},
      std::pair{S::previousCut, N{"previousCut"}},
      std::pair{S::nextCut, N{"nextCut"}},
      std::pair{S::goToStart, N{"goToStart"}},
      std::pair{S::goToEnd, N{"goToEnd"}},
      std::pair{S::zoomIn, N{"zoomIn"}},
      std::pair{S::zoomOut, N{"zoomOut"}},
      std::pair{S::zoomToFit, N{"zoomToFit"}},
      std::pair{S::clipInspector, N{"clipInspector"}},
      std::pair{S::sequenceInspector, N{"sequenceInspector"}},
      std::pair{S::audioInspector, N{"audioInspector"}},
      std::pair{S::overlaysInspector, N{"overlaysInspector"}},
      std::pair{S::keyboardShortcuts, N{"keyboardShortcuts"}},
      std::pair{S::selectPrevious, N{"selectPrevious"}},
      std::pair{S::selectNext, N{"selectNext"}},
      std::pair{S::extendPrevious, N{"extendPrevious"}},
      std::pair{S::extendNext, N{"extendNext"}},
      std::pair{S::toggleSelected, N{"toggleSelected"}},
      std::pair{S::moveEarlier, N{"moveEarlier"}},
      std::pair{S::moveLater, N{"moveLater"}},
      std::pair{S::addToTimeline, N{"addToTimeline"}},
      std::pair{S::nextPanel, N{"nextPanel"}},
      std::pair{S::previousPanel, N{"previousPanel"}},
  };
};

// Taken from the name table, 45 at present. It sizes the catalog's slot array and sets the clamp
// in shortcut(), so an enumerator without a name pair would leave that array one slot short.
inline constexpr std::size_t shortcutIDCount = EnumCases<ShortcutID>::cases.size();

}  // namespace quorvale
