/*
 * Passes a sheet's window to the installed test environment, and leaves it untouched when there is
 * none.
 */
#include "app/kit/sheet_window.hpp"

#include <QWidget>

#include "app/settings/test_environment.hpp"

namespace quorvale::app {

void prepareSheetWindow(QWidget* window) {
  if (window == nullptr) return;
  if (TestEnvironment* environment = TestEnvironment::current())
    environment->prepareWindow(*window);
}

}  // namespace quorvale::app
