#pragma once

// Keeps a copy of a document's unsaved changes in the autosave folder, so a crash or a killed
// process loses at most the last moments of work. While the document has unsaved changes, the
// copy is written a while after the last change (never over the document's own file); once
// the document is saved, or its changes are thrown away, the copy goes. A failed write is
// tried again after the next change.

#include <QObject>
#include <QTimer>
#include <QUndoStack>
#include <chrono>
#include <filesystem>
#include <optional>

#include "app/workspace/autosave_slot.hpp"
#include "app/workspace/quorvale_document.hpp"

namespace quorvale::app {

class Autosaver : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds standardDelay{30'000};

  // Writes into `folder` once the document has unsaved changes.
  Autosaver(QuorvaleDocument& document, QUndoStack& undoStack, std::filesystem::path folder,
            std::chrono::milliseconds delay, QObject* parent = nullptr);
  // Carries on with a recovered copy: its slot, locked, already holds the document's changes.
  Autosaver(QuorvaleDocument& document, QUndoStack& undoStack, AutosaveSlot recovered,
            std::chrono::milliseconds delay, QObject* parent = nullptr);
  // Gives the lock up; a copy not discarded stays to be offered at the next launch.
  ~Autosaver() override;

  // The document's changes were thrown away: the copy and its sidecar go.
  void discard();

  // The copy, while there is one.
  std::optional<std::filesystem::path> copyFile() const;

 signals:
  void copyWritten();
  void writeFailed();

 private:
  void changed();
  void write();
  void finishWrite(bool succeeded);
  void removeCopy();
  bool isModified() const { return !undoStack_.isClean(); }

  QuorvaleDocument& document_;
  QUndoStack& undoStack_;
  std::filesystem::path folder_;
  std::optional<AutosaveSlot> slot_;
  bool hasCopy_ = false;
  bool writing_ = false;
  bool writeAgain_ = false;
  bool discarded_ = false;
  QTimer timer_;
};

}  // namespace quorvale::app
