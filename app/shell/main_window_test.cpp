#include "app/shell/main_window.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "app/platform/qt_test_support.hpp"
#include "app/shell/document_controller.hpp"
#include "app/workspace/preferences.hpp"
#include "app/workspace/sheet_host.hpp"

namespace quorvale::app {
namespace {

namespace fs = std::filesystem;

class MainWindowTest : public testing::Test {
 protected:
  MainWindowTest() { Preferences::replaceShared(std::make_unique<Preferences>(fs::path())); }
  ~MainWindowTest() override { Preferences::replaceShared(nullptr); }

  static void trim(MainWindow& window, std::int64_t frames) {
    window.document().edit("Change Background",
                           [frames](Project& p) { p.sequence.defaultClipFrames = frames; });
  }
  // Answers the window's open question with the button whose text is `answer`.
  static void answer(MainWindow& window, const QString& alertName, const QString& answer) {
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          box = window.findChild<QMessageBox*>(alertName);
          return box != nullptr && box->isVisible();
        },
        2000));
    for (QAbstractButton* button : box->buttons())
      if (button->text() == answer) return button->click();
    FAIL() << "no button " << answer.toStdString();
  }

  QTemporaryDir folder;
  DocumentController controller{
      RecentProjects(fs::path(folder.path().toStdString()) / "recent.json")};
};

TEST_F(MainWindowTest, UntitledWindowsAreNumberedAndShowTheirChanges) {
  MainWindow* first = controller.newDocument();
  MainWindow* second = controller.newDocument();
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Untitled[*] \u2014 Quorvale"));
  EXPECT_EQ(second->displayName(), QStringLiteral("Untitled 2"));
  EXPECT_EQ(second->size(), QSize(1440, 900));
  EXPECT_FALSE(second->isWindowModified());
  trim(*second, 12);
  EXPECT_TRUE(second->isWindowModified());
  second->document().undo();
  EXPECT_FALSE(second->isWindowModified());
}

// The workspace gets exactly the content size asked for, down to its minimum of 1100 × 700;
// the menu bar above it stays low at every text size.
TEST_F(MainWindowTest, TheContentGetsTheSizeAskedForDownToItsMinimum) {
  MainWindow* window = controller.newDocument();
  window->show();
  for (const TextSize size : {TextSize::small, TextSize::medium, TextSize::large}) {
    Preferences::shared().setTextSize(size);
    for (const QSize asked : {QSize(1100, 700), QSize(1300, 820), QSize(1000, 600)}) {
      window->setContentSize(asked);
      const QSize wanted = asked.expandedTo(QSize(1100, 700));
      EXPECT_TRUE(QTest::qWaitFor([&] { return window->centralWidget()->size() == wanted; }, 3000))
          << asked.width() << "×" << asked.height();
      EXPECT_EQ(window->centralWidget()->size(), wanted);
      EXPECT_LT(window->menuWidget()->height(), 40);
      EXPECT_GT(window->menuWidget()->height(), 0);
    }
  }
  window->undoStack().setClean();
  window->close();
}

TEST_F(MainWindowTest, CloseWithChangesAsksAndFollowsTheAnswer) {
  MainWindow* window = controller.newDocument();
  QPointer<MainWindow> alive(window);
  trim(*window, 12);

  window->close();
  answer(*window, "saveChangesAlert", "Cancel");
  QCoreApplication::processEvents();
  ASSERT_FALSE(alive.isNull());
  EXPECT_TRUE(window->isVisible());

  window->close();
  answer(*window, "saveChangesAlert", "Save");
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (dialog = window->findChild<QFileDialog*>("saveDialog")); }, 2000));
  const fs::path file = fs::path(folder.path().toStdString()) / "Saved.quorvale";
  dialog->selectFile(QString::fromStdString(file.string()));
  QMetaObject::invokeMethod(dialog, "accept");
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 5000));
  auto read = ProjectCodec::read(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->project.sequence.defaultClipFrames.value(), 12);
  EXPECT_EQ(controller.recentProjects().files(), std::vector<fs::path>{file});

  MainWindow* other = controller.newDocument();
  QPointer<MainWindow> otherAlive(other);
  trim(*other, 13);
  other->close();
  answer(*other, "saveChangesAlert", "Don't Save");
  ASSERT_TRUE(QTest::qWaitFor([&] { return otherAlive.isNull(); }, 2000));
}

TEST_F(MainWindowTest, OpeningTheSameFileRaisesItsWindowAndBadFilesGetNone) {
  const fs::path root = folder.path().toStdString();
  ASSERT_TRUE(ProjectCodec::write(Project(), root / "Film.quorvale"));
  MainWindow* window = controller.openFile(root / "Film.quorvale");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Film[*] \u2014 Quorvale"));
  EXPECT_EQ(controller.openFile(root / "." / "Film.quorvale"), window);
  EXPECT_EQ(controller.windows().size(), 1u);
  fs::create_directories(root / "Folder.quorvale");
  EXPECT_EQ(controller.openFile(root / "Folder.quorvale"), nullptr);
  EXPECT_EQ(controller.windows().size(), 1u);
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "openFailedAlert") {
      auto* box = qobject_cast<QMessageBox*>(widget);
      EXPECT_EQ(box->text(), QStringLiteral("\u201CFolder.quorvale\u201D couldn't be opened."));
      box->close();
    }
}

TEST_F(MainWindowTest, AProjectThatCantBeOpenedAtLaunchIsReportedInFrontOfTheWindowMadeNext) {
  Preferences::shared().setHasCompletedOnboarding(true);
  const fs::path root = folder.path().toStdString();
  { std::ofstream(root / "Damaged.quorvale") << "{ not a project"; }
  // As at launch: the file fails, then the empty window opens.
  EXPECT_EQ(controller.openFile(root / "Damaged.quorvale"), nullptr);
  MainWindow* window = controller.newDocument();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* alert = window->findChild<QMessageBox*>(QStringLiteral("openFailedAlert"));
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->text(), QStringLiteral("\u201CDamaged.quorvale\u201D couldn't be opened."));
  EXPECT_TRUE(alert->isVisible());
  EXPECT_EQ(SheetHost::of(window)->front(), alert);
  EXPECT_EQ(QApplication::activeModalWidget(), alert);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
  QPointer<QMessageBox> shown(alert);
  qt_test::clickThroughWindow(*alert->buttons().front());
  EXPECT_TRUE(qt_test::processEventsUntil([&] { return shown.isNull(); }));
  EXPECT_FALSE(SheetHost::of(window)->hasSheet());
}

TEST_F(MainWindowTest, QuitStopsAtCancelAndClosesTheRestOtherwise) {
  MainWindow* first = controller.newDocument();
  controller.newDocument();
  trim(*first, 20);
  std::optional<bool> finished;
  QObject::connect(&controller, &DocumentController::quitFinished,
                   [&](bool all) { finished = all; });
  controller.quit();
  answer(*first, "saveChangesAlert", "Cancel");
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, 2000));
  EXPECT_FALSE(*finished);
  EXPECT_EQ(controller.windows().size(), 2u);

  finished.reset();
  controller.quit();
  answer(*first, "saveChangesAlert", "Don't Save");
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, 2000));
  EXPECT_TRUE(*finished);
  EXPECT_TRUE(controller.windows().empty());
}

}  // namespace
}  // namespace quorvale::app
