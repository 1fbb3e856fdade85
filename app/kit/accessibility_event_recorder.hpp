#pragma once

// Records what a screen reader on Linux would hear of the accessibility events a test causes:
// each event as the Qt 6.4 AT-SPI bridge turns it into a signal, and nothing for the kinds that
// bridge drops. A focus event becomes a focus signal; Selection, SelectionAdd and
// SelectionRemove a "selected" state change with the object's selected state; a state change a
// "checked" one only when the checked state is among those changed (the bridge reads no other
// flag but the window's active state); name and description changes their property changes; a
// value change a value property change only from an object with a Value interface (a combo box
// becomes a name change and a selection change; anything else only a warning in the log).

#include <QAccessible>
#include <QAccessibleEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "app/kit/accessibility_events_test_support.hpp"

namespace quorvale::app::testing {

struct HeardEvent {
  QString signal;  // "focus", "state-changed:selected", "property-change:accessible-name", …
  int detail = 0;  // the state's new value for a state change, else 0
  QPointer<QObject> object;
  QAccessibleInterface* face = nullptr;  // the element the signal comes from
  QString name;                          // its name when the signal was sent
  QString description;
  QAccessible::Role role = QAccessible::NoRole;
};

class AccessibleEventRecorder {
 public:
  AccessibleEventRecorder() {
    current() = this;
    previous_ = QAccessible::installUpdateHandler(&AccessibleEventRecorder::handle);
  }
  ~AccessibleEventRecorder() {
    QAccessible::installUpdateHandler(previous_);
    current() = nullptr;
  }
  AccessibleEventRecorder(const AccessibleEventRecorder&) = delete;
  AccessibleEventRecorder& operator=(const AccessibleEventRecorder&) = delete;

  // The signals sent since the last clear, and the bridge's warnings since the start.
  std::vector<HeardEvent> heard;
  std::vector<QString> warnings;
  void clear() { heard.clear(); }

  // The signals of that kind, in order.
  std::vector<HeardEvent> of(const QString& signal) const {
    std::vector<HeardEvent> found;
    for (const HeardEvent& event : heard)
      if (event.signal == signal) found.push_back(event);
    return found;
  }

 private:
  static AccessibleEventRecorder*& current() {
    static AccessibleEventRecorder* recorder = nullptr;
    return recorder;
  }

  static void handle(QAccessibleEvent* event) {
    AccessibleEventRecorder* self = current();
    QAccessibleInterface* face = event->accessibleInterface();
    if (self == nullptr || face == nullptr) return;
    const auto send = [&](const char* signal, int detail = 0) {
      self->heard.push_back({QString::fromLatin1(signal), detail, face->object(), face,
                             face->text(QAccessible::Name), face->text(QAccessible::Description),
                             face->role()});
    };
    switch (event->type()) {
      case QAccessible::Focus:
        send("focus", 1);
        break;
      case QAccessible::Selection:
      case QAccessible::SelectionAdd:
      case QAccessible::SelectionRemove:
        send("state-changed:selected", face->state().selected ? 1 : 0);
        break;
      case QAccessible::StateChanged: {
        const auto& changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        if (changed.checked)
          send("state-changed:checked", face->state().checked ? 1 : 0);
        else if (changed.active && face->role() == QAccessible::Window)
          send("window:activate", face->state().active ? 1 : 0);
        break;
      }
      case QAccessible::NameChanged:
        send("property-change:accessible-name");
        break;
      case QAccessible::DescriptionChanged:
        send("property-change:accessible-description");
        break;
      case QAccessible::ValueChanged:
        if (face->valueInterface() != nullptr) {
          send("property-change:accessible-value");
        } else if (face->role() == QAccessible::ComboBox) {
          send("property-change:accessible-name");
          send("selection-changed");
        } else {
          self->warnings.push_back(QStringLiteral("ValueChanged event and no ValueInterface: ") +
                                   face->text(QAccessible::Name));
        }
        break;
      case QAccessible::ObjectShow:
        send("state-changed:showing", 1);
        break;
      case QAccessible::ObjectHide:
        send("state-changed:showing", 0);
        break;
      case QAccessible::TextInserted:
      case QAccessible::TextRemoved:
      case QAccessible::TextUpdated:
        send("text-changed");
        break;
      default:
        break;
    }
  }

  AccessibilityListening listening_;
  QAccessible::UpdateHandler previous_ = nullptr;
};

}  // namespace quorvale::app::testing
