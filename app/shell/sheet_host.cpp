/*
 * Queues one window's dialogs and shows them one after another. present() adds a sheet to
 * waiting_, showNext() moves the front one to current_ and opens it, and its finished signal
 * clears current_ and posts the next round. Sheets are held weakly, as they can be destroyed while
 * they wait.
 */
#include "app/shell/sheet_host.hpp"

#include <QWidget>

#include "app/kit/sheet_window.hpp"

namespace quorvale::app {

namespace {

const char* const hostProperty = "quorvale.sheetHost";

}  // namespace

SheetHost::SheetHost(QWidget* window) : QObject(window), window_(window) {
  window->setProperty(hostProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

SheetHost* SheetHost::of(const QWidget* window) {
  if (window == nullptr) return nullptr;
  return qobject_cast<SheetHost*>(window->property(hostProperty).value<QObject*>());
}

void SheetHost::present(QDialog* sheet, std::function<void()> finished) {
  if (sheet == nullptr) return;
  // The flag must be passed again: setParent without it would turn the dialog into a child drawn
  // inside the window.
  if (sheet->parentWidget() != window_) sheet->setParent(window_, Qt::Dialog);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  waiting_.push_back({sheet, std::move(finished)});
  if (!current_) showNext();
}

void SheetHost::dismiss(QDialog* sheet) {
  if (sheet == nullptr) return;
  if (sheet == current_) {
    // The finished signal then runs the callback and brings on the next sheet.
    sheet->reject();
    return;
  }
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    if (it->sheet == sheet) {
      // Taken out before erase destroys the entry, and run last because it may call present() and
      // change the queue. A waiting sheet was never opened, so no signal would run it.
      auto finished = std::move(it->finished);
      waiting_.erase(it);
      sheet->deleteLater();
      if (finished) finished();
      return;
    }
  }
}

void SheetHost::showNext() {
  while (!waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    // Destroyed while waiting: its callback still runs, and the loop goes on.
    if (!next.sheet) {
      if (next.finished) next.finished();
      continue;
    }
    current_ = next.sheet;
    connect(next.sheet, &QDialog::finished, this,
            [this, sheet = next.sheet, finished = std::move(next.finished)] {
              if (current_ == sheet) current_ = nullptr;
              if (finished) finished();
              // The next sheet opens once this one has gone, on a later turn of the loop.
              QMetaObject::invokeMethod(
                  this,
                  [this] {
                    // Checked again because the callback may have presented another sheet
                    // meanwhile.
                    if (!current_) showNext();
                  },
                  Qt::QueuedConnection);
            });
    prepareSheetWindow(next.sheet);
    next.sheet->open();
    // As a sheet sits: centred on the window, at its top.
    if (const QWidget* window = window_.data(); window != nullptr) {
      // Settles the width first, since the centring uses it: a 360 wide sheet on a 1200 wide
      // window starts 420 in.
      next.sheet->adjustSize();
      const QRect frame = window->geometry();
      next.sheet->move(frame.x() + (frame.width() - next.sheet->width()) / 2, frame.y());
    }
    return;
  }
}

}  // namespace quorvale::app
