#pragma once

// The self-check's hold on the running application's documents and windows: waiting for the
// launch window's workspace, saving a copy of a document, closing every document without its
// question, and the reports a run prints when one of these waits ran out.

#include <QPointer>
#include <QUndoStack>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/quorvale_document.hpp"
#include "app/shell/document_controller.hpp"
#include "app/workspace/workspace.hpp"
#include "devmodes/selfcheck/harness/run_error.hpp"
#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::selfcheck {

// The first registered workspace that holds its undo stack, polled every 50 ms until `limit`
// has passed; none after it. A limit of 0 reads nothing.
Task<QPointer<app::Workspace>> waitForWorkspace(const Waits& waits, Milliseconds limit);

// The live registered workspaces, in registration order.
std::vector<app::Workspace*> liveWorkspaces();

// The document type every document of the application has, and the MIME type the system
// knows it by.
std::string_view defaultDocumentType();
// The MIME type for a document type of the application; empty for a type it doesn't have.
std::string mimeTypeForDocumentType(std::string_view type);
// Whether the system's MIME database knows the type and its preferred suffix is `suffix`.
bool systemKnowsType(std::string_view mimeType, std::string_view suffix);
// The type of a saved file, read from the file itself: the project type for a file with the
// project suffix that reads as a project, and otherwise the MIME type the system gives it.
std::string documentTypeOfFile(const std::filesystem::path& file);
// Checks that the document saved at `file` is of the project type, naming the type found when
// it is not; returns that type.
std::string checkSavedDocumentType(SmokeChecks& checks, const std::filesystem::path& file);

// Writes the document's current project to `file` as a copy: the document keeps its own file,
// name and undo stack. The write runs on a worker; fails with the writer's reason, or for a
// type the application doesn't save.
Task<std::expected<void, RunError>> saveDocument(const Waits& waits,
                                                 app::QuorvaleDocument& document,
                                                 std::filesystem::path file, std::string type);

// A document read from a project file of the given type, shown in no window and bound to no
// file; fails for another type or a file that can't be read.
std::expected<std::unique_ptr<app::QuorvaleDocument>, RunError> makeDocument(
    const std::filesystem::path& file, std::string_view type);

// Marks every window's changes as kept and closes it, so no question is asked. Only a run
// with a test environment installed may throw changes away like this: without one it
// closes nothing and says so.
std::expected<void, RunError> closeAllDocuments(app::DocumentController& controller);

// The report when no launch workspace came in time: the windows, the documents, the
// registry and whether its first workspace holds an undo stack.
std::string launchTimeoutReport(app::DocumentController& controller);
// The report when a save did not complete in time.
std::string saveTimeoutReport(const app::QuorvaleDocument* document, app::Workspace* workspace);

// An export phase printed on its own: "idle", "exporting", "cancelling", "finished", "failed".
std::string exportPhaseName(const app::ExportSession::Phase& phase);

// Whether a file dialog of the application shows.
bool openPanelVisible();

}  // namespace quorvale::selfcheck
