#include "app/shell/preferences_window.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "app/kit/alert.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/settings/preferences.hpp"
#include "app/settings/preferences_file.hpp"
#include "app/sheets/fit_to_duration_sheet.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/panels_layout.hpp"
#include "app/shell/set_duration_sheet.hpp"
#include "app/workspace/file_panels.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace preferences_window_test {

namespace fs = std::filesystem;

// The shared preferences over a file of the test's own, written at once, with stored pane sizes
// that a text-size change must leave alone.
class PreferencesWindowTest : public ::testing::Test {
 protected:
  PreferencesWindowTest() {
    testing::installTheme();
    file = fs::path(folder.path().toStdString()) / "preferences.json";
    std::ofstream(file) << R"({"pane.binWidth": 280, "pane.inspectorWidth": 300,)"
                           R"( "pane.timelineHeight": 250, "appearance.textSize": "medium"})";
    Preferences::replaceShared(std::make_unique<Preferences>(file, std::chrono::milliseconds(0)));
  }
  ~PreferencesWindowTest() override {
    delete controller;
    Preferences::replaceShared(nullptr);
  }

  Json stored() {
    Preferences::shared().flush();
    return readPreferencesFile(file);
  }

  static QAction* preferencesItem(MainWindow& window) {
    for (QAction* menu : window.menuBar()->actions()) {
      if (withoutMnemonic(menu->text()) != QStringLiteral("Edit")) continue;
      for (QAction* item : menu->menu()->actions())
        if (withoutMnemonic(item->text()).startsWith(QStringLiteral("Preferences\u2026")))
          return item;
    }
    return nullptr;
  }

  // Restores the scale the other tests expect once the preferences have gone.
  const testing::ScopedTextScale scale{TextScale::defaultScale};
  QTemporaryDir folder;
  fs::path file;
  DocumentController* controller =
      new DocumentController(RecentProjects(fs::path(folder.path().toStdString()) / "recent.json"));
};

TEST_F(PreferencesWindowTest, EachControlWritesItsSettingAndFollowsItBack) {
  PreferencesWindow window(Preferences::shared());
  Preferences& preferences = Preferences::shared();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Preferences"));
  EXPECT_TRUE(window.textSizePicker().isChosen(1));
  EXPECT_TRUE(window.addImportsSwitch().isChecked());
  EXPECT_TRUE(window.snappingSwitch().isChecked());

  struct Segment {
    int index;
    TextSize size;
    const char* stored;
  };
  for (const Segment& segment :
       {Segment{2, TextSize::large, "large"}, Segment{0, TextSize::small, "small"},
        Segment{1, TextSize::medium, "medium"}}) {
    SCOPED_TRACE(segment.stored);
    QTest::mouseClick(window.textSizePicker().segment(segment.index), Qt::LeftButton);
    EXPECT_EQ(preferences.textSize(), segment.size);
    EXPECT_EQ(stored().value("appearance.textSize", ""), segment.stored);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(window.textSizePicker().isChosen(i), i == segment.index);
  }

  struct Switch {
    QCheckBox* control;
    std::string_view key;
    bool (Preferences::*read)() const;
  };
  for (const Switch& toggle :
       {Switch{&window.addImportsSwitch(), PreferenceKeys::addImportsToTimeline,
               &Preferences::addImportsToTimeline},
        Switch{&window.snappingSwitch(), PreferenceKeys::snapping, &Preferences::snapping}}) {
    SCOPED_TRACE(std::string(toggle.key));
    const std::string key(toggle.key);
    toggle.control->click();
    EXPECT_FALSE((preferences.*toggle.read)());
    EXPECT_EQ(stored().value(key, true), false);
    toggle.control->click();
    EXPECT_TRUE((preferences.*toggle.read)());
    EXPECT_EQ(stored().value(key, false), true);
  }

  // Changed elsewhere (the View menu, another run's reset): the window shows the new values.
  preferences.setTextSize(TextSize::large);
  preferences.setAddImportsToTimeline(false);
  preferences.setSnapping(false);
  EXPECT_TRUE(window.textSizePicker().isChosen(2));
  EXPECT_FALSE(window.addImportsSwitch().isChecked());
  EXPECT_FALSE(window.snappingSwitch().isChecked());
}

// The first Tab reaches the text size, with its ring, and the two switches come after it; the
// arrows step the size.
TEST_F(PreferencesWindowTest, TheKeyboardReachesTheTextSizeAndTheArrowsChangeIt) {
  PreferencesWindow window(Preferences::shared());
  Preferences& preferences = Preferences::shared();
  ASSERT_TRUE(testing::showActive(window));
  ASSERT_EQ(QApplication::focusWidget(), &window);
  QTest::keyClick(&window, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), &window.textSizePicker());
  EXPECT_TRUE(showsFocusRing(&window.textSizePicker()));
  EXPECT_EQ(testing::tabStops(),
            (std::vector<QString>{"Text size", testing::stopName(&window.addImportsSwitch()),
                                  testing::stopName(&window.snappingSwitch())}));
  ASSERT_EQ(QApplication::focusWidget(), &window.textSizePicker());
  const struct {
    Qt::Key key;
    TextSize size;
  } steps[] = {{Qt::Key_Right, TextSize::large},
               {Qt::Key_Right, TextSize::large},
               {Qt::Key_Left, TextSize::medium},
               {Qt::Key_Up, TextSize::small},
               {Qt::Key_Down, TextSize::medium}};
  for (const auto& step : steps) {
    QTest::keyClick(&window.textSizePicker(), step.key);
    EXPECT_EQ(preferences.textSize(), step.size) << step.key;
  }
  EXPECT_EQ(stored().value("appearance.textSize", ""), "medium");
}

// Large chosen from the keyboard reaches what Qt draws for us, in the windows already open
// and in those opened after: the menus, an alert, a file panel, the Preferences window's own
// labels and switches, and the typed fields of the duration sheets. Each takes the body size
// of the new scale, 15 points where the default size has 13.
TEST_F(PreferencesWindowTest, LargeTextReachesMenusAlertsPanelsAndFields) {
  MainWindow* document = controller->newDocument();
  PreferencesWindow window(Preferences::shared());
  // The keys go to the picker itself: which window the platform makes active is not the subject.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  testing::WorkspaceFixture f(quorvale::testing_support::timeline(3, 24));
  QMenu* fileMenu = document->menuBar()->actions().front()->menu();
  ASSERT_NE(fileMenu, nullptr);
  QLabel* label = nullptr;
  for (QLabel* candidate : window.findChildren<QLabel*>())
    if (candidate->text() == QStringLiteral("Text size")) label = candidate;
  ASSERT_NE(label, nullptr);
  SetDurationSheet setDuration(*f.workspace, {quorvale::testing_support::clipID(0)});
  FitToDurationSheet fitToDuration(*f.workspace);
  const auto made = []() -> std::vector<std::pair<const char*, QWidget*>> {
    Alert asked;
    asked.name = QStringLiteral("sizeAlert");
    asked.text = QStringLiteral("Text");
    QMessageBox* alert = presentAlert(nullptr, asked);
    QFileDialog* panel = makeFilePanel(nullptr, QStringLiteral("Panel"), {}, {});
    return {{"alert", alert}, {"file panel", panel}};
  };
  const auto fontsOf = [&](const std::vector<std::pair<const char*, QWidget*>>& extra) {
    std::vector<std::pair<std::string, double>> points = {
        {"menu", fileMenu->font().pointSizeF()},
        {"Preferences label", label->font().pointSizeF()},
        {"Preferences switch", window.addImportsSwitch().font().pointSizeF()},
        {"Set Duration field", setDuration.field()->font().pointSizeF()},
        {"Fit to Duration field", fitToDuration.findChild<QLineEdit*>()->font().pointSizeF()}};
    for (const auto& [name, widget] : extra) points.emplace_back(name, widget->font().pointSizeF());
    return points;
  };
  const auto before = fontsOf(made());
  QTest::keyClick(&window.textSizePicker(), Qt::Key_Right);
  ASSERT_EQ(Preferences::shared().textSize(), TextSize::large);
  qt_test::processPendingEvents();
  const auto after = fontsOf(made());
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_NEAR(after[i].second / before[i].second, 15.0 / 13.0, 0.01) << after[i].first;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(top) || qobject_cast<QFileDialog*>(top)) top->deleteLater();
}

TEST_F(PreferencesWindowTest, TheMenuItemRaisesTheOneWindowOfTheApplication) {
  MainWindow* first = controller->newDocument();
  MainWindow* second = controller->newDocument();
  ASSERT_NE(preferencesItem(*first), nullptr);
  EXPECT_EQ(preferencesItem(*first)->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
  EXPECT_EQ(controller->preferencesWindow(), nullptr);

  preferencesItem(*first)->trigger();
  PreferencesWindow* window = controller->preferencesWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  qt_test::processPendingEvents();
  EXPECT_EQ(window->width(), PreferencesWindow::fixedWidth);
  // Not a child of the window it was asked from: it outlives it.
  EXPECT_EQ(window->parentWidget(), nullptr);

  window->close();
  preferencesItem(*second)->trigger();
  EXPECT_EQ(controller->preferencesWindow(), window);
  EXPECT_TRUE(window->isVisible());
  first->close();
  qt_test::processPendingEvents();
  EXPECT_EQ(controller->preferencesWindow(), window);
}

// The Preferences window never keeps the application running: closing the last document
// window ends the event loop although it is still open.
TEST_F(PreferencesWindowTest, ClosingTheLastDocumentWindowQuitsWithPreferencesOpen) {
  // Windows other tests left open would keep the loop running: only these two may be up.
  for (QWidget* widget : QApplication::topLevelWidgets()) widget->hide();
  MainWindow* document = controller->newDocument();
  controller->showPreferences();
  qt_test::processPendingEvents();
  const bool quitOnLast = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(true);
  QTimer::singleShot(0, document, [document] { document->close(); });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
  guard.start(5000);
  const int status = QApplication::exec();
  QApplication::setQuitOnLastWindowClosed(quitOnLast);
  EXPECT_EQ(status, 0) << "the event loop went on with only the Preferences window open";
}

TEST_F(PreferencesWindowTest, TheTextSizeResizesEveryWindowsPanesAndStoresNoPaneSize) {
  std::vector<MainWindow*> windows = {controller->newDocument(), controller->newDocument()};
  // Room for the stored widths at every size: the windows open within the small test screen.
  for (MainWindow* w : windows) w->setContentSize({1440, 900});
  PreferencesWindow* window = controller->showPreferences();
  qt_test::processPendingEvents();
  auto panes = [](MainWindow* w) { return w->findChild<PanelsLayout*>()->geometry(); };
  for (MainWindow* w : windows) {
    ASSERT_NE(w->findChild<PanelsLayout*>(), nullptr);
    EXPECT_DOUBLE_EQ(panes(w).binWidth, 280 * 1.1);
    EXPECT_DOUBLE_EQ(panes(w).inspectorWidth, 300 * 1.1);
  }

  QTest::mouseClick(window->textSizePicker().segment(2), Qt::LeftButton);
  for (MainWindow* w : windows) {
    EXPECT_DOUBLE_EQ(panes(w).scale, 1.25);
    EXPECT_DOUBLE_EQ(panes(w).binWidth, 280 * 1.25);
    EXPECT_DOUBLE_EQ(panes(w).inspectorWidth, 300 * 1.25);
    EXPECT_DOUBLE_EQ(panes(w).timelineHeight, 250 * 1.25);
  }
  const Json json = stored();
  EXPECT_EQ(json.value("appearance.textSize", ""), "large");
  EXPECT_EQ(json.value("pane.binWidth", 0.0), 280);
  EXPECT_EQ(json.value("pane.inspectorWidth", 0.0), 300);
  EXPECT_EQ(json.value("pane.timelineHeight", 0.0), 250);
}

}  // namespace preferences_window_test
}  // namespace quorvale::app
