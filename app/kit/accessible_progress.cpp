#include "app/kit/accessible_progress.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <algorithm>

namespace quorvale::app {

namespace {

class ProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit ProgressAccessible(QWidget* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QStringLiteral("%1%").arg(percent());
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = false;
    return s;
  }

  QVariant currentValue() const override { return percent(); }
  // The bar follows the work; nobody sets it.
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  int percent() const {
    const AccessibleProgress* progress = accessibleProgress(widget());
    return progress != nullptr ? progress->percent() : 0;
  }
};

QAccessibleInterface* progressFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  return widget != nullptr && accessibleProgress(widget) != nullptr ? new ProgressAccessible(widget)
                                                                    : nullptr;
}

}  // namespace

AccessibleProgress::AccessibleProgress(QWidget* bar, std::chrono::milliseconds pause)
    : QObject(bar),
      bar_(bar),
      pacer_(new NoticePacer(
          this, [this] { return tell(); }, pause)) {
  static const bool installed = [] {
    QAccessible::installFactory(progressFactory);
    return true;
  }();
  (void)installed;
  // An interface Qt made before this one existed (setting an accessible name makes one) goes,
  // so the next question gets the bar's own.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(bar);
      made != nullptr && dynamic_cast<ProgressAccessible*>(made) == nullptr)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void AccessibleProgress::setPercent(int percent) {
  percent = std::clamp(percent, 0, 100);
  if (percent == percent_) return;
  percent_ = percent;
  pacer_->changed(percent == 0 || percent == 100);
}

bool AccessibleProgress::tell() {
  // A value back where it was told last needs no word.
  if (percent_ == told_ || !QAccessible::isActive()) return false;
  told_ = percent_;
  QAccessibleValueChangeEvent event(bar_, percent_);
  QAccessible::updateAccessibility(&event);
  return true;
}

AccessibleProgress* accessibleProgress(const QWidget* bar) {
  if (bar == nullptr) return nullptr;
  // The class has no meta-object of its own, so it is told apart by its C++ type.
  for (QObject* child : bar->children())
    if (auto* progress = dynamic_cast<AccessibleProgress*>(child)) return progress;
  return nullptr;
}

}  // namespace quorvale::app
