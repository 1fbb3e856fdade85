#include "app/workspace/sheet_fit.hpp"

#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace quorvale::app {

void fitSheetToContent(QWidget& sheet) {
  // Everything measures afresh: content changed while the sheet was hidden leaves the measures
  // kept of it by the layouts around it standing, since a hidden widget asks nothing of them.
  for (QWidget* widget : sheet.findChildren<QWidget*>()) widget->updateGeometry();
  for (QLayout* layout : sheet.findChildren<QLayout*>()) layout->invalidate();
  if (QLayout* layout = sheet.layout()) layout->activate();
  QSize hint = sheet.sizeHint();
  if (!hint.isValid()) return;  // nothing to measure: the size it was given stands
  hint = hint.expandedTo(sheet.minimumSize()).boundedTo(sheet.maximumSize());
  const int width =
      sheet.minimumWidth() == sheet.maximumWidth() ? sheet.minimumWidth() : hint.width();
  const int height = sheet.hasHeightForWidth() ? sheet.heightForWidth(width) : hint.height();
  sheet.resize(width, std::clamp(height, sheet.minimumHeight(), sheet.maximumHeight()));
}

}  // namespace quorvale::app
