#pragma once

// One window's sheets: window-modal dialogs opened with open() (never exec(), whose nested
// event loop would stop the window's timers, drags and the self-check), one at a time. A sheet
// asked for while another shows waits for it to close. The key router and the self-check ask
// the host whether a sheet shows.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>

namespace quorvale::app {

class SheetHost : public QObject {
  Q_OBJECT

 public:
  explicit SheetHost(QWidget* window);

  bool hasSheet() const { return current_ != nullptr; }
  QDialog* current() const { return current_; }

  // Shows `sheet` (parented to the window, deleted once closed) now or after the sheets before
  // it; `finished` runs once it has closed, whoever closed it.
  void present(QDialog* sheet, std::function<void()> finished = {});
  // Closes `sheet` if it shows, or drops it if it still waits.
  void dismiss(QDialog* sheet);

  // The host of a window, if it has one.
  static SheetHost* of(const QWidget* window);

 private:
  struct Waiting {
    QPointer<QDialog> sheet;
    std::function<void()> finished;
  };
  void showNext();

  QPointer<QWidget> window_;
  QPointer<QDialog> current_;
  std::deque<Waiting> waiting_;
};

}  // namespace quorvale::app
