#include "app/workspace/sheet_fit.hpp"

#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "app/settings/test_environment.hpp"

namespace quorvale::app {

namespace {

// The window the sheet hangs from, else the sheet itself.
const QWidget& hostOf(const QWidget& sheet) {
  const QWidget* parent = sheet.parentWidget();
  return parent != nullptr ? *parent->window() : sheet;
}

// The height the window manager's frame adds to `window`; 0 before it is known.
int frameHeight(const QWidget& window) {
  return window.frameGeometry().height() - window.geometry().height();
}

}  // namespace

std::optional<QRect> sheetScreenArea(const QWidget& sheet) {
  if (TestEnvironment::current() != nullptr) return std::nullopt;
  const QScreen* screen = hostOf(sheet).screen();
  if (screen == nullptr) return std::nullopt;
  return screen->availableGeometry();
}

int sheetRoom(const QWidget& sheet, QRect area) {
  int frame = sheet.isVisible() ? frameHeight(sheet) : 0;
  if (frame <= 0) frame = frameHeight(hostOf(sheet));
  return std::max(1, area.height() - std::max(0, frame));
}

void fitSheetToContent(QWidget& sheet) {
  const std::optional<QRect> area = sheetScreenArea(sheet);
  fitSheetToContent(sheet, area ? std::optional(sheetRoom(sheet, *area)) : std::nullopt);
}

void fitSheetToContent(QWidget& sheet, std::optional<int> roomHeight) {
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
  int height = sheet.hasHeightForWidth() ? sheet.heightForWidth(width) : hint.height();
  // A sheet taller than its screen's room scrolls its body instead; its minimum (the header,
  // the footer and a few rows) stands on a screen smaller still.
  if (roomHeight) height = std::min(height, *roomHeight);
  sheet.resize(width, std::clamp(height, sheet.minimumHeight(), sheet.maximumHeight()));
}

}  // namespace quorvale::app
