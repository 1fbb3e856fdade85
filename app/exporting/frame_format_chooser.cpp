/*
 * Ties a save dialog's selected name filter to the format and to the extension of the suggested
 * name. The constructor selects PNG before connecting the signal, then calls updatePanel() itself;
 * later filter changes set the format and run the same update.
 */
#include "app/exporting/frame_format_chooser.hpp"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace quorvale::app {

FrameFormatChooser::FrameFormatChooser(QFileDialog* panel, QString baseName)
    : QObject(panel), panel_(panel), baseName_(std::move(baseName)) {
  panel->setNameFilters({pngFilter, jpegFilter});
  panel->setLabelText(QFileDialog::FileType, QStringLiteral("Format:"));
  if (auto* menu = panel->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
    menu->setAccessibleName(QStringLiteral("Image format"));
  panel->selectNameFilter(pngFilter);
  connect(panel, &QFileDialog::filterSelected, this, &FrameFormatChooser::filterSelected);
  updatePanel();
}

void FrameFormatChooser::filterSelected(const QString& filter) {
  // A filter text other than jpegFilter selects PNG.
  format_ = filter == jpegFilter ? StillExporter::Format::jpeg : StillExporter::Format::png;
  updatePanel();
}

QString FrameFormatChooser::typedName() const {
  // A dialog without this child widget falls back to its first selected file, or to an empty name.
  if (auto* field = panel_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    return field->text();
  const QStringList selected = panel_->selectedFiles();
  return selected.isEmpty() ? QString() : QFileInfo(selected.front()).fileName();
}

void FrameFormatChooser::updatePanel() {
  if (!panel_) return;
  const bool jpeg = format_ == StillExporter::Format::jpeg;
  panel_->setDefaultSuffix(jpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
  const QString typed = typedName().trimmed();
  // Only the last extension is dropped: "take.2.png" becomes "take.2", then "take.2.jpg" for JPEG.
  const QString stem = typed.isEmpty() ? baseName_ : QFileInfo(typed).completeBaseName();
  panel_->selectFile(stem + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png")));
}

}  // namespace quorvale::app
