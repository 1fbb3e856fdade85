#include "app/document/document_saving.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <mutex>

#include "core/base/overloaded.hpp"
#include "core/model/project_codec.hpp"

namespace quorvale::app {

namespace {

std::string reasonFor(const ProjectCodec::WriteError& error) {
  return std::visit(Overloaded{[](const std::error_code& code) { return code.message() + "."; },
                               [](ProjectCodec::EncodeError) {
                                 return std::string("A number in the project isn't finite.");
                               }},
                    error);
}

// What a write hands back: whether it worked, and the file as it was written.
struct Written {
  std::expected<void, SaveError> outcome;
  std::optional<FileStamp> stamp;
};

std::expected<void, SaveError> writePrepared(SaveState state, const std::filesystem::path& file) {
  const Project project = QuorvaleDocument::preparedForSaving(std::move(state));
  if (auto wrote = ProjectCodec::write(project, file); !wrote)
    return std::unexpected(SaveError{reasonFor(wrote.error())});
  return {};
}

std::mutex saveHoldMutex;
std::function<void()> saveHold;

void holdSaveForTesting() {
  std::function<void()> hold;
  {
    const std::lock_guard lock(saveHoldMutex);
    hold = saveHold;
  }
  if (hold) hold();
}

// Runs the prepared write on a worker and `done` with its outcome on the GUI thread while
// the document lives.
void writeInBackground(QuorvaleDocument& document, SaveState state, std::filesystem::path file,
                       bool isSave, std::function<void(QuorvaleDocument&, Written)> done) {
  QPointer<QuorvaleDocument> target(&document);
  savingThreads().start([state = std::move(state), file = std::move(file), isSave, target,
                         done = std::move(done)]() mutable {
    if (isSave) holdSaveForTesting();
    Written written;
    written.outcome = writePrepared(std::move(state), file);
    if (written.outcome)
      written.stamp = fileStampOf(file);  // at once, so a later writer's change shows
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, written = std::move(written), done = std::move(done)]() mutable {
          if (target) done(*target, std::move(written));
        },
        Qt::QueuedConnection);
  });
}

}  // namespace

void setSaveHoldForTesting(std::function<void()> hold) {
  const std::lock_guard lock(saveHoldMutex);
  saveHold = std::move(hold);
}

QThreadPool& savingThreads() {
  // Destroyed at exit, after waiting for a save still under way, as the global pool does.
  static QThreadPool threads;
  return threads;
}

void saveDocument(QuorvaleDocument& document, const std::filesystem::path& file,
                  SaveCompletion completion) {
  const std::uint64_t revision = document.revision();
  SaveState state = document.takeSaveState();
  // Relative paths are taken against the folder the file goes into, also for Save As.
  state.directory = file.parent_path();
  writeInBackground(document, std::move(state), file, true,
                    [file, revision, completion = std::move(completion)](QuorvaleDocument& saved,
                                                                         Written written) {
                      if (written.outcome) {
                        if (saved.fileURL() != file) saved.setFileURL(file);
                        saved.setFileStamp(written.stamp);
                        if (saved.revision() == revision && saved.undoStack())
                          saved.undoStack()->setClean();
                      }
                      if (completion) completion(std::move(written.outcome));
                    });
}

void writeAutosaveCopy(QuorvaleDocument& document, const std::filesystem::path& copy,
                       SaveCompletion completion) {
  writeInBackground(document, document.takeSaveState(), copy, false,
                    [completion = std::move(completion)](QuorvaleDocument&, Written written) {
                      if (completion) completion(std::move(written.outcome));
                    });
}

std::expected<void, SaveError> writeAutosaveCopyNow(QuorvaleDocument& document,
                                                    const std::filesystem::path& copy) {
  return writePrepared(document.takeSaveState(), copy);
}

}  // namespace quorvale::app
