#pragma once

// The small values the editor state holds.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/lenient_enum.hpp"
#include "core/base/uuid.hpp"

namespace quorvale::app {

enum class WorkspacePanel { bin, monitor, inspector, timeline };

enum class MonitorZoom { fit, actual };

struct ImportProgress {
  std::int64_t completed = 0;
  std::int64_t total = 0;

  bool operator==(const ImportProgress&) const = default;
};

// Every message the workspace shows gets a new id, so showing the same text again is a
// change the status bar sees.
struct StatusMessage {
  enum class Kind { info, warning };

  std::string text;
  Kind kind = Kind::info;
  Uuid id = Uuid::random();
  // Stays until another message takes its place (one naming files to look at), instead of
  // going after a few seconds.
  bool lasting = false;

  bool operator==(const StatusMessage&) const = default;
};

}  // namespace quorvale::app

// Exact names only: other text gives no panel.
template <>
struct quorvale::EnumCases<quorvale::app::WorkspacePanel> {
  static constexpr std::array cases{
      std::pair{app::WorkspacePanel::bin, std::string_view{"bin"}},
      std::pair{app::WorkspacePanel::monitor, std::string_view{"monitor"}},
      std::pair{app::WorkspacePanel::inspector, std::string_view{"inspector"}},
      std::pair{app::WorkspacePanel::timeline, std::string_view{"timeline"}}};
};

template <>
struct quorvale::EnumCases<quorvale::app::MonitorZoom> {
  static constexpr std::array cases{
      std::pair{app::MonitorZoom::fit, std::string_view{"fit"}},
      std::pair{app::MonitorZoom::actual, std::string_view{"actual"}}};
};
