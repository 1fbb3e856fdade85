#pragma once

// The open and save panels of a window: Qt's own file dialog everywhere (the same offscreen
// and on every desktop), with a message above its list, opened with `open()` so no nested
// event loop runs. It attaches to the sheet the window shows, else to the window; without a
// window it is application-modal. The dialog deletes itself when it closes.

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvale::app {

// The window-modal dialog the window shows now (its sheet), else the window itself.
QWidget* panelParent(QWidget* window);

QFileDialog* makeFilePanel(QWidget* window, const QString& title, const QString& acceptLabel,
                           const QString& message);

// Name filters that match the photo types the core reads, in any letter case.
QString imageNameFilter(const QString& label);
QStringList imageNamePatterns();

// A path as the core takes it, from the dialog's text.
std::filesystem::path localPath(const QString& path);

}  // namespace quorvale::app
