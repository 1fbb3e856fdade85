#pragma once

// A minimal project document for the workspace to edit until the full document (file reading,
// snapshots for saving, grant registration) is in place: the current project, its observers,
// the open transaction and named steps on the window's undo stack. Same names and behaviour
// as the full one for everything the workspace uses.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/project.hpp"

namespace quorvale::app {

class QuorvaleDocument : public QObject {
  Q_OBJECT

 public:
  using Observer = std::function<void(const Project& before, const Project& after)>;
  using ObserverToken = std::uint64_t;

  struct Transaction {
    QString name;
    Project before;
  };

  explicit QuorvaleDocument(Project project, QObject* parent = nullptr);

  const Project& project() const { return project_; }
  QUndoStack* undoStack() const { return undoStack_; }
  void setUndoStack(QUndoStack* stack) { undoStack_ = stack; }
  const std::optional<std::filesystem::path>& fileURL() const { return fileURL_; }
  void setFileURL(std::optional<std::filesystem::path> file) { fileURL_ = std::move(file); }

  ObserverToken addObserver(Observer observer);
  void removeObserver(ObserverToken token);

  void replaceProject(Project project);
  void registerUndo(Project before, const QString& name);
  bool edit(const QString& name, const std::function<void(Project&)>& mutation);

  const std::optional<Transaction>& transaction() const { return transaction_; }
  void beginTransaction(const QString& name);
  void endTransaction();
  std::optional<Transaction> takeTransaction();

  bool undo();
  bool redo();

  // A snapshot for saving raises the save count.
  Project snapshot();
  std::int64_t saveCount() const;

 signals:
  void transactionChanged();

 private:
  friend class StandInStep;
  void restore(Project project);

  Project project_;
  QPointer<QUndoStack> undoStack_;
  std::optional<std::filesystem::path> fileURL_;
  std::vector<std::pair<ObserverToken, Observer>> observers_;
  ObserverToken nextToken_ = 1;
  std::optional<Transaction> transaction_;
  mutable std::mutex saveMutex_;
  std::int64_t saveCount_ = 0;
};

}  // namespace quorvale::app
