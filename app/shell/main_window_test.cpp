#include "app/shell/main_window.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MainWindow, OpensTitledAtTheDefaultSize) {
  quorvale::app::MainWindow window;
  window.show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvale"));
  EXPECT_EQ(window.size(), QSize(1440, 900));
}

}  // namespace
