#pragma once

// Saving a document without making the window wait: the snapshot's copy is taken on the GUI
// thread, the rest (relative paths, pruned grants, encoding) and the atomic write run on a
// worker, and the outcome comes back to the GUI thread. The undo stack is marked clean only
// when no edit came in while the file was written.

#include <QString>
#include <QThreadPool>
#include <QUndoStack>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "app/document/quorvale_document.hpp"

namespace quorvale::app {

struct SaveError {
  std::string reason;
};

using SaveCompletion = std::function<void(std::expected<void, SaveError>)>;

// The threads saves and autosave copies are written on: their own, so that no other work (the
// painter's, thumbnails) waits for a slow disk or holds a save up, and a process about to end
// can wait for exactly the saves under way.
QThreadPool& savingThreads();

// For tests: runs on the saving thread before each save of a document writes its file, so
// that a test can hold a save back there, as a slow disk would; none: no wait.
void setSaveHoldForTesting(std::function<void()> hold);

// Saves into `file` (the document's own file, or a new one for Save As, which the document is
// then bound to). `completion` runs on the GUI thread, and not at all when the document went
// away meanwhile.
void saveDocument(QuorvaleDocument& document, const std::filesystem::path& file,
                  SaveCompletion completion);

// Writes an autosave copy of the document's current state to `copy` the same way, leaving
// the document's file, binding and undo stack alone.
void writeAutosaveCopy(QuorvaleDocument& document, const std::filesystem::path& copy,
                       SaveCompletion completion);

// The same copy written at once, on this thread: for a process about to end, which can't wait
// for a worker's answer.
std::expected<void, SaveError> writeAutosaveCopyNow(QuorvaleDocument& document,
                                                    const std::filesystem::path& copy);

}  // namespace quorvale::app
