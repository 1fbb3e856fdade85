#pragma once

// app/exporting: export runs and the notice at their end.
//
// One window's exports: the phase the export sheet shows as its pages, the latest progress,
// the destination and settings of the run and whether the last run was cancelled. One run at
// a time; its work happens on a thread of its own, its end comes back to the GUI thread.
//
// A session that goes away with a run in flight (its window closed) cancels it without
// waiting; the run cleans up on its thread and its result is dropped. `waitForLingeringRuns`
// lets the application wait for those at quit, so no staging file stays behind.

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/export/export_destination.hpp"
#include "core/export/export_outcome.hpp"
#include "core/export/export_progress.hpp"
#include "core/export/video_exporter.hpp"
#include "core/model/export_settings.hpp"
#include "core/model/project.hpp"

namespace quorvale::app {

class ExportSession : public QObject {
  Q_OBJECT

 public:
  struct Idle {
    bool operator==(const Idle&) const = default;
  };
  struct Exporting {
    bool operator==(const Exporting&) const = default;
  };
  struct Cancelling {
    bool operator==(const Cancelling&) const = default;
  };
  struct Finished {
    ExportResult result;
    bool operator==(const Finished&) const = default;
  };
  struct Failed {
    QString message;
    QString suggestion;
    bool operator==(const Failed&) const = default;
  };
  using Phase = std::variant<Idle, Exporting, Cancelling, Finished, Failed>;

  // What a failure tells the user to try.
  static QString suggestion(const ExportFailure& failure);
  // The failure's message as the failed page shows it.
  static QString message(const ExportFailure& failure);

  // Every run draws through a renderer chain of its own, stages beside the destination and
  // keeps the computer awake through the process's sleep inhibitor; what it used goes back to
  // the system when it ends. The second form takes the exporter to run instead.
  explicit ExportSession(QObject* parent = nullptr);
  ExportSession(std::shared_ptr<const VideoExporter> exporter, QObject* parent = nullptr);
  ~ExportSession() override;

  const Phase& phase() const { return phase_; }
  const std::optional<ExportProgress>& progress() const { return progress_; }
  const std::optional<std::filesystem::path>& destination() const { return destination_; }
  const std::optional<ExportSettings>& settings() const { return settings_; }
  bool cancelledNote() const { return cancelledNote_; }
  // The exporter the next run uses. A run in flight keeps the one it started with; none puts
  // the session's default exporter back.
  const std::shared_ptr<const VideoExporter>& exporter() const { return exporter_; }
  void setExporter(std::shared_ptr<const VideoExporter> exporter);
  bool isBusy() const {
    return std::holds_alternative<Exporting>(phase_) || std::holds_alternative<Cancelling>(phase_);
  }
  // Whether the computer is kept awake for an export right now ("Your computer won't sleep…").
  bool keepsComputerAwake() const;

  // Run after a successful export, and after a failed one with its message; never after a
  // cancellation.
  std::function<void(const ExportResult&)> onFinished;
  std::function<void(const QString& message)> onFailed;

  // Starts a run unless one is in flight. A destination that is one of `kept` (the open
  // projects) or a file the project reads fails at once, before anything is rendered.
  void start(const Project& project, const ExportSettings& settings,
             const std::filesystem::path& destination, std::vector<KeptFile> kept = {});
  // Asks a running export to stop; it ends as cancelled unless it finished first.
  void cancel();
  // Back to the settings form unless a run is in flight.
  void reset();
  // Calls `done` on the GUI thread once the run in flight has ended, or at once without one.
  void waitForCompletion(std::function<void()> done);

  // Puts the session into the state a run would leave it in, without running anything: for the
  // developer modes that show the sheet's pages. Does nothing while a run is in flight.
  void presentState(Phase phase, std::optional<ExportProgress> progress,
                    std::optional<std::filesystem::path> destination,
                    std::optional<ExportSettings> settings);

  // Waits for runs of sessions that went away while they were still cleaning up.
  static void waitForLingeringRuns();

 signals:
  void phaseChanged();
  void progressChanged();
  void destinationChanged();
  void settingsChanged();
  void cancelledNoteChanged();
  void busyChanged();
  void keepsComputerAwakeChanged();
  // The run in flight ended (finished, failed or cancelled).
  void runEnded();

 private:
  struct Run;

  void setPhase(Phase phase);
  void setProgress(std::optional<ExportProgress> progress);
  void setCancelledNote(bool note);
  void end(ExportOutcome outcome);

  std::shared_ptr<const VideoExporter> exporter_;
  Phase phase_ = Idle{};
  std::optional<ExportProgress> progress_;
  std::optional<std::filesystem::path> destination_;
  std::optional<ExportSettings> settings_;
  bool cancelledNote_ = false;
  std::shared_ptr<Run> run_;
  std::function<void()> endRelay_;  // finishes the run's progress relay
};

}  // namespace quorvale::app
