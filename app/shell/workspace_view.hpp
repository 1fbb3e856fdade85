#pragma once

// The content of a document window once its workspace exists: the command bar, the four
// panels and the status bar, and every sheet and alert the workspace's editor state asks for.
// A flag raised opens its sheet through the window's sheet host; the sheet closing, whoever
// closed it, clears the flag; a flag cleared by code closes the sheet.

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "app/onboarding/tour_overlay.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

class CommandBar;
class PanelsLayout;
class SheetHost;
class StatusBar;

class WorkspaceView : public QWidget {
  Q_OBJECT

 public:
  enum class Sheet { exportMovie, relink, fitToDuration, welcome, shortcuts, setDuration };
  // Makes a sheet's dialog for a workspace; sheets without a maker are not shown.
  using SheetMaker = std::function<QDialog*(Workspace&, QWidget* parent)>;
  static void setSheetMaker(Sheet sheet, SheetMaker maker);

  WorkspaceView(Workspace& workspace, SheetHost& host, QWidget* bin, QWidget* monitor,
                QWidget* inspector, QWidget* timeline, QWidget* parent = nullptr);

  CommandBar* commandBar() const { return commandBar_; }
  PanelsLayout* panels() const { return panels_; }
  StatusBar* statusBar() const { return statusBar_; }
  QMessageBox* removalAlert() const { return removalAlert_; }

  static QString removalTitle(std::size_t count);
  static QString removalMessage(std::int64_t clipCount);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void bindFlag(Sheet sheet, bool (EditorState::*read)() const, void (EditorState::*write)(bool),
                void (EditorState::*changed)());
  void showRemovalAlert();
  void showSetDuration();

  QPointer<Workspace> workspace_;
  SheetHost& host_;
  CommandBar* commandBar_;
  PanelsLayout* panels_;
  StatusBar* statusBar_;
  // What each tour step points at; the overlay over the whole view reads it.
  TourTargets tourTargets_;
  std::map<Sheet, QPointer<QDialog>> shown_;
  QPointer<QMessageBox> removalAlert_;
};

}  // namespace quorvale::app
