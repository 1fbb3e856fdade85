// Every sheet of a document window, and the window itself: on screens with little height each
// fits the room it is given at every text size, its body scrolling where its rows are taller
// than that room, with no row squeezed and its footer's buttons in view; each sheet's window is
// named after the sheet.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/screen_fit.hpp"
#include "app/onboarding/welcome_sheet.hpp"
#include "app/settings/preferences_test_support.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/sheets/fit_to_duration_sheet.hpp"
#include "app/sheets/relink_sheet.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/preferences_window.hpp"
#include "app/shell/set_duration_sheet.hpp"
#include "app/shell/shortcut_sheet.hpp"
#include "app/shell/status_bar.hpp"
#include "app/workspace/sheet_fit.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace every_sheet_test {

using quorvale::testing_support::clipID;
using quorvale::testing_support::timeline;
using testing::WorkspaceFixture;

// The available heights of a 1366 × 768 screen under a desktop's panel and of a 1280 × 720 one
// less a title bar, round.
constexpr int roomHeights[] = {700, 748};

struct SheetCase {
  const char* name;
  std::function<std::unique_ptr<QWidget>(WorkspaceFixture&)> make;
};

const SheetCase sheets[] = {
    {"keyboard shortcuts", [](WorkspaceFixture&) { return std::make_unique<ShortcutSheet>(); }},
    {"set duration",
     [](WorkspaceFixture& f) {
       return std::make_unique<SetDurationSheet>(*f.workspace, IDSet{clipID(0)});
     }},
    {"fit to duration",
     [](WorkspaceFixture& f) { return std::make_unique<FitToDurationSheet>(*f.workspace); }},
    {"relink", [](WorkspaceFixture& f) { return std::make_unique<RelinkSheet>(*f.workspace); }},
    {"export",
     [](WorkspaceFixture& f) {
       auto sheet = std::make_unique<ExportSheet>(*f.workspace);
       f.workspace->showExportSheet();
       return sheet;
     }},
    {"welcome",
     [](WorkspaceFixture& f) {
       WelcomeFlow::of(*f.workspace).presentWelcome();
       return std::make_unique<WelcomeSheet>(*f.workspace, nullptr);
     }},
    {"preferences",
     [](WorkspaceFixture& f) { return std::make_unique<PreferencesWindow>(f.preferences); }},
};

// Whether every visible descendant of `sheet` that has a minimum height got it: a scrolled body
// keeps its rows whole, so nothing under it is lower than it needs.
std::string squeezed(const QWidget& sheet) {
  for (const QWidget* child : sheet.findChildren<QWidget*>()) {
    if (!child->isVisibleTo(&sheet) || qobject_cast<const QScrollBar*>(child)) continue;
    if (child->parentWidget() != nullptr &&
        qobject_cast<const QScrollArea*>(child->parentWidget()->parentWidget()))
      continue;  // a viewport: as low as the room it scrolls in
    const int needs = child->minimumSizeHint().height();
    if (child->sizePolicy().verticalPolicy() != QSizePolicy::Ignored && needs > 0 &&
        child->height() < needs)
      return child->metaObject()->className() + (" " + child->objectName().toStdString()) + " is " +
             std::to_string(child->height()) + " of " + std::to_string(needs);
  }
  return {};
}

TEST(EverySheet, FitsItsRoomAndScrollsItsBodyWhereItMust) {
  testing::installTheme();
  for (const SheetCase& c : sheets) {
    for (const double scale : testing::textScales) {
      for (const int room : roomHeights) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale) + " in " +
                     std::to_string(room));
        const testing::ScopedTextScale scoped(scale);
        WorkspaceFixture f(timeline(3, 30));
        std::unique_ptr<QWidget> sheet = c.make(f);
        fitSheetToContent(*sheet, std::nullopt);
        const int natural = sheet->height();
        fitSheetToContent(*sheet, room);
        sheet->show();
        testing::processPendingEvents();
        EXPECT_LE(sheet->height(), room) << "as tall as its content, " << natural;
        EXPECT_EQ(squeezed(*sheet), "");
        // The footer's buttons stay in view, below a body that scrolls what it can't show.
        for (const QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
          if (!button->isVisibleTo(sheet.get()) || button->text().isEmpty()) continue;
          const auto* body = qobject_cast<QScrollArea*>(button->parentWidget());
          for (const QWidget* up = button->parentWidget(); up && !body; up = up->parentWidget())
            body = qobject_cast<const QScrollArea*>(up);
          if (body != nullptr) continue;
          const QRect shown(button->mapTo(sheet.get(), QPoint(0, 0)), button->size());
          EXPECT_TRUE(sheet->rect().contains(shown)) << button->text().toStdString();
        }
        if (natural > room) {
          const auto* body = sheet->findChild<QScrollArea*>(QStringLiteral("sheetBody"));
          ASSERT_NE(body, nullptr) << "taller than its room, " << natural;
          EXPECT_GT(body->verticalScrollBar()->maximum(), 0);
          EXPECT_GE(body->widget()->height(), body->widget()->minimumSizeHint().height());
        }
      }
    }
  }
}

// A window manager's title bar and window list name the sheet, not the application.
TEST(EverySheet, ItsWindowIsNamedAfterTheSheet) {
  testing::installTheme();
  for (const SheetCase& c : sheets) {
    SCOPED_TRACE(c.name);
    WorkspaceFixture f(timeline(3, 30));
    const std::unique_ptr<QWidget> sheet = c.make(f);
    EXPECT_FALSE(sheet->windowTitle().isEmpty());
    EXPECT_NE(sheet->windowTitle(), QStringLiteral("Quorvale"));
  }
}

// The document window on a screen of that height: its frame within the screen's area, and its
// content, the status bar at its foot included, within the window.
TEST(EverySheet, AndTheDocumentWindowFitTheScreenWithTheStatusBarInView) {
  const testing::ScopedSharedPreferences preferences;
  QTemporaryDir folder;
  DocumentController controller{RecentProjects(std::filesystem::path())};
  for (const TextSize size : {TextSize::small, TextSize::medium, TextSize::large}) {
    for (const int room : roomHeights) {
      SCOPED_TRACE(std::string(title(size)) + " in " + std::to_string(room));
      Preferences::shared().setTextSize(size);
      MainWindow* window = controller.newDocument();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
      testing::processPendingEvents();
      const QRect area(0, 0, room == 700 ? 1280 : 1366, room);
      fitWithin(*window, area);
      const auto* status = window->findChild<StatusBar*>();
      ASSERT_NE(status, nullptr);
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            return area.contains(window->frameGeometry()) &&
                   status->mapTo(window, QPoint(0, status->height())).y() <= window->height();
          },
          3000))
          << window->width() << "x" << window->height() << ", status bar at "
          << status->mapTo(window, QPoint(0, 0)).y() << " of " << status->height();
      EXPECT_GT(status->height(), 0);
      window->undoStack().setClean();
      window->close();
      ASSERT_TRUE(QTest::qWaitFor([&] { return controller.windows().empty(); }, 3000));
    }
  }
}

}  // namespace every_sheet_test
}  // namespace quorvale::app
