#pragma once

// How a movie or GIF export ends: the finished file, or why there is none. A cancelled export
// is its own outcome, never an `ExportError`, so the application can tell the user's stop from
// a failure.

#include <exception>
#include <expected>
#include <variant>

#include "core/export/export_error.hpp"
#include "core/export/export_progress.hpp"
#include "core/platform/av/audio_error.hpp"

namespace quorvale {

// The export was stopped through its stop token; nothing was left behind.
struct ExportCancelled {
  bool operator==(const ExportCancelled&) const = default;
};

// An export failure, the soundtrack file's own loading error (passed on as the decoder gave
// it), or cancellation.
using ExportFailure = std::variant<ExportError, AudioError, ExportCancelled>;

using ExportOutcome = std::expected<ExportResult, ExportFailure>;

inline bool isCancellation(const ExportFailure& failure) {
  return std::holds_alternative<ExportCancelled>(failure);
}

// Runs a step of an export, taking what it throws as the export's failure: running out of
// memory or of threads must end the export like any other failure, its staging folder
// removed, and not reach a caller that takes failures as values.
template <class Step>
auto failureInsteadOfThrow(Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::exception& e) {
    return std::unexpected(
        ExportFailure(ExportError::writerFailed(thrownDescription(e, "Unknown writer error."))));
  }
}

}  // namespace quorvale
