#include "app/exporting/export_session.hpp"

#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "app/platform/shared_sleep_inhibitor.hpp"
#include "app/work/progress_relay.hpp"
#include "core/base/overloaded.hpp"
#include "core/export/export_frame_count.hpp"
#include "core/platform/system/freed_memory.hpp"

namespace quorvale::app {

// A run's thread and the means to stop it. The worker holds none of it, so whoever drops
// the last reference joins a thread that is not itself.
struct ExportSession::Run {
  std::stop_source stop;
  std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread;

  ~Run() {
    if (thread.joinable()) thread.join();
  }
};

namespace {

// Runs whose session went away before they ended, each with its end flag; joined at quit.
struct LingeringRuns {
  std::mutex mutex;
  std::vector<std::pair<std::shared_ptr<void>, std::shared_ptr<std::atomic<bool>>>> runs;

  static LingeringRuns& shared() {
    static LingeringRuns* lingering = new LingeringRuns;
    return *lingering;
  }
};

std::shared_ptr<const VideoExporter> defaultExporter() {
  // Each run draws through a renderer chain of its own, gone when it ends, and stages beside
  // the destination, on its file system.
  VideoExporter::Setup setup;
  setup.activity = sharedSleepInhibitor();
  return std::make_shared<const VideoExporter>(std::move(setup));
}

constexpr const char* genericSuggestion =
    "Check that the destination folder exists and the disk has free space, then try again.";

}  // namespace

QString ExportSession::suggestion(const ExportFailure& failure) {
  if (const auto* error = std::get_if<ExportError>(&failure)) {
    return QString::fromUtf8(error->recoverySuggestion());
  }
  return QString::fromUtf8(genericSuggestion);
}

QString ExportSession::message(const ExportFailure& failure) {
  return std::visit(
      Overloaded{
          [](const ExportError& error) { return QString::fromStdString(error.errorDescription()); },
          [](const AudioError& error) { return QString::fromStdString(error.message()); },
          [](const ExportCancelled&) { return QStringLiteral("The export was cancelled."); },
      },
      failure);
}

ExportSession::ExportSession(QObject* parent) : ExportSession(defaultExporter(), parent) {}

ExportSession::ExportSession(std::shared_ptr<const VideoExporter> exporter, QObject* parent)
    : QObject(parent), exporter_(std::move(exporter)) {
  connect(&SleepInhibitorState::shared(), &SleepInhibitorState::heldChanged, this,
          [this] { emit keepsComputerAwakeChanged(); });
}

ExportSession::~ExportSession() {
  if (!run_) return;
  // Closing the window cancels the run without waiting for it; it cleans up on its own thread.
  run_->stop.request_stop();
  if (run_->done->load()) return;  // its end is merely not applied yet: the join is immediate
  auto& lingering = LingeringRuns::shared();
  const std::lock_guard lock(lingering.mutex);
  // Runs that ended since are joined here, at once, so the list holds only live ones.
  std::erase_if(lingering.runs, [](const auto& entry) { return entry.second->load(); });
  auto done = run_->done;
  lingering.runs.emplace_back(std::move(run_), std::move(done));
}

void ExportSession::waitForLingeringRuns() {
  std::vector<std::pair<std::shared_ptr<void>, std::shared_ptr<std::atomic<bool>>>> runs;
  {
    auto& lingering = LingeringRuns::shared();
    const std::lock_guard lock(lingering.mutex);
    runs.swap(lingering.runs);
  }
  runs.clear();  // each joins its thread
}

bool ExportSession::keepsComputerAwake() const {
  return isBusy() && SleepInhibitorState::shared().isHeld();
}

void ExportSession::setExporter(std::shared_ptr<const VideoExporter> exporter) {
  exporter_ = exporter ? std::move(exporter) : defaultExporter();
}

void ExportSession::presentState(Phase phase, std::optional<ExportProgress> progress,
                                 std::optional<std::filesystem::path> destination,
                                 std::optional<ExportSettings> settings) {
  if (run_) return;
  setPhase(std::move(phase));
  setProgress(std::move(progress));
  if (destination_ != destination) {
    destination_ = std::move(destination);
    emit destinationChanged();
  }
  if (settings_ != settings) {
    settings_ = std::move(settings);
    emit settingsChanged();
  }
}

void ExportSession::setPhase(Phase phase) {
  if (phase == phase_) return;
  const bool wasBusy = isBusy();
  phase_ = std::move(phase);
  emit phaseChanged();
  if (wasBusy != isBusy()) {
    emit busyChanged();
    emit keepsComputerAwakeChanged();
  }
}

void ExportSession::setProgress(std::optional<ExportProgress> progress) {
  if (progress == progress_) return;
  progress_ = std::move(progress);
  emit progressChanged();
}

void ExportSession::setCancelledNote(bool note) {
  if (note == cancelledNote_) return;
  cancelledNote_ = note;
  emit cancelledNoteChanged();
}

void ExportSession::start(const Project& project, const ExportSettings& settings,
                          const std::filesystem::path& destination, std::vector<KeptFile> kept) {
  if (isBusy()) return;
  if (destination_ != destination) {
    destination_ = destination;
    emit destinationChanged();
  }
  if (settings_ != settings) {
    settings_ = settings;
    emit settingsChanged();
  }
  setCancelledNote(false);
  // The exporter refuses the project's own files itself; the open projects only the
  // application knows.
  if (auto refused = refusedDestination(destination, kept)) {
    setProgress(std::nullopt);
    end(std::unexpected(ExportFailure(std::move(*refused))));
    return;
  }
  setPhase(Exporting{});
  setProgress(ExportProgress{0, exportFrameCount(project, settings), 0.0});

  QPointer<ExportSession> self(this);
  auto relay = ProgressRelay<ExportProgress>::make([self](const ExportProgress& progress) {
    // Nothing changes the progress once cancelling has begun.
    ExportSession* session = self.data();
    if (session != nullptr && std::holds_alternative<Exporting>(session->phase_)) {
      session->setProgress(progress);
    }
  });
  endRelay_ = [relay] { relay->finish(); };

  auto run = std::make_shared<Run>();
  run->thread = std::jthread([exporter = exporter_, project, settings, destination, relay,
                              stop = run->stop.get_token(), done = run->done, self]() {
    ExportOutcome outcome = failureInsteadOfThrow([&] {
      return exporter->exportProject(
          project, settings, destination,
          [&relay](const ExportProgress& progress) { relay->report(progress); }, stop);
    });
    // What the export's photos, frames and encoder took goes back to the system.
    releaseFreedMemory();
    done->store(true);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, outcome = std::move(outcome)]() mutable {
          if (self) self->end(std::move(outcome));
        },
        Qt::QueuedConnection);
  });
  run_ = std::move(run);
}

void ExportSession::end(ExportOutcome outcome) {
  if (endRelay_) std::exchange(endRelay_, nullptr)();
  run_.reset();  // the worker has posted its last word: the join is immediate
  if (outcome) {
    setPhase(Finished{*outcome});
    if (onFinished) onFinished(*outcome);
  } else if (isCancellation(outcome.error())) {
    setCancelledNote(true);
    setPhase(Idle{});
  } else {
    const QString text = message(outcome.error());
    setPhase(Failed{text, suggestion(outcome.error())});
    if (onFailed) onFailed(text);
  }
  emit runEnded();
}

void ExportSession::cancel() {
  if (!isBusy() || !run_) return;
  setPhase(Cancelling{});
  run_->stop.request_stop();
}

void ExportSession::reset() {
  if (isBusy()) return;
  setPhase(Idle{});
  setProgress(std::nullopt);
  setCancelledNote(false);
}

void ExportSession::waitForCompletion(std::function<void()> done) {
  if (!run_) {
    done();
    return;
  }
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(this, &ExportSession::runEnded, this, [connection, done = std::move(done)] {
    QObject::disconnect(*connection);
    done();
  });
}

}  // namespace quorvale::app
