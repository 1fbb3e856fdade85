#include "app/kit/menu_focus.hpp"

#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace quorvale::app {

namespace {

constexpr const char* watcherName = "menuFocusReturn";

bool isEscape(const QEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(event);
  return key.key() == Qt::Key_Escape && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Watches one bar and its menus. The widget the keys go back to is the one the window's focus
// was on when a menu of the bar opened, or when the bar itself took the focus (Alt alone).
class FocusReturn : public QObject {
 public:
  explicit FocusReturn(QMenuBar& bar) : QObject(&bar), bar_(bar) {
    setObjectName(QString::fromLatin1(watcherName));
    bar.installEventFilter(this);
    for (QAction* title : bar.actions()) watch(title->menu());
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
      if (now == &bar_ && ownsTheKeysBefore(old)) before_ = old;
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &bar_) {
      if (event->type() == QEvent::ActionAdded)
        watch(static_cast<QActionEvent*>(event)->action()->menu());
      if (!isEscape(*event)) return false;
      giveTheKeysBack();
      return true;
    }
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu == nullptr) return false;
    if (event->type() == QEvent::Show) {
      // Opened from the keyboard the bar may hold the focus already: the widget before it
      // stays the one.
      if (QWidget* focus = bar_.window()->focusWidget(); focus != &bar_) before_ = focus;
      return false;
    }
    if (!isEscape(*event)) return false;
    menu->hide();
    giveTheKeysBack();
    return true;
  }

 private:
  void watch(QMenu* menu) {
    if (menu != nullptr) menu->installEventFilter(this);
  }

  bool ownsTheKeysBefore(const QWidget* widget) const {
    return widget != nullptr && widget->window() == bar_.window() &&
           qobject_cast<const QMenuBar*>(widget) == nullptr &&
           qobject_cast<const QMenu*>(widget) == nullptr;
  }

  // The bar lets go of the keyboard once it loses the focus, so the letters are no longer the
  // menus' titles'.
  void giveTheKeysBack() {
    QWidget* back = before_.data();
    before_.clear();
    if (back != nullptr && back->isVisible() && back->isEnabled())
      back->setFocus(Qt::MenuBarFocusReason);
    else if (bar_.hasFocus())
      bar_.clearFocus();
  }

  QMenuBar& bar_;
  QPointer<QWidget> before_;
};

}  // namespace

void returnFocusOnEscape(QMenuBar& bar) {
  if (bar.findChild<QObject*>(QString::fromLatin1(watcherName), Qt::FindDirectChildrenOnly) ==
      nullptr)
    new FocusReturn(bar);
}

}  // namespace quorvale::app
