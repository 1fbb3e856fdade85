#include "app/kit/menu_focus.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "app/kit/kit_test_support.hpp"

namespace quorvale::app {
namespace menu_focus_test {

// A key as the window system delivers it: to the open menu, else to the window.
void type(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* popup = QApplication::activePopupWidget();
  if (popup == nullptr && QApplication::activeWindow() != &window)
    QApplication::setActiveWindow(&window);
  QTest::keyClick((popup != nullptr ? popup : &window)->windowHandle(), key, modifiers);
  QCoreApplication::processEvents();
}

}  // namespace menu_focus_test

// Escape from the bar's menu hands the keys back to the field that had them; when that field
// has gone meanwhile, the bar lets go of them all the same, so no letter opens a menu.
TEST(MenuFocus, EscapeGivesTheKeysBackOrLetsGoOfThem) {
  using menu_focus_test::type;
  for (const bool fieldGoes : {false, true}) {
    SCOPED_TRACE(fieldGoes ? "the field went away meanwhile" : "the field had them");
    QMainWindow window;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* field = new QLineEdit;
    auto* other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    window.setCentralWidget(content);
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    int runs = 0;
    file->addAction(QStringLiteral("&Fetch"), [&runs] { ++runs; });
    returnFocusOnEscape(*window.menuBar());
    ASSERT_TRUE(testing::showActive(window));
    field->setFocus(Qt::TabFocusReason);

    type(window, Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), file);
    if (fieldGoes) field->hide();
    type(window, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), fieldGoes ? nullptr : field);

    type(window, Qt::Key_F);
    type(window, Qt::Key_F);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(field->text(), fieldGoes ? QString() : QStringLiteral("ff"));
    EXPECT_EQ(other->text(), QString());
  }
}

}  // namespace quorvale::app
