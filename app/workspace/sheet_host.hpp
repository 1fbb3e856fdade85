#pragma once

// One window's sheets, alerts and open and save panels: window-modal dialogs opened with
// open() (never exec(), whose nested event loop would stop the window's timers, drags and the
// self-check). Sheets show one at a time: a sheet asked for while another shows waits for it
// to close. A sheet hangs centred from the top of its window: it opens once the window shows,
// is placed after the window is, and follows the window when it moves or changes size, and
// the sheet's own size. Alerts and panels show at once, in front of whatever the window shows (a
// panel asked for by a sheet sits over that sheet; an alert is answerable even over the welcome
// sheet), and a waiting sheet opens only after them. The key router, the panels and the
// self-check ask the host whether a sheet shows.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <vector>

namespace quorvale::app {

class SheetHost : public QObject {
  Q_OBJECT

 public:
  explicit SheetHost(QWidget* window);

  // Whether the window shows a sheet, an alert or a panel.
  bool hasSheet() const;
  // The sheet that shows, if any.
  QDialog* current() const { return current_; }
  // What the window shows in front: the last alert or panel, else the sheet, else nothing.
  QDialog* front() const;

  // Shows `sheet` (parented to the window, deleted once closed) now or after the sheets,
  // alerts and panels before it; `finished` runs once it has closed, whoever closed it.
  void present(QDialog* sheet, std::function<void()> finished = {});
  // Shows `dialog` (an alert or an open or save panel, deleted once closed) at once, in front
  // of what the window shows; `finished` runs once it has closed.
  void presentInFront(QDialog* dialog, std::function<void()> finished = {});
  // Closes `sheet` (or an alert or panel) if it shows, or drops it if it still waits.
  void dismiss(QDialog* sheet);

  // The host of a window, if it has one.
  static SheetHost* of(const QWidget* window);
  // The host of a window, made when it has none yet.
  static SheetHost& forWindow(QWidget* window);
  // Whether `window` shows a sheet, an alert or a panel: its host's answer; a window without
  // a host shows none.
  static bool showsSheet(const QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Waiting {
    QPointer<QDialog> sheet;
    std::function<void()> finished;
  };
  void showNext();
  void showLater();
  void keepInFrontOf(QDialog* closed);
  void place(QDialog* sheet) const;

  QPointer<QWidget> window_;
  QPointer<QDialog> current_;
  std::deque<Waiting> waiting_;
  std::vector<QPointer<QDialog>> inFront_;
};

}  // namespace quorvale::app
