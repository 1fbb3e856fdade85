/*
 * Finds the application's workspaces through its registry, waits for one to be usable, saves and
 * opens project files, and gathers the state printed when a wait ran out. Saving and opening first
 * ask `mimeTypeForDocumentType` whether the type is one of the application's, and refuse it before
 * the file is touched. Their failures come back as `RunError` values, while `waitForWorkspace`
 * answers with an empty pointer. The two timeout reports read the windows and workspaces as they
 * stand and leave the wording to the `details` functions.
 */
#include "devmodes/selfcheck/harness/app_documents.hpp"

#include <fmt/format.h>

#include <QApplication>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QMimeType>

#include "app/document/document_saving.hpp"
#include "app/settings/test_environment.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/model/project_codec.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/window_lines.hpp"

namespace quorvale::selfcheck {

namespace {

constexpr Milliseconds pollInterval{50};

// Passes over a workspace that is registered but has no undo stack yet; null when none has one.
app::Workspace* firstWithUndo() {
  for (app::Workspace* workspace : liveWorkspaces())
    if (workspace->undoStack() != nullptr) return workspace;
  return nullptr;
}

// The windows a person would count: menus are top-level popups in Qt, not windows.
std::vector<QWidget*> reportedWindows() {
  std::vector<QWidget*> windows;
  for (QWidget* window : applicationWindows())
    if (window->windowType() != Qt::Popup) windows.push_back(window);
  return windows;
}

}  // namespace

std::string exportPhaseName(const app::ExportSession::Phase& phase) {
  // Indexed by the variant's position, so the names must keep the order of the phase's
  // alternatives: index 3 prints "finished". A new alternative needs its name here, or the index
  // runs past the array.
  static constexpr std::string_view names[] = {"idle", "exporting", "cancelling", "finished",
                                               "failed"};
  return std::string(names[phase.index()]);
}

// The registry hands out plain objects; the cast drops those that are not an `app::Workspace`.
std::vector<app::Workspace*> liveWorkspaces() {
  std::vector<app::Workspace*> live;
  for (QObject* object : app::WorkspaceRegistry::shared().allWorkspaces())
    if (auto* workspace = qobject_cast<app::Workspace*>(object)) live.push_back(workspace);
  return live;
}

Task<QPointer<app::Workspace>> waitForWorkspace(const Waits& waits, Milliseconds limit) {
  // A QPointer, so a workspace destroyed after it was found reads as null instead of dangling.
  QPointer<app::Workspace> found;
  auto condition = [&found] {
    found = firstWithUndo();
    return !found.isNull();
  };
  // A wait interrupted by the run's end finds nothing, like one that ran out.
  const auto seen = co_await pollUntil(waits, std::move(condition), pollInterval, limit);
  if (!seen || !*seen) co_return QPointer<app::Workspace>();
  co_return found;
}

std::string_view defaultDocumentType() {
  return ProjectCodec::typeIdentifier;
}

// The empty answer is what `saveDocument` and `makeDocument` take as a refusal.
std::string mimeTypeForDocumentType(std::string_view type) {
  if (type == ProjectCodec::typeIdentifier) return "application/x-quorvale-project";
  return {};
}

bool systemKnowsType(std::string_view mimeType, std::string_view suffix) {
  if (mimeType.empty()) return false;
  // An unknown name gives an invalid type. Qt returns the preferred suffix without its dot, so
  // `suffix` has to come without one too, as in "txt".
  const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromUtf8(mimeType));
  return type.isValid() && type.preferredSuffix() == QString::fromUtf8(suffix);
}

std::string documentTypeOfFile(const std::filesystem::path& file) {
  // `extension()` keeps the dot, so one is put before the codec's suffix; the comparison is
  // case-sensitive. Testing the name first means that other files are never read as projects.
  const bool projectSuffix = file.extension() == "." + std::string(ProjectCodec::fileExtension);
  if (projectSuffix && ProjectCodec::read(file)) return std::string(ProjectCodec::typeIdentifier);
  return QMimeDatabase()
      .mimeTypeForFile(QString::fromStdString(file.string()))
      .name()
      .toStdString();
}

std::string checkSavedDocumentType(SmokeChecks& checks, const std::filesystem::path& file) {
  std::string type = documentTypeOfFile(file);
  checks.checkText(fmt::format("document file type is {}", ProjectCodec::typeIdentifier),
                   type == ProjectCodec::typeIdentifier, type);
  return type;
}

Task<std::expected<void, RunError>> saveDocument(const Waits& waits,
                                                 app::QuorvaleDocument& document,
                                                 std::filesystem::path file, std::string type) {
  if (mimeTypeForDocumentType(type).empty())
    co_return std::unexpected(
        RunError::failed("the application saves no documents of type " + type));
  // Tracks the document without owning it: one deleted before `start` runs fails as gone instead
  // of being written through a dangling pointer.
  QPointer<app::QuorvaleDocument> alive(&document);
  auto start = [alive, file = std::move(file)](Completion<bool> done) {
    if (alive.isNull()) {
      done(std::unexpected(RunError::gone("the document")));
      return;
    }
    // The writer's completion carries its own copy of `done`, and each of its two outcomes
    // completes the wait exactly once.
    app::writeAutosaveCopy(*alive, file, [done](std::expected<void, app::SaveError> outcome) {
      if (outcome) {
        done(true);
      } else {
        done(std::unexpected(RunError::failed(outcome.error().reason)));
      }
    });
  };
  // The save has no limit of its own worth the name: a caller that needs one awaits it inside
  // `finishes`.
  constexpr Milliseconds aDay{24 * 60 * 60 * 1000};
  // The limit comes to 86,400,000 ms, which still fits a 32-bit int. A failed write and a failed
  // wait both arrive as the error of `saved`.
  const auto saved = co_await callback<bool>(waits, aDay, std::move(start));
  if (!saved) co_return std::unexpected(saved.error());
  co_return std::expected<void, RunError>();
}

// `type` is compared by name alone; whether the file really holds a project is settled by `open`,
// whose reason is passed on.
std::expected<std::unique_ptr<app::QuorvaleDocument>, RunError> makeDocument(
    const std::filesystem::path& file, std::string_view type) {
  if (mimeTypeForDocumentType(type).empty())
    return std::unexpected(
        RunError::failed("the application opens no documents of type " + std::string(type)));
  auto opened = app::QuorvaleDocument::open(file);
  if (!opened) return std::unexpected(RunError::failed(opened.error().reason));
  // Outside a window a document is bound to no file, so a save of it refreshes no paths.
  (*opened)->setFileURL(std::nullopt);
  // Moves the document out of the result, which makes the caller its sole owner.
  return std::move(*opened);
}

std::expected<void, RunError> closeAllDocuments(app::DocumentController& controller) {
  if (app::TestEnvironment::current() == nullptr)
    return std::unexpected(RunError::failed("changes are kept outside a test environment"));
  for (app::MainWindow* window : controller.windows()) {
    // Has to come before `close`, which would otherwise meet unsaved changes and ask about them.
    window->undoStack().setClean();
    window->close();
  }
  return {};
}

std::string launchTimeoutReport(app::DocumentController& controller) {
  std::vector<std::string> lines;
  for (QWidget* window : reportedWindows()) lines.push_back(windowVisibilityLine(*window));
  const std::vector<app::Workspace*> workspaces = liveWorkspaces();
  // Looks at the first workspace alone, whereas `waitForWorkspace` takes the first one that has a
  // stack. An empty registry gives false.
  const bool firstHasUndo = !workspaces.empty() && workspaces.front()->undoStack() != nullptr;
  return details::workspaceTimeoutReport(
      lines, static_cast<std::int64_t>(controller.windows().size()),
      static_cast<std::int64_t>(workspaces.size()), firstHasUndo);
}

// Either pointer may be null: a missing workspace is reported as unedited, not coalescing and
// idle, a missing document as having no transaction.
std::string saveTimeoutReport(const app::QuorvaleDocument* document, app::Workspace* workspace) {
  std::vector<std::string> lines;
  for (QWidget* window : reportedWindows()) {
    const app::SheetHost* host = app::SheetHost::of(window);
    QWidget* sheet = host != nullptr ? host->current() : nullptr;
    // A hidden sheet is reported as none, since the host may still hold one that has closed but is
    // not yet deleted.
    if (sheet != nullptr && !sheet->isVisible()) sheet = nullptr;
    lines.push_back(windowSheetLine(*window, sheet));
  }
  bool edited = false;
  if (workspace != nullptr && workspace->undoStack() != nullptr)
    edited = !workspace->undoStack()->isClean();
  const bool transaction = document != nullptr && document->transaction().has_value();
  // The workspace tells whether an edit is being coalesced, not under which key.
  std::optional<std::string> coalescing;
  // A fixed word stands in for the key, enough to tell a pending edit from none.
  if (workspace != nullptr && workspace->isCoalescing()) coalescing = "pending";
  const std::string exportPhase = workspace != nullptr
                                      ? exportPhaseName(workspace->exportSession().phase())
                                      : std::string("idle");
  return details::completionTimeoutReport(modalWindowText(QApplication::activeModalWidget()), lines,
                                          edited, transaction, coalescing, exportPhase);
}

bool openPanelVisible() {
  // A file dialog that exists but is hidden does not count.
  for (QWidget* window : applicationWindows())
    if (qobject_cast<QFileDialog*>(window) != nullptr && window->isVisible()) return true;
  return false;
}

}  // namespace quorvale::selfcheck
