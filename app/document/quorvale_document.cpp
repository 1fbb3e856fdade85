/*
 * Holds a project and passes its changes through one place, replaceProject, which refreshes the
 * snapshot used for saving, raises the revision, registers grants where needed and tells the
 * observers. An edit goes through it and then pushes a ProjectStep; undo and redo come back
 * through restore, which pushes none. While a transaction is open its edits push no steps, and
 * closing it pushes one for the whole. The snapshot and its save count are guarded by
 * `saveMutex_`, while the project itself has no lock and belongs to the document's thread.
 */
#include "app/document/quorvale_document.hpp"

#include <QThread>
#include <QUndoCommand>
#include <algorithm>
#include <cstdlib>

#include "core/base/overloaded.hpp"
#include "core/media/access_grants.hpp"
#include "core/media/file_access.hpp"
#include "core/media/media_relinker.hpp"

namespace quorvale::app {

namespace {

std::optional<std::string> watermarkImagePath(const Project& project) {
  if (!project.overlay.watermark) return std::nullopt;
  return project.overlay.watermark->imagePath;
}

std::optional<std::string> soundtrackPath(const Project& project) {
  if (!project.soundtrack) return std::nullopt;
  return project.soundtrack->path;
}

void registerGrants(const Project& project) {
  const auto grants = project.grants.toVector();
  FileAccess::shared().registerGrants(grants, AccessGrants::openNowPaths(project));
}

}  // namespace

// The two paths count beside the grants because registering also passes on the paths to open now,
// worked out from the project. Edits that touch none of the three skip the registering.
bool grantsNeedRegistering(const Project& before, const Project& after) {
  return before.grants != after.grants || soundtrackPath(before) != soundtrackPath(after) ||
         watermarkImagePath(before) != watermarkImagePath(after);
}

// One undo step. It holds the project of the other side: before the edit while the step is
// done, after it while undone. Undo and redo swap it with the document's project, so a typed
// edit merged into the document after the step was pushed is simply part of its "after".
class ProjectStep : public QUndoCommand {
 public:
  ProjectStep(QuorvaleDocument& document, Project before, const QString& name)
      : QUndoCommand(name), document_(&document), other_(std::move(before)) {}

  void undo() override { swap(); }
  void redo() override {
    // Pushing the step runs redo once; the edit is already stored by then.
    if (pushed_) {
      pushed_ = false;
      return;
    }
    swap();
  }

 private:
  void swap() {
    // The stack may outlive the document; its steps then do nothing.
    if (!document_) return;
    if (QThread::currentThread() != document_->thread()) std::abort();  // a programming error
    // The current project is copied before restore replaces it. With an edit from 12 to 13, the
    // step holds 12; undo puts 12 into the document and keeps 13, and redo swaps them back.
    Project current = document_->project();
    document_->restore(std::move(other_));
    other_ = std::move(current);
  }

  QPointer<QuorvaleDocument> document_;
  Project other_;
  bool pushed_ = true;
};

QuorvaleDocument::QuorvaleDocument(Project project, QObject* parent)
    : QObject(parent), project_(std::move(project)) {
  // The first project doesn't pass through replaceProject, so the snapshot is filled here;
  // otherwise a save before the first edit would write a default project.
  saveState_.project = project_;
}

std::expected<std::unique_ptr<QuorvaleDocument>, DocumentReadError> QuorvaleDocument::open(
    const std::filesystem::path& file) {
  // Taken before the read: a change made while reading then counts as one made after it.
  const std::optional<FileStamp> stamp = fileStampOf(file);
  auto decoded = ProjectCodec::read(file);
  if (!decoded) {
    return std::unexpected(DocumentReadError{std::visit(
        Overloaded{[](const std::error_code& error) { return error.message() + "."; },
                   [](ProjectCodec::CodecError error) { return ProjectCodec::description(error); },
                   [](const ProjectCodec::TooLargeForMemory& error) {
                     return ProjectCodec::description(error);
                   }},
        decoded.error())});
  }
  // The constructor registers no grants, so those of the first project are registered here.
  registerGrants(decoded->project);
  auto document = std::make_unique<QuorvaleDocument>(std::move(decoded->project));
  document->decodeReport_ = decoded->report;
  // The document isn't bound to `file` yet: until the caller sets the file URL, fileChangedOnDisk
  // answers false despite the stamp.
  document->fileStamp_ = stamp;
  return document;
}

void QuorvaleDocument::setUndoStack(QUndoStack* stack) {
  undoStack_ = stack;
}

void QuorvaleDocument::setFileURL(std::optional<std::filesystem::path> file) {
  fileURL_ = std::move(file);
  {
    const std::lock_guard lock(saveMutex_);
    // preparedForSaving works out relative paths against this folder; without a file there is none
    // and they are left as they are.
    saveState_.directory = fileURL_ ? std::optional(fileURL_->parent_path()) : std::nullopt;
  }
  // Emitted after the lock is released, so a slot may call saveCount or takeSaveState, which take
  // the same lock.
  emit fileURLChanged();
}

bool QuorvaleDocument::fileChangedOnDisk() const {
  if (!fileURL_ || !fileStamp_) return false;
  const std::optional<FileStamp> now = fileStampOf(*fileURL_);
  // A file that can't be stamped now, for instance because it is gone, doesn't count as changed.
  return now && *now != *fileStamp_;
}

QuorvaleDocument::ObserverToken QuorvaleDocument::addObserver(Observer observer) {
  // Tokens count up and aren't handed out again, so removing an observer twice can't hit a later
  // one.
  const ObserverToken token = nextToken_++;
  observers_.emplace_back(token, std::move(observer));
  return token;
}

void QuorvaleDocument::removeObserver(ObserverToken token) {
  std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
}

void QuorvaleDocument::replaceProject(Project project) {
  // Listeners to this signal still see the old project. The snapshot and revision are updated
  // before observers are told, so a save started by an observer takes the new project with its
  // matching revision.
  emit projectWillChange();
  Project before = std::exchange(project_, std::move(project));
  {
    const std::lock_guard lock(saveMutex_);
    saveState_.project = project_;
  }
  ++revision_;
  if (grantsNeedRegistering(before, project_)) registerGrants(project_);
  // A copy of the table: an observer may remove itself while being told.
  const auto observers = observers_;
  // An observer removed by another one during this round is still told, since the copy holds it.
  for (const auto& [token, observer] : observers) observer(before, project_);
  emit projectChanged();
}

void QuorvaleDocument::registerUndo(Project before, const QString& name) {
  if (!undoStack_) return;
  // The stack owns the step from here on; its push calls redo at once, which the step skips that
  // first time.
  undoStack_->push(new ProjectStep(*this, std::move(before), name));
}

// The mutation works on a copy, so an edit that ends up changing nothing returns false with no
// signal, no new revision and no undo step.
bool QuorvaleDocument::edit(const QString& name, const std::function<void(Project&)>& mutation) {
  Project changed = project_;
  mutation(changed);
  if (changed == project_) return false;
  Project before = project_;
  replaceProject(std::move(changed));
  // Inside a transaction the step waits for its end: edits from 10 to 11 to 12 become one step
  // whose "before" is 10.
  if (!transaction_) registerUndo(std::move(before), name);
  return true;
}

void QuorvaleDocument::beginTransaction(const QString& name) {
  // Transactions don't nest; beginning a second one closes the first, with its own undo step.
  if (transaction_) endTransaction();
  transaction_ = Transaction{name, project_};
  emit transactionChanged();
}

void QuorvaleDocument::endTransaction() {
  if (!transaction_) return;
  Transaction closed = std::move(*transaction_);
  // Cleared before the push, so listeners to the stack's signals find no open transaction when
  // they ask canUndo.
  transaction_.reset();
  // A transaction that ends where it began, such as a drag back to the start, leaves no step.
  if (!(project_ == closed.before)) registerUndo(std::move(closed.before), closed.name);
  emit transactionChanged();
}

// Ends the transaction without pushing a step. Its edits stay in the project, and the caller now
// holds the "before" needed to undo them.
std::optional<QuorvaleDocument::Transaction> QuorvaleDocument::takeTransaction() {
  auto taken = std::exchange(transaction_, std::nullopt);
  if (taken) emit transactionChanged();
  return taken;
}

bool QuorvaleDocument::canUndo() const {
  // An open transaction's edits aren't on the stack yet, so undoing now would revert an older step
  // underneath them.
  return undoStack_ && !transaction_ && undoStack_->canUndo();
}
bool QuorvaleDocument::canRedo() const {
  return undoStack_ && !transaction_ && undoStack_->canRedo();
}

bool QuorvaleDocument::undo() {
  if (!canUndo()) return false;
  undoStack_->undo();
  return true;
}

bool QuorvaleDocument::redo() {
  if (!canRedo()) return false;
  undoStack_->redo();
  return true;
}

// Pushes no undo step; ProjectStep calls this while the stack is already undoing or redoing.
void QuorvaleDocument::restore(Project project) {
  replaceProject(std::move(project));
}

SaveState QuorvaleDocument::takeSaveState() {
  const std::lock_guard lock(saveMutex_);
  // Counted when the snapshot is taken, so writes that later fail and autosave copies count too;
  // the returned state carries the new number.
  ++saveState_.saveCount;
  return saveState_;
}

// Works on a state of its own and touches no document, so it can run on a worker. Needed paths are
// read after the relative paths are updated, and grants not needed for them are pruned from the
// written project alone.
Project QuorvaleDocument::preparedForSaving(SaveState state) {
  Project& project = state.project;
  if (state.directory) MediaRelinker::updateRelativePaths(project, *state.directory);
  const auto grants = project.grants.toVector();
  const auto needed = AccessGrants::neededPaths(project);
  project.grants.assign(AccessGrants::prune(grants, needed));
  // `project` is a reference, so without the move the whole project would be copied here.
  return std::move(project);
}

std::int64_t QuorvaleDocument::saveCount() const {
  const std::lock_guard lock(saveMutex_);
  return saveState_.saveCount;
}

}  // namespace quorvale::app
