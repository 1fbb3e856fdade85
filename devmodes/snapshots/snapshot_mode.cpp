#include "devmodes/snapshots/snapshot_mode.hpp"

#include <unistd.h>

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/kit/theme.hpp"
#include "app/panels/monitor_canvas_view.hpp"
#include "app/settings/preferences.hpp"
#include "app/settings/test_environment.hpp"
#include "devmodes/snapshots/snapshot_run.hpp"
#include "devmodes/snapshots/snapshot_text.hpp"

namespace quorvale::devmodes {

namespace {

std::optional<app::TextSize> textSizeNamed(const std::string& value) {
  if (value == "small") return app::TextSize::small;
  if (value == "medium") return app::TextSize::medium;
  if (value == "large") return app::TextSize::large;
  return std::nullopt;
}

// Nothing of the process may run after the report: no destructor writes a preference or a
// cache file behind the clean-up.
[[noreturn]] void finish(int status) {
  std::fflush(stdout);
  std::_Exit(status);
}

[[noreturn]] void report(app::TestEnvironment& environment, const std::string* failure) {
  if (failure) std::printf("\u2717 snapshots failed: %s\n", failure->c_str());
  // The workspaces are gone; what the preferences still hold goes to the private file before
  // the clean-up removes it.
  if (app::Preferences* preferences = app::Preferences::existingShared()) preferences->flush();
  for (const std::string& path : environment.cleanUp())
    std::printf("  cleaned up %s\n", path.c_str());
  const auto left = environment.leftoverPaths();
  if (!left.empty()) std::printf("\u2717 left behind: %s\n", snapshots::quotedList(left).c_str());
  finish(failure || !left.empty() ? 1 : 0);
}

}  // namespace

int runSnapshotMode(int argc, char** argv, const app::LaunchOptions& launch) {
  // Everything draws at 2× offscreen, whatever the environment asked for.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 1);
  ::setenv("QT_SCALE_FACTOR", "2", 1);
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  // Read before anything is made, so a refusal leaves no run folder or preferences behind.
  std::optional<app::TextSize> textSize;
  if (const char* value = std::getenv("QUORVALE_SNAPSHOT_TEXT_SIZE")) {
    textSize = textSizeNamed(value);
    if (!textSize) {
      std::printf("\u2717 QUORVALE_SNAPSHOT_TEXT_SIZE must be small, medium or large (got %s)\n",
                  value);
      finish(2);
    }
  }

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvale"));
  QApplication::setOrganizationName(QStringLiteral("Quorvale"));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setCursorFlashTime(0);  // no caret blink between two pictures
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  app::Theme::install(application);

  auto made = app::TestEnvironment::make(app::TestEnvironment::Mode::snapshots);
  if (!made) {
    std::printf("\u2717 snapshots failed: %s\n", made.error().c_str());
    finish(1);
  }
  app::TestEnvironment::install(std::move(*made));
  app::TestEnvironment& environment = *app::TestEnvironment::current();
  app::Preferences::replaceShared(std::make_unique<app::Preferences>(environment.defaultsFile()));
  app::Preferences& preferences = app::Preferences::shared();
  if (textSize) preferences.setTextSize(*textSize);
  std::printf("text size: %s\n", std::string(app::title(preferences.textSize())).c_str());
  app::MonitorCanvasView::backingScaleOverride = 2;

  const std::filesystem::path output =
      launch.snapshotFolder.isEmpty() ? std::filesystem::path("snapshots")
                                      : std::filesystem::path(launch.snapshotFolder.toStdString());
  QTimer::singleShot(0, &application, [&environment, output] {
    const snapshots::Outcome outcome = snapshots::run(output, environment);
    report(environment, outcome ? nullptr : &outcome.error());
  });
  QApplication::exec();
  // The run ends the process itself; a loop that ended first cut it short.
  const std::string failure = "the event loop ended before the run";
  report(environment, &failure);
}

}  // namespace quorvale::devmodes
