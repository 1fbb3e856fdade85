#include "app/kit/accessible_notice.hpp"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace quorvale::app {

namespace {

constexpr const char* plainRoleProperty = "quorvale.plainAccessibleRole";

QAccessibleInterface* plainRoleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  const QVariant role = widget->property(plainRoleProperty);
  if (!role.isValid()) return nullptr;
  return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

void tellListeners(QWidget* widget, QAccessible::Event type) {
  QAccessibleEvent event(widget, type);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
  static const bool installed = [] {
    QAccessible::installFactory(plainRoleFactory);
    return true;
  }();
  (void)installed;
  if (widget->property(plainRoleProperty).toInt() == static_cast<int>(role)) return;
  widget->setProperty(plainRoleProperty, static_cast<int>(role));
  // An interface Qt made before (setting a name makes one) goes, so the next question gets
  // one with this role.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
      made != nullptr && made->role() != role)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void announceAccessibly(QWidget* widget, const QString& text, const QString& detail) {
  setAccessibleRole(widget, QAccessible::Notification);
  widget->setAccessibleName(text);
  widget->setAccessibleDescription(detail);
  // A widget that is shown already appears again to listeners; one that is hidden tells them
  // itself when it is shown.
  if (!QAccessible::isActive() || !widget->isVisible()) return;
  tellListeners(widget, QAccessible::ObjectHide);
  tellListeners(widget, QAccessible::ObjectShow);
}

}  // namespace quorvale::app
