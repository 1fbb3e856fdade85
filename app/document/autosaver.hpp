#pragma once

// Keeps a copy of a document's unsaved changes in the autosave folder, so a crash or a killed
// process loses at most the last moments of work. While the document has unsaved changes, the
// copy is written a while after the last change, and at the latest a longer while after the
// first change the copy doesn't hold yet, so steady editing gets copies too (never over the
// document's own file); once the document is saved, or its changes are thrown away, the copy
// goes. A failed write is tried again after the next change, or after the first wait when no
// change comes, until a copy is written.

#include <QObject>
#include <QTimer>
#include <QUndoStack>
#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/document/autosave_slot.hpp"
#include "app/document/document_saving.hpp"
#include "app/document/quorvale_document.hpp"

namespace quorvale::app {

// When a copy is written: once no change came for `afterLastChange`, and at the latest
// `longestWait` after the first change that no copy holds yet.
struct AutosaveTiming {
  std::chrono::milliseconds afterLastChange{30'000};
  std::chrono::milliseconds longestWait{60'000};

  bool operator==(const AutosaveTiming&) const = default;
};

class Autosaver : public QObject {
  Q_OBJECT

 public:
  // Writes into `folder` once the document has unsaved changes.
  Autosaver(QuorvaleDocument& document, QUndoStack& undoStack, std::filesystem::path folder,
            AutosaveTiming timing, QObject* parent = nullptr);
  // Carries on with a recovered copy: its slot, locked, already holds the document's changes.
  Autosaver(QuorvaleDocument& document, QUndoStack& undoStack, AutosaveSlot recovered,
            AutosaveTiming timing, QObject* parent = nullptr);
  // Gives the lock up; a copy not discarded stays to be offered at the next launch.
  ~Autosaver() override;

  // The document's changes were thrown away: the copy and its sidecar go.
  void discard();

  // The name the document's window shows while it has no file ("Untitled 2"), kept with the
  // copy so that a recovery names the document as it was named.
  void setUntitledName(std::string name);

  // The copy, while there is one.
  std::optional<std::filesystem::path> copyFile() const;

  // Why the copy couldn't be written, from the first failure until a copy is written again
  // or none is needed; none otherwise.
  const std::optional<std::string>& failure() const { return failure_; }

  // For a process about to end: no more copies are started in the background.
  void stop();
  // Writes the copy of the unsaved changes at once, on this thread, once `stop` was called
  // and the writes under way have finished; whether the changes are now in the copy (true
  // when there are none).
  bool writeNow();

 signals:
  void copyWritten();
  void writeFailed();
  // `failure` began or ended; not told again while writes go on failing.
  void failureChanged();

 private:
  void changed();
  void stopTimers();
  void write();
  void finishWrite(std::expected<void, SaveError> outcome);
  void fail(std::string reason);
  void setFailure(std::optional<std::string> failure);
  void removeCopy();
  // The slot locked and its sidecar naming the document's file, ready for a copy.
  std::expected<void, SaveError> prepareSlot();
  bool isModified() const { return !undoStack_.isClean(); }

  QuorvaleDocument& document_;
  QUndoStack& undoStack_;
  std::filesystem::path folder_;
  std::optional<AutosaveSlot> slot_;
  std::string untitledName_;
  // What the slot's sidecar says, once this autosaver wrote it.
  std::optional<AutosaveSlot::Sidecar> sidecarNames_;
  bool hasCopy_ = false;
  bool writing_ = false;
  bool writeAgain_ = false;
  bool discarded_ = false;
  bool stopped_ = false;
  std::optional<std::string> failure_;
  QTimer timer_;     // restarted by every change
  QTimer deadline_;  // started by the first change since the last copy began, never restarted
};

}  // namespace quorvale::app
