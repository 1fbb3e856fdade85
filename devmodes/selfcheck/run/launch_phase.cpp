// The launch: one untitled, empty window with its workspace, no open panel, the project type
// known to the system, one undo stack shared by window, workspace and document, a laid-out
// timeline; then the second launch's checks, or the welcome flow's and on to the import.

#include <fmt/format.h>

#include "app/workspace/workspace_registry.hpp"
#include "core/model/project_codec.hpp"
#include "devmodes/selfcheck/harness/app_documents.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/onboarding/welcome_flow_checks.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

Task<Step> launchPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Launch");
  constexpr std::string_view opensCheck = "an untitled document window opens at launch";

  auto waiting = waitForWorkspace(run.waits, Milliseconds{20'000});
  QPointer<app::Workspace> workspace = co_await std::move(waiting);
  QWidget* window = workspace ? app::WorkspaceRegistry::shared().window(workspace.data()) : nullptr;
  if (workspace.isNull() || window == nullptr) {
    checks.check(opensCheck, false, [&run] { return launchTimeoutReport(run.controller); });
    co_return Course::endRun;
  }
  run.workspace = workspace;
  run.window = window;
  app::Workspace& current = workspaceOf(run);

  checks.check(opensCheck,
               !current.document().fileURL().has_value() && current.project().clips.empty());
  checks.check("no Open panel at launch", !openPanelVisible());

  auto second = pause(run, Milliseconds{1000});
  if (auto paused = co_await std::move(second); !paused) co_return std::unexpected(paused.error());

  const auto documents = static_cast<std::int64_t>(run.controller.windows().size());
  checks.check("exactly one document at launch", documents == 1 && liveWorkspaces().size() == 1,
               [documents] { return details::counted(documents, " documents"); });

  const std::string_view type = defaultDocumentType();
  const std::string mimeType = mimeTypeForDocumentType(type);
  checks.check(fmt::format("document type {} is registered", type),
               type == ProjectCodec::typeIdentifier && systemKnowsType(mimeType, "quorvale"),
               [type] { return details::labelled("defaultType ", std::optional(type), "nil"); });

  if (current.undoStack() == nullptr) {
    checks.check("the window's undo manager reaches the document", false);
    co_return Course::endRun;
  }
  checks.check("the window's undo manager reaches the document",
               current.undoStack() == current.document().undoStack());
  run.undo = current.undoStack();

  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  const double viewport = current.editor().timelineViewportWidth();
  checks.check("timeline is laid out in the window", viewport > 200,
               [viewport] { return details::labelled("viewport ", viewport); });

  if (RunEnvironment::current().relaunch) {
    auto secondLaunch = checkSecondLaunch(run);
    if (auto checked = co_await std::move(secondLaunch); !checked)
      co_return std::unexpected(checked.error());
    if (auto closed = closeAllDocuments(run.controller); !closed)
      co_return std::unexpected(closed.error());
    co_await settle(run.waits);
    co_return Course::endRun;
  }
  auto welcome = checkWelcomeFlow(run);
  if (auto checked = co_await std::move(welcome); !checked)
    co_return std::unexpected(checked.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
