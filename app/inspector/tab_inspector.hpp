#pragma once

// What the four tab inspectors share: a change asks for one refresh on the next turn of the
// event loop, however many arrive in one turn, and a hidden tab only notes that it is out of
// date and refreshes when it is shown again.

#include <QTimer>
#include <QWidget>

namespace quorvale::app {

class TabInspector : public QWidget {
 public:
  using QWidget::QWidget;

  // Brings the tab up to date now.
  virtual void refreshNow() = 0;

 protected:
  void scheduleRefresh() {
    dirty_ = true;
    if (scheduled_ || !isVisible()) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
      scheduled_ = false;
      if (isVisible()) refreshNow();
    });
  }

  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (dirty_) refreshNow();
  }

  bool dirty_ = true;  // a change came in since the last refresh

 private:
  bool scheduled_ = false;
};

}  // namespace quorvale::app
