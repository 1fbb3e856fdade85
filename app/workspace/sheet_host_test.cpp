#include "app/workspace/sheet_host.hpp"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "app/platform/qt_test_support.hpp"

namespace quorvale::app {
namespace sheet_host_test {

using qt_test::processEventsUntil;
using qt_test::processPendingEvents;

// Where a sheet hangs from its window: centred on it, at the top of its content.
QPoint hangingPlace(const QWidget& window, const QDialog& sheet) {
  const QRect content = window.geometry();
  return {content.x() + (content.width() - sheet.frameGeometry().width()) / 2, content.y()};
}

// Whether the sheet still lives and shows.
bool shows(const QPointer<QDialog>& sheet) {
  const QDialog* dialog = sheet.data();
  return dialog != nullptr && dialog->isVisible();
}

QDialog* sheetOf(QWidget* window, QSize size) {
  auto* sheet = new QDialog(window);
  sheet->resize(size);
  return sheet;
}

// A sheet asked for before its window shows opens once the window has its place, over it; it
// follows the window as the window moves and changes size, and stays centred when its own
// content makes it taller or wider.
TEST(SheetHost, ASheetHangsFromItsWindowWhereverTheWindowGoes) {
  QWidget window;
  window.resize(900, 600);
  SheetHost host(&window);
  QPointer<QDialog> sheet = sheetOf(&window, {400, 300});
  host.present(sheet);
  processPendingEvents();
  EXPECT_FALSE(shows(sheet)) << "opened before its window had a place";

  window.move(731, 297);
  window.show();
  ASSERT_TRUE(processEventsUntil([&] { return shows(sheet); }));
  processPendingEvents();
  EXPECT_EQ(sheet->frameGeometry().topLeft(), hangingPlace(window, *sheet));

  const struct {
    const char* change;
    QRect window;
    QSize sheet;
  } steps[] = {
      {"window moved", {120, 80, 900, 600}, {400, 300}},
      {"window wider", {120, 80, 1300, 700}, {400, 300}},
      {"sheet grows", {120, 80, 1300, 700}, {520, 460}},
      {"window moved back", {600, 120, 1100, 650}, {520, 460}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    window.setGeometry(step.window);
    sheet->resize(step.sheet);
    processPendingEvents();
    ASSERT_TRUE(processEventsUntil([&] {
      return sheet->frameGeometry().topLeft() == hangingPlace(window, *sheet);
    })) << sheet->frameGeometry().x()
        << "," << sheet->frameGeometry().y() << " for the window at " << window.geometry().x()
        << "," << window.geometry().y();
  }
  sheet->reject();
}

// A sheet opens as tall as its content, also when that is more than two thirds of the screen
// (where a window's own adjustment would stop it and squeeze its rows).
TEST(SheetHost, ASheetOpensAsTallAsItsContent) {
  class Tall : public QWidget {
   public:
    explicit Tall(int height) : height_(height) {}
    QSize sizeHint() const override { return {400, height_}; }
    QSize minimumSizeHint() const override { return {400, 50}; }

   private:
    int height_;
  };
  QWidget window;
  window.setGeometry(100, 100, 800, 600);
  window.show();
  SheetHost host(&window);
  const int tall = window.screen()->availableGeometry().height() * 9 / 10;
  auto* sheet = new QDialog(&window);
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new Tall(tall));
  host.present(sheet);
  ASSERT_TRUE(processEventsUntil([&] { return sheet->isVisible(); }));
  EXPECT_EQ(sheet->height(), tall);
  sheet->reject();
}

// The next sheet in line is placed as the first was, not where the window stood when it was
// asked for.
TEST(SheetHost, AWaitingSheetOpensOverTheWindowsPlaceWhenItsTurnComes) {
  QWidget window;
  window.setGeometry(100, 100, 800, 600);
  window.show();
  SheetHost host(&window);
  QPointer<QDialog> first = sheetOf(&window, {300, 200});
  QPointer<QDialog> second = sheetOf(&window, {500, 250});
  host.present(first);
  host.present(second);
  processPendingEvents();
  window.move(400, 150);
  first->accept();
  ASSERT_TRUE(processEventsUntil([&] { return shows(second); }));
  processPendingEvents();
  EXPECT_EQ(second->frameGeometry().topLeft(), hangingPlace(window, *second));
  second->reject();
}

}  // namespace sheet_host_test
}  // namespace quorvale::app
