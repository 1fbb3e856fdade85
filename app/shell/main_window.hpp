#pragma once

#include <QMainWindow>
#include <QUndoStack>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/document/autosave_slot.hpp"
#include "app/document/autosaver.hpp"
#include "app/document/quorvale_document.hpp"
#include "app/kit/screen_fit.hpp"

namespace quorvale::app {

class AppCommands;
class DocumentController;

// A document window: the project's document with its undo stack, the File and Edit menus and
// the document's lifecycle (saving, and asking about unsaved changes before it closes). It
// holds the four-panel workspace once the panels exist.
class MainWindow : public QMainWindow, public ScreenRoomFollower {
  Q_OBJECT

 public:
  static constexpr int defaultWidth = 1440;
  static constexpr int defaultHeight = 900;
  // A save still running after this long says so in the status bar until it ends.
  static constexpr std::chrono::milliseconds savingNoticeDelay{1000};

  MainWindow(DocumentController& controller, std::unique_ptr<QuorvaleDocument> document,
             QString untitledName, QWidget* parent = nullptr);
  ~MainWindow() override;

  QuorvaleDocument& document() { return *document_; }
  QUndoStack& undoStack() { return undoStack_; }
  // The window's menu bar commands.
  AppCommands& commands() const { return *commands_; }
  // The file's name without its extension, or the untitled name.
  QString displayName() const;
  // Sizes the window so that its content below the menu bar gets `size`; the content's own
  // minimum still holds.
  void setContentSize(QSize size);

  // The workspace keeps its minimum of 1100 × 700 where the screen has room for it, and gives
  // way on a smaller screen: the content's minimum is what `room` leaves below the menu bar.
  void followScreenRoom(QSize room) override;

  // Save to the document's file (Save As without one); `done` hears whether it was saved.
  void save(std::function<void(bool)> done = {});
  void saveAs(std::function<void(bool)> done = {});

  // Takes over a recovered copy of unsaved changes: the window shows them as unsaved, and
  // the copy stays until they are saved or thrown away.
  void continueRecovered(AutosaveSlot slot);
  // The autosave of the window's unsaved changes; none when autosave is off.
  Autosaver* autosaver() const { return autosaver_.get(); }

 signals:
  // The close question was answered: true when the window is closing, false on Cancel.
  void closeAnswered(bool closing);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildMenus();
  // Makes `autosaver` the window's, its failures told in the status bar.
  void adoptAutosaver(std::unique_ptr<Autosaver> autosaver);
  void showAutosaveFailure();
  void updateTitle();
  void fitMinimumToRoom();
  void writeTo(const std::filesystem::path& file, std::function<void(bool)> done);
  void askToSave();
  // A window-modal question before a save that would lose something: Save Anyway (only with
  // a `saveAnyway`) runs it with `done`, Save As… asks for another file, Cancel tells `done`
  // false.
  void askBeforeSaving(const QString& name, const QString& text, const QString& informativeText,
                       std::function<void(bool)> done,
                       std::function<void(std::function<void(bool)>)> saveAnyway);

  // The same before a write that would part `file` from its other names (hard links).
  void askBeforeParting(const std::filesystem::path& file, std::function<void(bool)> done,
                        std::function<void(std::function<void(bool)>)> saveAnyway);

  DocumentController& controller_;
  QUndoStack undoStack_;
  std::unique_ptr<QuorvaleDocument> document_;
  // Declared after the document so it goes first.
  std::unique_ptr<Autosaver> autosaver_;
  QString untitledName_;
  AppCommands* commands_ = nullptr;
  std::optional<QSize> screenRoom_;
  bool closeApproved_ = false;
  bool newerVersionAnswered_ = false;
  // The file whose parting from its other names was answered Save Anyway.
  std::optional<std::filesystem::path> partingAnsweredFor_;
};

}  // namespace quorvale::app
