#pragma once

// The four tabs of the inspector, and the rule that decides which one a window shows when the
// selection changes.

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"

namespace quorvale {

// In the order of the tab bar and the View menu.
enum class InspectorTab { clip, sequence, audio, overlays };

// Exact names only: reading other text gives no tab.
template <>
struct EnumCases<InspectorTab> {
  static constexpr std::array cases{
      std::pair{InspectorTab::clip, std::string_view{"clip"}},
      std::pair{InspectorTab::sequence, std::string_view{"sequence"}},
      std::pair{InspectorTab::audio, std::string_view{"audio"}},
      std::pair{InspectorTab::overlays, std::string_view{"overlays"}}};
};

constexpr std::string_view title(InspectorTab tab) {
  switch (tab) {
    case InspectorTab::clip:
      return "Clip";
    case InspectorTab::sequence:
      return "Sequence";
    case InspectorTab::audio:
      return "Audio";
    case InspectorTab::overlays:
      return "Overlays";
  }
  return {};
}

// The tab a window shows, and whether the user pinned it there. A pinned tab stays through
// selection changes; the clip tab is never pinned, since selecting clips shows it anyway.
class InspectorTabPolicy {
 public:
  // A new window shows the sequence tab, not pinned.
  constexpr InspectorTabPolicy() = default;
  constexpr InspectorTabPolicy(InspectorTab tab, bool pin) { choose(tab, pin); }

  constexpr InspectorTab tab() const { return tab_; }
  constexpr bool isPinned() const { return isPinned_; }

  // The user picked a tab; `pin` keeps it through later selection changes (never for clip).
  constexpr void choose(InspectorTab tab, bool pin) {
    tab_ = tab;
    isPinned_ = pin && tab != InspectorTab::clip;
  }

  // Called whenever the timeline selection or the selected transition changes. Clearing the
  // selection releases the pin and keeps the tab; a new selection shows the clip tab unless
  // the current tab is pinned.
  constexpr void selectionChanged(bool hasSelection) {
    if (!hasSelection) {
      isPinned_ = false;
    } else if (!isPinned_) {
      tab_ = InspectorTab::clip;
    }
  }

  constexpr bool operator==(const InspectorTabPolicy&) const = default;

 private:
  InspectorTab tab_ = InspectorTab::sequence;
  bool isPinned_ = false;
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::InspectorTabPolicy> {
  std::size_t operator()(const quorvale::InspectorTabPolicy& p) const noexcept {
    return std::hash<int>{}(static_cast<int>(p.tab()) * 2 + (p.isPinned() ? 1 : 0));
  }
};
