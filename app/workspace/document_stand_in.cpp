/*
 * Holds the current project and turns changes to it into whole-project undo steps. An edit mutates
 * a copy, swaps it in through replaceProject, which tells the observers, then pushes a step with
 * the states before and after. While a transaction is open, edits push no step; ending it pushes
 * one for them together. Undo and redo come back through restore, which registers nothing.
 */
#include "app/workspace/document_stand_in.hpp"

#include <QUndoCommand>
#include <algorithm>

namespace quorvale::app {

class StandInStep : public QUndoCommand {
 public:
  StandInStep(QuorvaleDocument& document, Project before, Project after, const QString& name)
      : QUndoCommand(name),
        document_(&document),
        before_(std::move(before)),
        after_(std::move(after)) {}

  // Undo keeps what it replaces, so later changes merged into the step come back on redo.
  void undo() override {
    if (!document_) return;
    after_ = document_->project();
    document_->restore(before_);
  }
  void redo() override {
    // Pushing runs redo once; the change it stands for is already stored.
    if (first_) {
      first_ = false;
      return;
    }
    if (document_) document_->restore(after_);
  }

 private:
  QPointer<QuorvaleDocument> document_;
  Project before_;
  Project after_;
  bool first_ = true;
};

QuorvaleDocument::QuorvaleDocument(Project project, QObject* parent)
    : QObject(parent), project_(std::move(project)) {}

QuorvaleDocument::ObserverToken QuorvaleDocument::addObserver(Observer observer) {
  const ObserverToken token = nextToken_++;
  observers_.emplace_back(token, std::move(observer));
  return token;
}

void QuorvaleDocument::removeObserver(ObserverToken token) {
  std::erase_if(observers_, [&](const auto& entry) { return entry.first == token; });
}

void QuorvaleDocument::replaceProject(Project project) {
  Project old = std::exchange(project_, std::move(project));
  // Loops over a copy, so an observer may add or remove observers; one removed during the round is
  // still called in it.
  const auto observers = observers_;
  for (const auto& [token, observer] : observers) observer(old, project_);
}

// The step's after state is project_ as it stands now, so the change must be stored before this
// call.
void QuorvaleDocument::registerUndo(Project before, const QString& name) {
  if (undoStack_ == nullptr) return;
  undoStack_->push(new StandInStep(*this, std::move(before), project_, name));
}

bool QuorvaleDocument::edit(const QString& name, const std::function<void(Project&)>& mutation) {
  Project copy = project_;
  mutation(copy);
  if (copy == project_) return false;
  Project before = project_;
  replaceProject(std::move(copy));
  // Edits from A to B to C in one transaction leave a single step, A to C, pushed by
  // endTransaction.
  if (!transaction_) registerUndo(std::move(before), name);
  return true;
}

void QuorvaleDocument::beginTransaction(const QString& name) {
  endTransaction();
  transaction_ = Transaction{name, project_};
  emit transactionChanged();
}

void QuorvaleDocument::endTransaction() {
  if (!transaction_) return;
  Transaction open = std::move(*transaction_);
  transaction_.reset();
  if (project_ != open.before) registerUndo(std::move(open.before), open.name);
  emit transactionChanged();
}

// Closes the transaction without pushing a step: the project keeps its edits, and the caller gets
// the state before them.
std::optional<QuorvaleDocument::Transaction> QuorvaleDocument::takeTransaction() {
  auto open = std::exchange(transaction_, std::nullopt);
  if (open) emit transactionChanged();
  return open;
}

bool QuorvaleDocument::undo() {
  // Refused during a transaction, whose edits are not on the stack yet: undo would step past them.
  if (transaction_ || undoStack_ == nullptr || !undoStack_->canUndo()) return false;
  undoStack_->undo();
  return true;
}

bool QuorvaleDocument::redo() {
  if (transaction_ || undoStack_ == nullptr || !undoStack_->canRedo()) return false;
  undoStack_->redo();
  return true;
}

Project QuorvaleDocument::snapshot() {
  std::lock_guard lock(saveMutex_);
  ++saveCount_;
  return project_;
}

std::int64_t QuorvaleDocument::saveCount() const {
  std::lock_guard lock(saveMutex_);
  return saveCount_;
}

void QuorvaleDocument::restore(Project project) {
  // An equal project stops here, so observers are not called.
  if (project == project_) return;
  replaceProject(std::move(project));
}

}  // namespace quorvale::app
