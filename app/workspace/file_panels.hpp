#pragma once

// The open and save panels of a window: Qt's own file dialog everywhere (the same offscreen
// and on every desktop), with a message above its list, opened with `open()` so no nested
// event loop runs. The window's sheet host shows it in front of the sheet or alert the window
// shows, else of the window; without a window it stands on its own and holds back no other
// window. The dialog deletes itself when it closes.

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::app {

// A panel for `window` (or none), not yet shown. An empty `acceptLabel`
// keeps Qt's own ("Open", "Save"); an empty `message` shows none. Its file types show by their
// names alone ("Images", not their patterns), and it opens large enough for its columns at the
// text size, within its window's screen.
QFileDialog* makeFilePanel(QWidget* window, const QString& title, const QString& acceptLabel,
                           const QString& message);
// Shows a panel made by makeFilePanel.
void openFilePanel(QFileDialog* panel);

// What the panel names in its name field or selects in its list, folders included, as
// absolute paths of items that exist; with nothing named or selected, a folder panel chooses
// the folder it shows.
QStringList chosenItems(QFileDialog& panel);
// Return in the panel's name field or list and its accept button take the chosen items,
// where Qt's dialog would enter a named or selected folder instead: the panel emits
// `filesSelected` with them (and `fileSelected` with the first) and closes as accepted. The
// button keeps its label and is enabled while something is chosen. The panel's folder is
// remembered for the next panel that takes folders.
void acceptChosenItems(QFileDialog* panel);
// Where a panel that takes folders opens: the folder of the last one accepted, else the
// user's Pictures folder, else the home folder.
QString foldersPanelStart();
// Return or the accept button with a typed path that ends in "/" opens that folder in the
// panel instead of taking it; true when it did.
bool enterTypedFolder(QFileDialog& panel);

// Where a panel choosing a file for the project opens (the soundtrack, the watermark image):
// the folder of the first of `near` whose folder exists (the file it replaces, the project's
// file, a photo), else the home folder.
QString projectFilePanelStart(const std::vector<std::filesystem::path>& near);

// Where an export's save panel opens: the folder of the last export chosen, else the folder of
// the project's file, else the home folder. Never the working directory, which may be anywhere
// (a read-only checkout, the root).
QString exportPanelStart(const std::optional<std::filesystem::path>& projectFile);
// Notes the folder of `chosen`, the file an export panel was confirmed with, for the next one.
void rememberExportFolder(const QString& chosen);

// "Label (*.[jJ][pP][gG] …)": the dialog matches its patterns in the letter case they have.
QString anyCaseNameFilter(const QString& label, const QStringList& suffixes);
// Name filters that match the photo types the core reads (and, with `cameraRaw`, every camera
// RAW type), in any letter case.
QString imageNameFilter(const QString& label, bool cameraRaw = true);
// The filter of the audio types the MIME database knows, in any letter case.
QString audioNameFilter();

// The filter of the project panels.
inline const QString projectNameFilter = QStringLiteral("Quorvale Project (*.quorvale)");

// A path as the core takes it, from the dialog's text.
std::filesystem::path localPath(const QString& path);

}  // namespace quorvale::app
