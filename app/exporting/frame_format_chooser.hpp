#pragma once

// The format choice of the Export Frame save panel: the panel's own file-type menu, labelled
// "Format:", offers PNG and JPEG; choosing one swaps the extension of the typed name, or
// offers the base name when nothing is typed.

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/export/still_exporter.hpp"

class QFileDialog;

namespace quorvale::app {

class FrameFormatChooser : public QObject {
  Q_OBJECT

 public:
  static inline const QString pngFilter = QStringLiteral("PNG — lossless (*.png)");
  static inline const QString jpegFilter = QStringLiteral("JPEG — smaller file (*.jpg)");

  // Sets the panel up (filters, label, PNG and the base name) and lives as the panel's child.
  FrameFormatChooser(QFileDialog* panel, QString baseName);

  StillExporter::Format format() const { return format_; }
  const QString& baseName() const { return baseName_; }

  // The panel's name for the current format: the typed name without its extension, else the
  // base name, then ".png" or ".jpg".
  void updatePanel();

 private:
  void filterSelected(const QString& filter);
  QString typedName() const;

  QPointer<QFileDialog> panel_;
  QString baseName_;
  StillExporter::Format format_ = StillExporter::Format::png;
};

}  // namespace quorvale::app
