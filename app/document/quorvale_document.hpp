#pragma once

// app/document: the document and its saving, autosave, recovery and the recent list.
//
// The document of one open project: the current project, a copy of it for saving, the
// observers told about every change and the open edit transaction. Every change it is
// handed becomes a named step on its window's undo stack.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/project.hpp"
#include "core/model/project_codec.hpp"
#include "core/platform/files/file_stamp.hpp"

namespace quorvale::app {

// What a snapshot for saving holds: the project as last stored, the folder of the project
// file and the number of snapshots taken so far.
struct SaveState {
  Project project;
  std::optional<std::filesystem::path> directory;
  std::int64_t saveCount = 0;
};

// Why a project file couldn't be opened; `reason` is the sentence shown under the message.
struct DocumentReadError {
  std::string reason;
};

// Whether storing `after` in place of `before` must register the grants again: the grant
// lists, the soundtrack's path or the watermark image's path differ. Ordinary edits don't.
bool grantsNeedRegistering(const Project& before, const Project& after);

class QuorvaleDocument : public QObject {
  Q_OBJECT

 public:
  using Observer = std::function<void(const Project& before, const Project& after)>;
  using ObserverToken = std::uint64_t;

  // An edit transaction: the undo action name and the project when it began.
  struct Transaction {
    QString name;
    Project before;
  };

  // A new, untitled document.
  explicit QuorvaleDocument(Project project, QObject* parent = nullptr);
  // Reads a project file and registers its grants before anything reads a photo.
  static std::expected<std::unique_ptr<QuorvaleDocument>, DocumentReadError> open(
      const std::filesystem::path& file);

  const Project& project() const { return project_; }
  const std::optional<ProjectCodec::DecodeReport>& decodeReport() const { return decodeReport_; }

  QUndoStack* undoStack() const { return undoStack_; }
  void setUndoStack(QUndoStack* stack);

  const std::optional<std::filesystem::path>& fileURL() const { return fileURL_; }
  // Also stores the file's folder for the snapshots.
  void setFileURL(std::optional<std::filesystem::path> file);
  // The file as this document last read or wrote it; none when not known.
  const std::optional<FileStamp>& fileStamp() const { return fileStamp_; }
  void setFileStamp(std::optional<FileStamp> stamp) { fileStamp_ = stamp; }
  // Whether something else wrote the file since (another program, or another window or
  // process of this one), so a save would replace what it wrote. A file that is gone, or
  // one whose stamp is not known, has nothing to lose.
  bool fileChangedOnDisk() const;

  ObserverToken addObserver(Observer observer);
  void removeObserver(ObserverToken token);

  // Stores a changed project: keeps the copy for saving, registers the grants again when
  // they, the soundtrack or the watermark image changed, and tells the observers in the
  // order they were added. No undo step.
  void replaceProject(Project project);
  // One undo step that restores `before`, named `name`. Lost while there is no undo stack.
  void registerUndo(Project before, const QString& name);
  // Applies `mutation` to a copy of the project; when the copy differs, stores it and (unless
  // a transaction is open) registers one step. Returns whether the project changed.
  bool edit(const QString& name, const std::function<void(Project&)>& mutation);

  const std::optional<Transaction>& transaction() const { return transaction_; }
  // Opens a transaction, closing an open one first.
  void beginTransaction(const QString& name);
  // Closes the open transaction with one step when the project changed since it began.
  void endTransaction();
  // Takes the open transaction without registering anything (a cancelled trim restores its
  // `before` project itself).
  std::optional<Transaction> takeTransaction();

  // Undo and redo refuse while a transaction is open: the step would bring back an edit the
  // transaction is still making and drop the redo history. Return whether they ran.
  bool canUndo() const;
  bool canRedo() const;
  bool undo();
  bool redo();

  // The save state for a snapshot: raises the save count and copies it under the lock. Safe
  // from any thread.
  SaveState takeSaveState();
  // Makes a snapshot ready to write: relative paths refreshed against the folder (when there
  // is one) and the grants pruned to those still needed. Pure; runs on a worker.
  static Project preparedForSaving(SaveState state);
  // Both steps at once.
  Project snapshot() { return preparedForSaving(takeSaveState()); }
  std::int64_t saveCount() const;
  // Raised by every stored change, also those without an undo step.
  std::uint64_t revision() const { return revision_; }

 signals:
  void projectWillChange();
  void projectChanged();
  void transactionChanged();
  void fileURLChanged();

 private:
  friend class ProjectStep;
  void restore(Project project);

  Project project_;
  std::optional<ProjectCodec::DecodeReport> decodeReport_;
  QPointer<QUndoStack> undoStack_;
  std::optional<std::filesystem::path> fileURL_;
  std::optional<FileStamp> fileStamp_;
  std::vector<std::pair<ObserverToken, Observer>> observers_;
  ObserverToken nextToken_ = 1;
  std::optional<Transaction> transaction_;
  std::uint64_t revision_ = 0;

  mutable std::mutex saveMutex_;
  SaveState saveState_;
};

}  // namespace quorvale::app
