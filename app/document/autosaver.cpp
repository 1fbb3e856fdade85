#include "app/document/autosaver.hpp"

#include <system_error>

namespace quorvale::app {

namespace {

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

}  // namespace

Autosaver::Autosaver(QuorvaleDocument& document, QUndoStack& undoStack,
                     std::filesystem::path folder, AutosaveTiming timing, QObject* parent)
    : QObject(parent), document_(document), undoStack_(undoStack), folder_(std::move(folder)) {
  for (auto [timer, interval] :
       {std::pair(&timer_, timing.afterLastChange), std::pair(&deadline_, timing.longestWait)}) {
    timer->setSingleShot(true);
    timer->setInterval(interval);
    connect(timer, &QTimer::timeout, this, &Autosaver::write);
  }
  // A change is stored before its undo step is pushed, and a transaction's step comes after
  // its last change: both moments count as the last change.
  connect(&document_, &QuorvaleDocument::projectChanged, this, &Autosaver::changed);
  connect(&undoStack, &QUndoStack::cleanChanged, this, [this](bool clean) {
    if (!clean) return changed();
    stopTimers();
    removeCopy();
  });
}

Autosaver::Autosaver(QuorvaleDocument& document, QUndoStack& undoStack, AutosaveSlot recovered,
                     AutosaveTiming timing, QObject* parent)
    : Autosaver(document, undoStack, recovered.copyFile().parent_path(), timing, parent) {
  hasCopy_ = std::filesystem::exists(recovered.copyFile());
  slot_ = std::move(recovered);
}

Autosaver::~Autosaver() {
  if (slot_) slot_->release();
}

void Autosaver::setUntitledName(std::string name) {
  untitledName_ = std::move(name);
}

void Autosaver::changed() {
  if (discarded_ || stopped_) return;
  timer_.start();
  if (!deadline_.isActive()) deadline_.start();
}

void Autosaver::stopTimers() {
  timer_.stop();
  deadline_.stop();
}

std::expected<void, SaveError> Autosaver::prepareSlot() {
  if (!slot_) slot_ = AutosaveSlot::make(folder_);
  const auto& file = document_.fileURL();
  if (file && sameFile(*file, slot_->copyFile()))
    return std::unexpected(SaveError{"The project is itself in the autosave folder."});
  if (!slot_->lock()) return std::unexpected(SaveError{"The autosave folder can't be written."});
  // The sidecar is written (and flushed) only when what it names changes, not with every copy.
  AutosaveSlot::Sidecar sidecar{file, file ? std::string() : untitledName_};
  if (sidecarNames_ != sidecar) {
    if (auto wrote = slot_->writeSidecar(sidecar); !wrote)
      return std::unexpected(SaveError{wrote.error().message() + "."});
  }
  sidecarNames_ = std::move(sidecar);
  return {};
}

void Autosaver::write() {
  if (stopped_) return;
  if (discarded_ || !isModified()) return stopTimers();
  if (writing_) {
    // One write at a time, so an older state never lands after a newer one.
    writeAgain_ = true;
    return;
  }
  // This attempt takes every change so far; the next change starts the waits again.
  stopTimers();
  if (auto prepared = prepareSlot(); !prepared) return fail(std::move(prepared.error().reason));
  writing_ = true;
  QPointer<Autosaver> self(this);
  writeAutosaveCopy(document_, slot_->copyFile(), [self](std::expected<void, SaveError> outcome) {
    if (Autosaver* autosaver = self.data()) autosaver->finishWrite(std::move(outcome));
  });
}

void Autosaver::stop() {
  stopped_ = true;
  stopTimers();
}

bool Autosaver::writeNow() {
  if (discarded_ || !isModified()) return true;
  auto written = prepareSlot();
  if (written) written = writeAutosaveCopyNow(document_, slot_->copyFile());
  if (!written) {
    fail(std::move(written.error().reason));
    return false;
  }
  hasCopy_ = true;
  setFailure(std::nullopt);
  emit copyWritten();
  return true;
}

void Autosaver::finishWrite(std::expected<void, SaveError> outcome) {
  writing_ = false;
  if (!outcome) {
    writeAgain_ = false;
    return fail(std::move(outcome.error().reason));
  }
  hasCopy_ = true;
  // Saved or thrown away while the copy was written: it is not needed any more.
  if (discarded_ || !isModified()) {
    removeCopy();
    return;
  }
  setFailure(std::nullopt);
  emit copyWritten();
  if (std::exchange(writeAgain_, false)) write();
}

void Autosaver::fail(std::string reason) {
  emit writeFailed();
  // Saved or thrown away meanwhile: no copy is needed.
  if (discarded_ || !isModified()) return setFailure(std::nullopt);
  setFailure(std::move(reason));
  // A full disk or a folder that went away may come right without any change of the
  // document's: the next attempt comes after the usual wait all the same.
  if (!stopped_) timer_.start();
}

void Autosaver::setFailure(std::optional<std::string> failure) {
  const bool told = failure_.has_value();
  failure_ = std::move(failure);
  if (told != failure_.has_value()) emit failureChanged();
}

void Autosaver::discard() {
  discarded_ = true;
  stopTimers();
  removeCopy();
}

void Autosaver::removeCopy() {
  setFailure(std::nullopt);        // no copy is needed any more
  if (writing_ || !slot_) return;  // the write's completion removes it
  slot_->remove();
  hasCopy_ = false;
  sidecarNames_.reset();
}

std::optional<std::filesystem::path> Autosaver::copyFile() const {
  if (!hasCopy_ || !slot_) return std::nullopt;
  return slot_->copyFile();
}

}  // namespace quorvale::app
