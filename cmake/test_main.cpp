// Test entry point: takes the process locale from the environment, as the application does,
// so that tests run under LC_ALL=de_DE.UTF-8 see a decimal comma wherever code leaks it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>

int main(int argc, char** argv) {
  // Tests never need a display; a developer may still choose another platform.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::setlocale(LC_ALL, "");
  try {
    std::locale::global(std::locale(""));
  } catch (const std::runtime_error&) {
    // An unknown locale leaves the classic one in place.
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
