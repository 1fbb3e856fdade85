// Saving through the document: the project the window shows reaches the file, and a document
// made again from that file saves the same project once more.

#include <fmt/format.h>

#include "core/media/access_grants.hpp"
#include "core/model/project_codec.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "devmodes/selfcheck/harness/app_documents.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

// Reading and decoding fail with the same kind of error, each message opening with the file's
// name, so the two saved files can be told apart in the report.
std::expected<ProjectCodec::Decoded, RunError> readProject(const std::filesystem::path& file) {
  const auto bytes = readWholeFile(file);
  if (!bytes)
    return std::unexpected(
        RunError::failed(fmt::format("{}: {}", file.filename().string(), bytes.error().message())));
  auto decoded = ProjectCodec::decode(*bytes);
  if (!decoded)
    return std::unexpected(RunError::failed(file.filename().string() + ": " +
                                            ProjectCodec::description(decoded.error())));
  return std::move(*decoded);
}

// The limit holds for each of the two saves separately.
constexpr double saveLimitSeconds = 20;

}  // namespace

// The project is edited, copied, saved, read back from disk, reopened as a document and saved a
// second time. Checking the files through the codec, not through the documents, shows what was
// really written.
Task<Step> saveReopenPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Save and reopen");
  const auto windows = run.controller.windows();
  // front() on an empty list is undefined, so the phase ends here. The failed check already
  // records the reason, hence an early end and not an error.
  if (windows.empty()) {
    checks.check("the document is a project document with a file type", false);
    co_return Course::endRun;
  }
  run.firstDocument = windows.front();
  const std::string type(defaultDocumentType());

  // After these edits the project holds transitions and a changed duration, so the comparisons
  // below cover them as well.
  workspaceOf(run).applyDefaultTransitionToAllCuts();
  // Reference indexes start at zero, so 4 is the fifth clip.
  const auto fifth = referenceIDs(run, {4});
  workspaceOf(run).selectClips(fifth);
  workspaceOf(run).setDuration(30, idSet(fifth));
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  app::MainWindow* firstWindow = run.firstDocument.data();
  if (firstWindow == nullptr) co_return std::unexpected(RunError::gone("the document"));
  // A copy taken before the save, so nothing that happens to the live project during the waits can
  // alter what the files are compared with.
  const Project snapshot = workspaceOf(run).project();

  const std::filesystem::path firstFile = run.runFolder / "Smoke Test.quorvale";
  app::QuorvaleDocument& firstDocument = firstWindow->document();
  auto saving = saveDocument(run.waits, firstDocument, firstFile, type);
  auto bounded = finishes(run.waits, saveLimitSeconds, std::move(saving));
  const bool saved = co_await std::move(bounded);
  // A lost window is reported as an error before the result of the save is looked at, so it does
  // not pass for a save that timed out.
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  if (!saved) {
    checks.check("saving through the document finishes", false, [&run] {
      app::MainWindow* first = run.firstDocument.data();
      return saveTimeoutReport(first != nullptr ? &first->document() : nullptr,
                               run.workspace.data());
    });
    co_return Course::endRun;
  }

  // The file as saved decides the type the document is reopened as.
  run.firstDocumentType = checkSavedDocumentType(checks, firstFile);
  const auto first = readProject(firstFile);
  if (!first) co_return std::unexpected(first.error());
  // The expected project is the snapshot with its access grants pruned to the paths it needs. The
  // other fields must come back from the file unchanged.
  Project expected = snapshot;
  {
    const std::vector<std::string> needed = AccessGrants::neededPaths(snapshot);
    const std::vector<AccessGrant> grants = snapshot.grants.toVector();
    expected.grants = CowList<AccessGrant>(AccessGrants::prune(grants, needed));
  }
  checks.check("saving through the document writes the project",
               first->project == expected && !first->report.isFromNewerVersion);

  // The new document is made from the first file, so the second save starts from what was written
  // and not from the project in the window.
  auto reopened = makeDocument(firstFile, run.firstDocumentType);
  if (!reopened) co_return std::unexpected(reopened.error());
  const std::filesystem::path secondFile = run.runFolder / "Smoke Test 2.quorvale";
  auto savingAgain = saveDocument(run.waits, **reopened, secondFile, type);
  // A save whose completion never comes must not hold the run: the same limit as the first.
  auto boundedAgain = finishes(run.waits, saveLimitSeconds, std::move(savingAgain));
  const bool savedAgain = co_await std::move(boundedAgain);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  if (!savedAgain) {
    // The pointer is borrowed: `reopened` keeps the document alive until the phase returns.
    const app::QuorvaleDocument* document = reopened->get();
    checks.check("saving the reopened document finishes", false,
                 [&run, document] { return saveTimeoutReport(document, run.workspace.data()); });
    co_return Course::endRun;
  }
  const auto second = readProject(secondFile);
  if (!second) co_return std::unexpected(second.error());
  checks.check("reopening through the document type and saving again gives the same project",
               second->project == snapshot);
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
