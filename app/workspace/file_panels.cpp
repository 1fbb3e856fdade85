#include "app/workspace/file_panels.hpp"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <tuple>

#include "core/platform/image_types.hpp"

namespace quorvale::app {

QWidget* panelParent(QWidget* window) {
  if (window == nullptr) return nullptr;
  QWidget* sheet = nullptr;
  for (QDialog* dialog : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
    if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal &&
        qobject_cast<QFileDialog*>(dialog) == nullptr)
      sheet = dialog;
  return sheet != nullptr ? sheet : window;
}

QFileDialog* makeFilePanel(QWidget* window, const QString& title, const QString& acceptLabel,
                           const QString& message) {
  auto* dialog = new QFileDialog(panelParent(window), title);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->setLabelText(QFileDialog::Accept, acceptLabel);
  if (!message.isEmpty()) {
    // Qt's dialog has no message of its own: every row of its grid moves down one to make
    // room for it above the list.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
      std::vector<std::tuple<QLayoutItem*, int, int, int, int>> items;
      while (grid->count() > 0) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(0, &row, &column, &rows, &columns);
        items.emplace_back(grid->takeAt(0), row, column, rows, columns);
      }
      for (auto& [item, row, column, rows, columns] : items)
        grid->addItem(item, row + 1, column, rows, columns);
      auto* label = new QLabel(message, dialog);
      label->setObjectName(QStringLiteral("panelMessage"));
      label->setWordWrap(true);
      grid->addWidget(label, 0, 0, 1, grid->columnCount());
    }
  }
  return dialog;
}

QStringList imageNamePatterns() {
  QStringList patterns;
  const auto& readable = readableImageTypes();
  for (const ImageType& type : imageTypes()) {
    if (!type.isCameraRaw && !readable.contains(std::string(type.identifier))) continue;
    for (std::string_view extension : type.extensions) {
      // "*.[jJ][pP][gG]": the dialog's own matching follows letter case.
      QString pattern = QStringLiteral("*.");
      for (const QChar c : QString::fromUtf8(extension.data(), qsizetype(extension.size()))) {
        if (c.toLower() == c.toUpper()) {
          pattern += c;
        } else {
          pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        }
      }
      if (!patterns.contains(pattern)) patterns.append(pattern);
    }
  }
  return patterns;
}

QString imageNameFilter(const QString& label) {
  return QStringLiteral("%1 (%2)").arg(label, imageNamePatterns().join(QLatin1Char(' ')));
}

std::filesystem::path localPath(const QString& path) {
  return std::filesystem::path(path.toStdString());
}

}  // namespace quorvale::app
