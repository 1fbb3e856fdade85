#pragma once

// One-line descriptions of the application's windows for the failure details of waits that
// ran out: what is open, whether it shows, and which sheet or modal window is up.

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace quorvale::selfcheck {

// The class name without its namespace ("MainWindow").
std::string shortClassName(const QObject& object);

// "MainWindow “Untitled — Quorvale” visible=true".
std::string windowVisibilityLine(const QWidget& window);
// "MainWindow “Untitled — Quorvale” sheet=ExportSheet", or "sheet=none" without a sheet.
std::string windowSheetLine(const QWidget& window, const QWidget* sheet);
// "nil" when no window is modal, else "Optional(" + Qt's debug text of the modal widget + ")".
std::string modalWindowText(const QWidget* modal);

// The application's top-level windows, dialogs and panels included (Qt keeps no order of
// its own among them).
std::vector<QWidget*> applicationWindows();

}  // namespace quorvale::selfcheck
