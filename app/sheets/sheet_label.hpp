#pragma once

// The plain text pieces the export sheet's parts are made of: a label in the system font at a
// scaled size and colour, and the 1-point separator line between the sheet's bands.

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace quorvale::app {

// `points` is the size at the small text size. An empty name leaves the object unnamed.
QLabel* sheetLabel(const QString& name, double points, QColor colour, bool bold = false);
QWidget* separatorLine();

}  // namespace quorvale::app
