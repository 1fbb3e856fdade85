#pragma once

// The workspace's import and relink bookkeeping (private to the workspace's own files): the
// requests waiting their turn, the one in flight and the workers that do the file work.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/editor/editor_state.hpp"
#include "app/editor/editor_values.hpp"
#include "app/work/progress_relay.hpp"
#include "app/work/work_queue.hpp"
#include "app/workspace/import_summary.hpp"

namespace quorvale::app {

struct WorkspaceMediaWork {
  struct ImportRequest {
    std::vector<std::filesystem::path> urls;
    std::optional<std::int64_t> slot;
    std::function<void(const ImportSummary&)> done;
  };

  // Imports run one after the other, in the order they were asked for.
  std::deque<ImportRequest> waitingImports;
  // The import in flight: its completion and its number, so only it ends itself.
  std::optional<std::function<void(const ImportSummary&)>> importInFlight;
  std::uint64_t importNumber = 0;
  std::shared_ptr<ProgressRelay<ImportProgress>> progress;

  // The latest import's message while the status shows it, with the photos it added: those
  // found damaged afterwards are counted into it and it is shown again.
  struct ShownImport {
    ImportSummary summary;
    std::int64_t needingPermission = 0;
    IDSet added;
    Uuid messageID;
  };
  std::optional<ShownImport> shownImport;

  // Relinks likewise: one at a time, the others wait as closures that start them.
  bool relinking = false;
  std::deque<std::function<void()>> waitingRelinks;

  // Each kind of work has its own worker, so a long folder search never holds up an import.
  WorkQueue importWorker{1};
  WorkQueue relinkWorker{1};
  WorkQueue frameWorker{1};
};

}  // namespace quorvale::app
