// The menu bar of real document windows, driven the way a user would: the items whose work
// reaches past one workspace (new windows, saving, the shared settings, quitting).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/kit/menu_mnemonics.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/settings/preferences.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "core/model/project_codec.hpp"
#include "core/platform/system/environment_override.hpp"

namespace quorvale::app {
namespace document_menus_test {

namespace fs = std::filesystem;

// Drives the menu bars of real windows and checks what the chosen items change in documents,
// windows and files on disk. Each test gets a temporary folder, a preferences file inside it
// installed as the shared one, and a controller that makes the windows. Tests name an item by its
// path of titles: `item` finds it, `trigger` also insists that it is enabled, and `jq` reads a
// written file back independently of the application's own reader. Work that ends later is awaited
// by processing events until a condition holds.
class DocumentMenusTest : public ::testing::Test {
 protected:
  DocumentMenusTest() {
    auto preferences =
        std::make_unique<Preferences>(root() / "preferences.json", std::chrono::milliseconds(0));
    // No welcome sheet over the windows.
    preferences->setHasCompletedOnboarding(true);
    Preferences::replaceShared(std::move(preferences));
  }
  ~DocumentMenusTest() override {
    // The windows go before the preferences they read. A controller held by value would be
    // destroyed only after this body, when the shared preferences were already replaced.
    delete controller;
    Preferences::replaceShared(nullptr);
  }

  fs::path root() const { return folder.path().toStdString(); }

  // The item at a path of titles ("Sequence", "Canvas", …) in a window's bar.
  static QAction* item(MainWindow& window, const QStringList& path) {
    // Goes down one level per title, so `actions` holds the menu reached so far: for "View", "Text
    // Size", "Large" it is the bar, then View, then Text Size. A title missing at its level gives
    // null. Nothing here emits aboutToShow, so a test that depends on a menu's refresh emits it
    // first.
    QList<QAction*> actions = window.menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& title : path) {
      found = nullptr;
      for (QAction* a : actions)
        if (!a->isSeparator() && shownTitle(*a) == title) found = a;
      if (!found) return nullptr;
      if (found->menu()) actions = found->menu()->actions();
    }
    return found;
  }
  static void trigger(MainWindow& window, const QStringList& path) {
    // A failed ASSERT leaves only this helper; the failure is recorded and the calling test
    // carries on.
    QAction* action = item(window, path);
    ASSERT_NE(action, nullptr) << path.join(QLatin1String(" > ")).toStdString();
    ASSERT_TRUE(action->isEnabled()) << path.join(QLatin1String(" > ")).toStdString();
    action->trigger();
  }

  // What jq reads at `filter` in `file`.
  static QString jq(const fs::path& file, const QString& filter) {
    QProcess process;
    // No shell is involved, so the filter needs no quoting for one. `-c` keeps an array on one
    // line, as in [3840,2160], and strings keep their JSON quotes.
    process.start(QStringLiteral("jq"),
                  {QStringLiteral("-c"), filter, QString::fromStdString(file.string())});
    // Also reached when jq can't be started; the text returned then shows up in the failed
    // comparison.
    if (!process.waitForFinished(5000)) return QStringLiteral("(jq did not finish)");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }

  // Declared before the controller, whose initializer needs the folder's path, and so removed
  // after it.
  QTemporaryDir folder;
  DocumentController* controller = new DocumentController(RecentProjects(root() / "recent.json"));
};

TEST_F(DocumentMenusTest, TheSampleFillsAFreshWindowAndOpensAnotherFromOneWithPhotos) {
  fixtures::EnvironmentOverride data("XDG_DATA_HOME", (root() / "data").c_str());
  MainWindow* fresh = controller->newDocument();
  trigger(*fresh, {"Help", "Open Sample Project"});
  ASSERT_TRUE(qt_test::processEventsUntil(
      [&] { return fresh->document().project().clips.size() == 48; }, std::chrono::seconds(90)));
  EXPECT_EQ(controller->windows().size(), 1u);
  // The whole sample is a single undo step: one undo takes away both clips and assets, and the
  // redo fills the window again for the next part.
  EXPECT_EQ(fresh->undoStack().count(), 1);
  fresh->undoStack().undo();
  EXPECT_TRUE(fresh->document().project().clips.empty());
  EXPECT_TRUE(fresh->document().project().assets.empty());
  fresh->undoStack().redo();
  ASSERT_EQ(fresh->document().project().clips.size(), 48u);

  // This window holds photos now: the sample goes to a window of its own.
  trigger(*fresh, {"Help", "Open Sample Project"});
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return controller->windows().size() == 2; },
                                          std::chrono::seconds(90)));
  MainWindow* second = controller->windows().back();
  EXPECT_EQ(second->document().project().clips.size(), 48u);
  EXPECT_EQ(fresh->undoStack().count(), 1);
  // The sample was only lent to that one window: the next new one starts from the template.
  trigger(*second, {"File", "New"});
  // No events are processed in between: New has to add its window before the trigger returns.
  ASSERT_EQ(controller->windows().size(), 3u);
  EXPECT_EQ(controller->windows().back()->document().project(),
            Preferences::shared().newProjectTemplate());
}

// A "&" in a project's name is a character of the name, in every menu that lists names.
TEST_F(DocumentMenusTest, OpenRecentAndTheWindowMenuShowANamesAmpersand) {
  const fs::path film = root() / "Tom&Jerry.quorvale";
  ASSERT_TRUE(ProjectCodec::write(Project(), film));
  MainWindow* window = controller->openFile(film);
  ASSERT_NE(window, nullptr);
  window->show();
  qt_test::processPendingEvents();
  for (const QString& menuTitle : {QStringLiteral("File"), QStringLiteral("Window")}) {
    QMenu* menu = item(*window, {menuTitle})->menu();
    ASSERT_NE(menu, nullptr);
    if (menuTitle == QStringLiteral("File")) menu = item(*window, {"File", "Open Recent"})->menu();
    ASSERT_NE(menu, nullptr);
    // Stands in for the user opening the menu, the moment at which a list can be brought up to
    // date.
    emit menu->aboutToShow();
    QStringList shown;
    for (const QAction* a : menu->actions())
      if (!a->isSeparator()) shown << shownTitle(*a);
    SCOPED_TRACE(menuTitle.toStdString());
    // Qt reads a lone "&" in an action's text as a mnemonic mark, so a name passed on unescaped
    // would lose it. Only the start is compared, leaving room for text after the name.
    EXPECT_TRUE(std::ranges::any_of(shown, [](const QString& title) {
      return title.startsWith(QStringLiteral("Tom&Jerry"));
    })) << shown.join(QLatin1String(", ")).toStdString();
  }
}

TEST_F(DocumentMenusTest, SavedAndSharedSettingsReachTheirFiles) {
  const fs::path film = root() / "Film.quorvale";
  ASSERT_TRUE(ProjectCodec::write(Project(), film));
  MainWindow* window = controller->openFile(film);
  ASSERT_NE(window, nullptr);
  MainWindow* other = controller->newDocument();
  qt_test::processPendingEvents();

  trigger(*window, {"Sequence", "Canvas", QStringLiteral("4K UHD (3840 \u00D7 2160)")});
  trigger(*window, {"File", "Save"});
  // The stack turning clean marks the end of the save; the file is read only after that.
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return window->undoStack().isClean(); }));
  EXPECT_EQ(jq(film, QStringLiteral("[.sequence.width, .sequence.height]")),
            QStringLiteral("[3840,2160]"));

  // One window's choice is every window's: the other bar ticks it too.
  trigger(*window, {"View", "Text Size", "Large"});
  Preferences::shared().flush();
  // The key itself contains a dot, hence the inner quotes: without them jq would look for
  // `textSize` inside an `appearance` object.
  EXPECT_EQ(jq(root() / "preferences.json", QStringLiteral(".\"appearance.textSize\"")),
            QStringLiteral("\"large\""));
  for (MainWindow* each : {window, other}) {
    QMenu* sizes = item(*each, {"View", "Text Size"})->menu();
    emit sizes->aboutToShow();
    EXPECT_TRUE(item(*each, {"View", "Text Size", "Large"})->isChecked());
    EXPECT_FALSE(item(*each, {"View", "Text Size", "Medium"})->isChecked());
  }
  Preferences::shared().setTextSize(TextSize::medium);
}

TEST_F(DocumentMenusTest, QuitAsksAboutUnsavedChangesBeforeClosingAnything) {
  MainWindow* changed = controller->newDocument();
  controller->newDocument();
  changed->document().edit("Change Background",
                           [](Project& p) { p.sequence.defaultClipFrames = 12; });
  // Empty until the signal arrives, which tells a quit still waiting for its answer from one that
  // ended with false.
  std::optional<bool> finished;
  QObject::connect(controller, &DocumentController::quitFinished,
                   [&](bool all) { finished = all; });
  trigger(*changed, {"File", "Quit"});
  QMessageBox* box = nullptr;
  ASSERT_TRUE(qt_test::processEventsUntil([&] {
    box = changed->findChild<QMessageBox*>(QStringLiteral("saveChangesAlert"));
    return box != nullptr && box->isVisible();
  }));
  // The window without changes is still there too: nothing closes while the question is open.
  EXPECT_EQ(controller->windows().size(), 2u);
  for (QAbstractButton* button : box->buttons())
    if (button->text() == QStringLiteral("Cancel")) button->click();
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return finished.has_value(); }));
  EXPECT_FALSE(*finished);
  EXPECT_EQ(controller->windows().size(), 2u);
}

}  // namespace document_menus_test
}  // namespace quorvale::app
