#include "app/workspace/sheet_host.hpp"

#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "app/settings/test_environment.hpp"
#include "app/workspace/sheet_fit.hpp"

namespace quorvale::app {

namespace {

const char* const hostProperty = "quorvale.sheetHost";

// Every dialog the host opens gets the test environment's preparation (the self-check makes
// it invisible and click-through).
void prepare(QDialog* dialog) {
  if (const TestEnvironment* environment = TestEnvironment::current())
    environment->prepareWindow(*dialog);
}

}  // namespace

SheetHost::SheetHost(QWidget* window) : QObject(window), window_(window) {
  window->setProperty(hostProperty, QVariant::fromValue(static_cast<QObject*>(this)));
  window->installEventFilter(this);
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)
    return QObject::eventFilter(watched, event);
  QDialog* sheet = current_.data();
  if (watched == window_.data()) {
    // A sheet asked for before its window showed opens now, over the window's place.
    if (type == QEvent::Show && !hasSheet() && !waiting_.empty()) showLater();
    if (sheet != nullptr && sheet->isVisible()) place(sheet);
  } else if (watched == sheet && type == QEvent::Resize && sheet->isVisible()) {
    place(sheet);  // a sheet whose content grows or shrinks stays centred
  }
  return QObject::eventFilter(watched, event);
}

SheetHost* SheetHost::of(const QWidget* window) {
  if (window == nullptr) return nullptr;
  return qobject_cast<SheetHost*>(window->property(hostProperty).value<QObject*>());
}

SheetHost& SheetHost::forWindow(QWidget* window) {
  if (SheetHost* host = of(window)) return *host;
  return *new SheetHost(window);
}

bool SheetHost::showsSheet(const QWidget* window) {
  const SheetHost* host = of(window);
  return host != nullptr && host->hasSheet();
}

bool SheetHost::hasSheet() const {
  return front() != nullptr;
}

QDialog* SheetHost::front() const {
  for (auto it = inFront_.rbegin(); it != inFront_.rend(); ++it)
    if (*it) return it->data();
  return current_;
}

void SheetHost::present(QDialog* sheet, std::function<void()> finished) {
  if (sheet == nullptr) return;
  if (sheet->parentWidget() != window_) sheet->setParent(window_, Qt::Dialog);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  waiting_.push_back({sheet, std::move(finished)});
  if (!hasSheet()) showNext();
}

void SheetHost::presentInFront(QDialog* dialog, std::function<void()> finished) {
  if (dialog == nullptr) return;
  // Over what shows now, so it is in front of it and answerable while it stays.
  QWidget* over = front() != nullptr ? static_cast<QWidget*>(front()) : window_.data();
  if (dialog->parentWidget() != over) dialog->setParent(over, dialog->windowFlags() | Qt::Dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  std::erase_if(inFront_, [](const QPointer<QDialog>& shown) { return shown.isNull(); });
  inFront_.emplace_back(dialog);
  connect(dialog, &QDialog::finished, this,
          [this, dialog = QPointer<QDialog>(dialog), finished = std::move(finished)] {
            std::erase_if(inFront_, [&](const QPointer<QDialog>& shown) {
              return shown.isNull() || shown == dialog;
            });
            keepInFrontOf(dialog);
            if (finished) finished();
            showLater();
          });
  // A dialog deleted unanswered (its window went) no longer holds back the sheets.
  connect(dialog, &QObject::destroyed, this, [this] { showLater(); });
  prepare(dialog);
  dialog->open();
}

void SheetHost::dismiss(QDialog* sheet) {
  if (sheet == nullptr) return;
  if (sheet == current_ || std::ranges::any_of(inFront_, [sheet](const QPointer<QDialog>& shown) {
        return shown == sheet;
      })) {
    sheet->reject();
    return;
  }
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    if (it->sheet == sheet) {
      auto finished = std::move(it->finished);
      waiting_.erase(it);
      sheet->deleteLater();
      if (finished) finished();
      return;
    }
  }
}

void SheetHost::showLater() {
  // The next sheet opens once what showed has gone, on a later turn of the loop.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!hasSheet()) showNext();
      },
      Qt::QueuedConnection);
}

void SheetHost::showNext() {
  // A window not shown yet has no place to hang a sheet from: its Show opens the sheet.
  if (const QWidget* window = window_.data(); window != nullptr && !window->isVisible()) return;
  while (!waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    if (!next.sheet) {
      if (next.finished) next.finished();
      continue;
    }
    current_ = next.sheet;
    connect(next.sheet, &QDialog::finished, this,
            [this, sheet = next.sheet, finished = std::move(next.finished)] {
              if (current_ == sheet) current_ = nullptr;
              keepInFrontOf(sheet);
              if (finished) finished();
              showLater();
            });
    prepare(next.sheet);
    next.sheet->installEventFilter(this);
    // Placed before it maps, so the window manager opens it there, and again once shown, now
    // that its frame is known.
    place(next.sheet);
    next.sheet->open();
    place(next.sheet);
    return;
  }
}

void SheetHost::keepInFrontOf(QDialog* closed) {
  // What stood in front of a dialog that closed would go with it: it moves to the window and
  // stays open.
  QWidget* window = window_.data();
  if (closed == nullptr || window == nullptr) return;
  for (const QPointer<QDialog>& shown : inFront_) {
    QDialog* dialog = shown.data();
    if (dialog == nullptr || dialog->parentWidget() != closed) continue;
    dialog->setParent(window, dialog->windowFlags());
    dialog->show();
  }
}

void SheetHost::place(QDialog* sheet) const {
  // As a sheet sits: centred on the window, hanging from the top of its content.
  const QWidget* window = window_.data();
  if (window == nullptr || !window->isVisible()) return;
  const std::optional<QRect> area = sheetScreenArea(*sheet);
  if (!sheet->isVisible()) {
    fitSheetToContent(*sheet);
  } else if (area && sheet->height() > sheetRoom(*sheet, *area)) {
    // Its frame is known now, and taller than the sheet's first estimate of it.
    fitSheetToContent(*sheet);
  }
  const QRect content = window->geometry();
  const QSize size = sheet->frameGeometry().size();
  QPoint at(content.x() + (content.width() - size.width()) / 2, content.y());
  // Hanging from a window low on its screen, it moves up (over the window's title bar if it
  // must) rather than past the screen's bottom edge.
  if (area) at.setY(std::max(area->top(), std::min(at.y(), area->bottom() + 1 - size.height())));
  if (sheet->frameGeometry().topLeft() != at) sheet->move(at);
}

}  // namespace quorvale::app
