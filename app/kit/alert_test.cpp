#include "app/kit/alert.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

#include "app/kit/kit_test_support.hpp"

namespace quorvale::app {
namespace {

// A short alert, as the About box is, is still wide enough for its title and the buttons a
// window manager puts beside it (an icon and three buttons, a hundred pixels or more), at
// every text size.
TEST(Alert, AShortAlertLeavesItsTitleRoomBesideTheWindowButtons) {
  testing::installTheme();
  for (const double scale : testing::textScales) {
    SCOPED_TRACE(scale);
    const testing::ScopedTextScale scaled(scale);
    QCoreApplication::processEvents();
    Alert about;
    about.name = QStringLiteral("aboutBox");
    about.title = QStringLiteral("About Quorvale");
    about.text = QStringLiteral("Quorvale 0.1.0");
    about.icon = QMessageBox::NoIcon;
    QMessageBox* box = presentAlert(nullptr, about);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    const int title = QFontMetrics(QApplication::font()).horizontalAdvance(about.title);
    EXPECT_GE(box->width(), title + 120) << box->width();
    box->reject();
  }
}

}  // namespace
}  // namespace quorvale::app
