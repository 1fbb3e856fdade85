#pragma once

// Makes and keeps the document windows: New, Open (the dialog, Open Recent and files named on
// the command line share one path), and Quit, which closes the windows one by one and stops
// when a window's question is answered Cancel.

#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/document/autosave_slot.hpp"
#include "app/document/autosaver.hpp"
#include "app/document/quorvale_document.hpp"
#include "app/document/recent_projects.hpp"
#include "app/kit/alert.hpp"

class QWidget;

namespace quorvale::app {

class MainWindow;
class PreferencesWindow;
class TerminationSignals;

class DocumentController : public QObject {
  Q_OBJECT

 public:
  explicit DocumentController(RecentProjects recent, QObject* parent = nullptr);
  ~DocumentController() override;

  // A new untitled window ("Untitled", "Untitled 2", …) from the preferences' template.
  MainWindow* newDocument();
  // Opens a project file in a window of its own, or raises the window that has it open. A
  // file that can't be opened gets no window: its alert shows over the active window, or,
  // while there is none (at launch), over the next window made.
  MainWindow* openFile(const std::filesystem::path& file);
  // The window-modal open dialog, attached to `parent`.
  void showOpenDialog(QWidget* parent);
  // Closes every window, asking about unsaved changes window by window.
  void quit();
  // The application's one Preferences window, made on first use and raised when asked again.
  PreferencesWindow* showPreferences();
  PreferencesWindow* preferencesWindow() const;

  // Where the windows keep copies of their unsaved changes, and when they write them; no
  // folder (the start) means no copies.
  void setAutosave(std::filesystem::path folder, AutosaveTiming timing = {});
  const std::filesystem::path& autosaveFolder() const { return autosaveFolder_; }
  const AutosaveTiming& autosaveTiming() const { return autosaveTiming_; }
  // Offers, one at a time over the front window, the copies an earlier run left behind when
  // it ended without saving or discarding them: Recover opens the changes in a window of
  // their own, unsaved and bound to their file; Discard removes them. A copy that can't be
  // read can only be discarded. Developer modes offer none.
  void offerRecovery();

  // Tells once, over the front window and after the recovery questions, that the exports to
  // `destinations` (where each was going) didn't finish: an earlier run ended in the middle
  // of them. Developer modes tell nothing.
  void tellUnfinishedExports(std::vector<std::filesystem::path> destinations);

  // For a process about to end: writes the autosave copy of every window's unsaved changes at
  // once (they are offered at the next launch) and starts no more copies. Saves and copies
  // still being written are abandoned, not waited for; the files they replace stay whole.
  void keepUnsavedChanges();
  // On the first of `termination` (a logout, Ctrl+C, a closed terminal): keeps the unsaved
  // changes and ends the event loop without asking anything; the caller then ends the process
  // by that signal.
  void endOn(TerminationSignals& termination);

  std::vector<MainWindow*> windows() const;
  RecentProjects& recentProjects() { return recent_; }

 signals:
  // A window was closed for good, or the quit ended (cancelled or all windows closed).
  void windowsChanged();
  void quitFinished(bool allClosed);

 private:
  MainWindow* makeWindow(std::unique_ptr<QuorvaleDocument> document, QString untitledName);
  void closeNextForQuit();
  QString nextUntitledName();
  void offerNextRecovery();
  void tellUnfinishedExportsNow();
  void presentOverAWindow(Alert alert);

  RecentProjects recent_;
  // The open windows, in the order they opened.
  std::vector<QPointer<MainWindow>> windows_;
  // Every window made and not yet deleted, closing ones included: none outlives the controller.
  std::vector<QPointer<MainWindow>> made_;
  QPointer<PreferencesWindow> preferencesWindow_;
  std::filesystem::path autosaveFolder_;
  AutosaveTiming autosaveTiming_;
  std::deque<AutosaveSlot> recoveries_;
  bool askingAboutRecovery_ = false;
  std::vector<std::filesystem::path> unfinishedExports_;
  std::vector<Alert> alertsForNextWindow_;
  int untitledCount_ = 0;
  bool quitting_ = false;
};

}  // namespace quorvale::app
