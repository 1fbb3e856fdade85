#pragma once

// What assistive technology is told while a test runs: every accessibility event, with what
// its object said at that moment. Accessibility is switched on for the while, as a reader's
// arrival switches it on (Qt sends no event while it is off, and the offscreen platform never
// turns it on itself). Events Qt's Linux bridge would drop or complain about (a
// value change on an object with no Value interface) are told apart, since a reader never
// hears them.

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

namespace quorvale::app::testing {

struct AccessibleEventRecord {
  QAccessible::Event type = QAccessible::InvalidEvent;
  QPointer<QObject> object;  // absent for the painted views' items
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  QString description;
  QString value;
  bool hasValueInterface = false;
  QAccessible::State changed;  // of a state change
};

// Assistive technology listening for the while: whether it listens is the platform's to say,
// and the offscreen platform says no, so a test switches it on through the platform's
// interface, as a reader's arrival does, and puts back what was there.
class AccessibilityListening {
 public:
  AccessibilityListening()
      : platform_(QGuiApplicationPrivate::platformIntegration()->accessibility()),
        wasActive_(QAccessible::isActive()) {
    if (platform_ != nullptr) platform_->setActive(true);
  }
  ~AccessibilityListening() {
    if (platform_ != nullptr) platform_->setActive(wasActive_);
  }
  AccessibilityListening(const AccessibilityListening&) = delete;
  AccessibilityListening& operator=(const AccessibilityListening&) = delete;

 private:
  QPlatformAccessibility* platform_;
  bool wasActive_;
};

class AccessibleEventLog {
 public:
  AccessibleEventLog() : oldHandler_(QAccessible::installUpdateHandler(&record)) {
    current() = this;
  }
  ~AccessibleEventLog() {
    QAccessible::installUpdateHandler(oldHandler_);
    current() = nullptr;
  }
  AccessibleEventLog(const AccessibleEventLog&) = delete;
  AccessibleEventLog& operator=(const AccessibleEventLog&) = delete;

  const std::vector<AccessibleEventRecord>& events() const { return events_; }
  void clear() { events_.clear(); }

  std::vector<AccessibleEventRecord> of(QAccessible::Event type) const {
    std::vector<AccessibleEventRecord> out;
    for (const AccessibleEventRecord& e : events_)
      if (e.type == type) out.push_back(e);
    return out;
  }
  std::vector<AccessibleEventRecord> from(const QObject* object) const {
    std::vector<AccessibleEventRecord> out;
    for (const AccessibleEventRecord& e : events_)
      if (e.object == object) out.push_back(e);
    return out;
  }
  // Value changes the bridge refuses: no Value interface, and no combo box.
  std::vector<AccessibleEventRecord> unforwardedValueChanges() const {
    std::vector<AccessibleEventRecord> out;
    for (const AccessibleEventRecord& e : of(QAccessible::ValueChanged))
      if (!e.hasValueInterface && e.role != QAccessible::ComboBox) out.push_back(e);
    return out;
  }

 private:
  static AccessibleEventLog*& current() {
    static AccessibleEventLog* log = nullptr;
    return log;
  }
  static void record(QAccessibleEvent* event) {
    AccessibleEventLog* log = current();
    if (log == nullptr) return;
    AccessibleEventRecord r;
    r.type = event->type();
    r.object = event->object();
    if (QAccessibleInterface* face = event->accessibleInterface(); face && face->isValid()) {
      r.role = face->role();
      r.name = face->text(QAccessible::Name);
      r.description = face->text(QAccessible::Description);
      r.value = face->text(QAccessible::Value);
      r.hasValueInterface = face->valueInterface() != nullptr;
    }
    if (r.type == QAccessible::StateChanged)
      r.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    log->events_.push_back(std::move(r));
  }

  QAccessible::UpdateHandler oldHandler_;
  AccessibilityListening listening_;
  std::vector<AccessibleEventRecord> events_;
};

}  // namespace quorvale::app::testing
