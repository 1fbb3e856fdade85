#pragma once

// Roles for plain widgets (a status bar, a notification), and messages assistive technology
// speaks: Qt's Linux bridge forwards no alert event, but a reader speaks a notification as it
// appears, so a message is a notification named by its text that tells listeners it appears.

#include <QAccessible>
#include <QString>

class QWidget;

namespace quorvale::app {

// Gives a plain widget a role of its own; the kit's controls take theirs from
// setKitAccessibleRole.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Makes `widget` a notification named `text` and described by `detail`, and has it spoken:
// at once when the widget is on screen, else when it is next shown.
void announceAccessibly(QWidget* widget, const QString& text, const QString& detail = {});

}  // namespace quorvale::app
