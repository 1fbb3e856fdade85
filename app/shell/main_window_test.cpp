#include "app/shell/main_window.hpp"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

TEST(MainWindow, OpensTitledAtTheDefaultSize) {
  ASSERT_NE(QApplication::instance(), nullptr);
  quorvale::app::MainWindow window;
  window.show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvale"));
  EXPECT_EQ(window.size(), QSize(1440, 900));
}

}  // namespace
