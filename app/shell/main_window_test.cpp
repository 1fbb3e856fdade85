#include "app/shell/main_window.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <semaphore>
#include <thread>

#include "app/document/document_saving.hpp"
#include "app/keys/key_chord_bridge.hpp"
#include "app/keys/key_router.hpp"
#include "app/kit/accessibility_events_test_support.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/settings/preferences.hpp"
#include "app/settings/preferences_test_support.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/document_window_root.hpp"
#include "app/shell/status_bar.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/editor/shortcut_catalog.hpp"
#include "core/platform/files/atomic_file.hpp"

namespace quorvale::app {
namespace main_window_test {

namespace fs = std::filesystem;

class MainWindowTest : public ::testing::Test {
 protected:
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

  const testing::ScopedSharedPreferences preferences;
  QTemporaryDir folder;
  DocumentController controller{
      RecentProjects(fs::path(folder.path().toStdString()) / "recent.json")};
};

TEST_F(MainWindowTest, UntitledWindowsAreNumberedAndShowTheirChanges) {
  MainWindow* first = controller.newDocument();
  MainWindow* second = controller.newDocument();
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Untitled[*] \u2014 Quorvale"));
  EXPECT_EQ(second->displayName(), QStringLiteral("Untitled 2"));
  // The default size, within the screen's available area as far as the window's minimum allows.
  const QSize frame = second->frameGeometry().size() - second->size();
  const QSize area = second->screen()->availableGeometry().size() - frame;
  EXPECT_EQ(second->size(), QSize(1440, 900).boundedTo(area).expandedTo(second->minimumSize()));
  EXPECT_FALSE(second->isWindowModified());
  trim(*second, 12);
  EXPECT_TRUE(second->isWindowModified());
  second->document().undo();
  EXPECT_FALSE(second->isWindowModified());
}

// The window's name is its title, so each change of the title or of its changes mark is told.
TEST_F(MainWindowTest, ANewTitleOrChangesMarkIsTold) {
  MainWindow* window = controller.newDocument();
  testing::AccessibleEventLog log;
  const auto names = [&] {
    std::vector<QString> out;
    for (const auto& e : log.from(window))
      if (e.type == QAccessible::NameChanged) out.push_back(e.name);
    return out;
  };
  trim(*window, 12);
  ASSERT_EQ(names().size(), 1u);
  EXPECT_EQ(names().back(), QStringLiteral("Untitled* \u2014 Quorvale"));
  window->document().undo();
  ASSERT_EQ(names().size(), 2u);
  EXPECT_EQ(names().back(), QStringLiteral("Untitled \u2014 Quorvale"));
  window->setWindowTitle(QStringLiteral("proj[*] \u2014 Quorvale"));
  ASSERT_EQ(names().size(), 3u);
  EXPECT_EQ(names().back(), QStringLiteral("proj \u2014 Quorvale"));
}

// The workspace gets exactly the content size asked for, down to its minimum of 1100 × 700
// (less where the screen's area has no room for it below the menu bar); the menu bar above it
// stays low at every text size.
TEST_F(MainWindowTest, TheContentGetsTheSizeAskedForDownToItsMinimum) {
  MainWindow* window = controller.newDocument();
  window->show();
  for (const TextSize size : {TextSize::small, TextSize::medium, TextSize::large}) {
    Preferences::shared().setTextSize(size);
    qt_test::processPendingEvents();  // the menu bar takes its new height
    for (const QSize asked : {QSize(1100, 700), QSize(1300, 820), QSize(1000, 600)}) {
      window->setContentSize(asked);
      qt_test::processPendingEvents();
      const QSize frame = window->frameGeometry().size() - window->size();
      const QSize room = window->screen()->availableGeometry().size() - frame -
                         QSize(0, window->menuWidget()->height());
      const QSize wanted = asked.expandedTo(QSize(1100, 700).boundedTo(room));
      EXPECT_TRUE(QTest::qWaitFor([&] { return window->centralWidget()->size() == wanted; }, 3000))
          << asked.width() << "×" << asked.height();
      EXPECT_EQ(window->centralWidget()->size(), wanted)
          << "window " << window->width() << "x" << window->height() << " bar "
          << window->menuWidget()->height() << " screen "
          << window->screen()->availableGeometry().height() << " min "
          << window->centralWidget()->minimumHeight();
      EXPECT_LT(window->menuWidget()->height(), 40);
      EXPECT_GT(window->menuWidget()->height(), 0);
    }
  }
  window->undoStack().setClean();
  window->close();
}

// A tooltip that names a catalog key spells it as the menus and the shortcut sheet do, and the
// Undo item keeps its key as its title follows the undo stack.
TEST_F(MainWindowTest, TooltipsAndTheUndoItemSpellTheCatalogsKeys) {
  MainWindow* window = controller.newDocument();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  qt_test::processPendingEvents();
  const QRegularExpression keyAtEnd(QStringLiteral(R"(\(([^()]+)\)$)"));
  QStringList named;
  for (const QWidget* widget : window->findChildren<QWidget*>()) {
    const QRegularExpressionMatch match = keyAtEnd.match(widget->toolTip());
    if (!match.hasMatch()) continue;
    const QString key = match.captured(1);
    const QKeySequence read = QKeySequence::fromString(key, QKeySequence::PortableText);
    const auto chord = read.isEmpty() ? std::nullopt : keyChord(read[0]);
    const Shortcut* shortcut = chord ? ShortcutCatalog::match(*chord) : nullptr;
    if (shortcut == nullptr) continue;
    named << key;
    EXPECT_EQ(key.toStdString(), shortcut->chord.description()) << widget->toolTip().toStdString();
  }
  EXPECT_TRUE(named.contains(QStringLiteral("Ctrl+I"))) << named.join(", ").toStdString();

  trim(*window, 12);
  QAction* undo = nullptr;
  for (QAction* action : window->menuBar()->actions().at(1)->menu()->actions())
    if (action->text().contains(QStringLiteral("Undo"))) undo = action;
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(shownTitle(*undo), QStringLiteral("Undo Change Background"));
  EXPECT_TRUE(undo->text().endsWith(QStringLiteral("\tCtrl+Z"))) << undo->text().toStdString();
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
  // Neither a folder nor a FIFO is a project: each gets the alert at once and no window.
  fs::create_directories(root / "Folder.quorvale");
  ASSERT_EQ(::mkfifo((root / "Pipe.quorvale").c_str(), 0600), 0);
  // Should opening wait for a writer, this one comes after a while with a whole project, so
  // the wait shows as a window that should not be there rather than as a hung test.
  std::jthread writer([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::ofstream(root / "Pipe.quorvale") << ProjectCodec::encode(Project()).value();
  });
  for (const char* name : {"Folder.quorvale", "Pipe.quorvale"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(controller.openFile(root / name), nullptr);
    EXPECT_EQ(controller.windows().size(), 1u);
    QMessageBox* alert = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "openFailedAlert" && widget->isVisible())
        alert = qobject_cast<QMessageBox*>(widget);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("\u201C%1\u201D couldn't be opened.").arg(name));
    alert->close();
    qt_test::processPendingEvents();
  }
  // A reader of its own ends the writer's wait.
  const int drain = ::open((root / "Pipe.quorvale").c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  ::close(drain);
}

// Another program, or a second window or process of this one, wrote the file after this
// window read it: Save asks first, and the outside version stays until Save Anyway.
TEST_F(MainWindowTest, SavingOverAFileChangedOnDiskAsksFirstAndKeepsTheOutsideChange) {
  const fs::path file = fs::path(folder.path().toStdString()) / "Shared.quorvale";
  const auto project = [](std::int64_t frames) {
    Project p;
    p.sequence.defaultClipFrames = frames;
    return p;
  };
  const auto framesOnDisk = [&] {
    auto read = ProjectCodec::read(file);
    return read ? read->project.sequence.defaultClipFrames.value() : -1;
  };
  struct Change {
    const char* name;
    std::function<void()> write;
  };
  const Change changes[] = {
      {"replaced, as a save elsewhere does",
       [&] { ASSERT_TRUE(ProjectCodec::write(project(777), file)); }},
      {"rewritten in place",
       [&] { std::ofstream(file, std::ios::trunc) << ProjectCodec::encode(project(777)).value(); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ASSERT_TRUE(ProjectCodec::write(project(30), file));
    MainWindow* window = controller.openFile(file);
    ASSERT_NE(window, nullptr);
    QPointer<MainWindow> alive(window);
    trim(*window, 12);
    change.write();

    std::optional<bool> saved;
    const auto save = [&] {
      saved.reset();
      window->save([&](bool outcome) { saved = outcome; });
    };
    save();
    // Return must not replace the outside change: the default answer keeps both versions.
    auto* asked = window->findChild<QMessageBox*>(QStringLiteral("changedOnDiskAlert"));
    ASSERT_NE(asked, nullptr);
    ASSERT_NE(asked->defaultButton(), nullptr);
    EXPECT_EQ(asked->defaultButton()->text(), QStringLiteral("Save As\u2026"));
    answer(*window, "changedOnDiskAlert", "Cancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 2000));
    EXPECT_FALSE(*saved);
    EXPECT_EQ(framesOnDisk(), 777);

    save();
    answer(*window, "changedOnDiskAlert", QStringLiteral("Save As\u2026"));
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = window->findChild<QFileDialog*>("saveDialog")); }, 2000));
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 2000));
    EXPECT_FALSE(*saved);
    EXPECT_EQ(framesOnDisk(), 777);
    EXPECT_TRUE(window->isWindowModified());

    save();
    answer(*window, "changedOnDiskAlert", "Save Anyway");
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 5000));
    EXPECT_TRUE(*saved);
    EXPECT_EQ(framesOnDisk(), 12);

    // The file is the window's own again: the next save asks nothing.
    trim(*window, 13);
    save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 5000));
    EXPECT_TRUE(*saved);
    EXPECT_EQ(framesOnDisk(), 13);
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  }
}

// A file its owner marked read-only, or another's that this user may only read: Save asks,
// offering only another file, and leaves the file as it was. A file the user may change is
// replaced with its mode kept.
TEST_F(MainWindowTest, SavingOverAFileTheUserMayNotChangeAsksForAnotherAndOthersKeepTheirMode) {
  const fs::path file = fs::path(folder.path().toStdString()) / "Walk.quorvale";
  const struct {
    const char* name;
    mode_t mode;
    bool anothers;  // owned by another user
    bool asks;
  } cases[] = {
      {"own, read-only", 0444, false, true},
      {"another's, others may read", 0644, true, true},
      {"own, owner and group may read", 0640, false, false},
      {"own, owner only", 0600, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.anothers && ::geteuid() != 0) {
      std::printf("skipped \"%s\": only the superuser can give a file to another owner\n", c.name);
      continue;
    }
    fs::remove(file);
    Project project;
    project.sequence.defaultClipFrames = 30;
    ASSERT_TRUE(ProjectCodec::write(project, file));
    if (c.anothers) {
      ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::string bytes = readWholeFile(file).value_or("");

    MainWindow* window = controller.openFile(file);
    ASSERT_NE(window, nullptr);
    QPointer<MainWindow> alive(window);
    trim(*window, 12);
    std::optional<bool> saved;
    const auto save = [&] {
      saved.reset();
      window->save([&](bool outcome) { saved = outcome; });
    };
    save();
    if (c.asks) {
      QMessageBox* asked = nullptr;
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return (asked = window->findChild<QMessageBox*>("readOnlyAlert")); }, 2000));
      EXPECT_EQ(asked->text(), QStringLiteral("\u201CWalk\u201D is read-only."));
      QStringList buttons;
      for (QAbstractButton* button : asked->buttons()) buttons.push_back(button->text());
      buttons.sort();
      EXPECT_EQ(buttons, QStringList({"Cancel", QStringLiteral("Save As\u2026")}));
      ASSERT_NE(asked->defaultButton(), nullptr);
      EXPECT_EQ(asked->defaultButton()->text(), QStringLiteral("Save As\u2026"));
      answer(*window, "readOnlyAlert", "Cancel");
      ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 2000));
      EXPECT_FALSE(*saved);

      save();
      answer(*window, "readOnlyAlert", QStringLiteral("Save As\u2026"));
      QFileDialog* dialog = nullptr;
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return (dialog = window->findChild<QFileDialog*>("saveDialog")); }, 2000));
      dialog->reject();
      ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 2000));
      EXPECT_FALSE(*saved);
      EXPECT_EQ(readWholeFile(file).value_or(""), bytes);
      EXPECT_TRUE(window->isWindowModified());
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 5000));
      EXPECT_TRUE(*saved);
      EXPECT_EQ(ProjectCodec::read(file)->project.sequence.defaultClipFrames.value(), 12);
    }
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    window->undoStack().setClean();
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  }
}

// A stray byte that isn't UTF-8 no longer makes the project unreadable: it opens, and says so.
TEST_F(MainWindowTest, AProjectWithTextThatIsNotUtf8OpensRepairedAndSaysSo) {
  const fs::path file = fs::path(folder.path().toStdString()) / "Caf\xC3\xA9.quorvale";
  std::ofstream(file, std::ios::binary) << R"({"sequence": {"defaultClipFrames": 44}, "notes": ")"
                                        << "\xE9t\xE9"
                                        << R"("})";
  MainWindow* window = controller.openFile(file);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->document().project().sequence.defaultClipFrames.value(), 44);
  QMessageBox* told = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (told = window->findChild<QMessageBox*>("repairedAlert")); }, 2000));
  EXPECT_EQ(told->text(),
            QStringLiteral("\u201CCaf\u00E9.quorvale\u201D was repaired as it opened."));
  EXPECT_TRUE(told->informativeText().startsWith("2 characters that weren't valid text"));
  // The repair is not in the file yet: the window says so, and closing would ask.
  EXPECT_TRUE(window->isWindowModified());
  told->close();
  window->undoStack().setClean();
  window->close();
}

// A project whose clips lose their photos as it opens opens without them, says how many went,
// and is marked changed, so that nothing writes over the file without asking.
TEST_F(MainWindowTest, AProjectThatLosesClipsAsItOpensSaysSoAndIsMarkedChanged) {
  const fs::path file = fs::path(folder.path().toStdString()) / "Trip.quorvale";
  const std::string clip = R"({"assetID": "6B0C7E52-2D8E-4B7A-9E0F-1A2B3C4D5E01"})";
  std::ofstream(file, std::ios::binary)
      << R"({"assets": [], "clips": [)" << clip << "," << clip << "]}";
  MainWindow* window = controller.openFile(file);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->document().project().clips.empty());
  QMessageBox* told = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (told = window->findChild<QMessageBox*>("repairedAlert")); }, 2000));
  EXPECT_EQ(told->text(), QStringLiteral("\u201CTrip.quorvale\u201D was repaired as it opened."));
  EXPECT_EQ(told->informativeText(),
            QStringLiteral("2 clips whose photo is missing were left out. Saving keeps the "
                           "repair."));
  EXPECT_TRUE(window->isWindowModified());
  told->close();
  window->undoStack().setClean();
  window->close();
}

// A text far longer than any project holds is left out as the file opens, and the window says
// so; the project around it opens as it was.
TEST_F(MainWindowTest, AProjectWithATextFarTooLongOpensWithoutItAndSaysSo) {
  const fs::path file = fs::path(folder.path().toStdString()) / "Long.quorvale";
  std::ofstream(file, std::ios::binary) << R"({"sequence": {"defaultClipFrames": 45}, "notes": ")"
                                        << std::string(3 << 20, 'x') << R"("})";
  MainWindow* window = controller.openFile(file);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->document().project().sequence.defaultClipFrames.value(), 45);
  QMessageBox* told = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (told = window->findChild<QMessageBox*>("repairedAlert")); }, 2000));
  EXPECT_EQ(told->text(), QStringLiteral("\u201CLong.quorvale\u201D was repaired as it opened."));
  EXPECT_EQ(told->informativeText(),
            QStringLiteral("1 text or list far larger than a project holds was left out. Saving "
                           "keeps the repair."));
  told->close();
  window->undoStack().setClean();
  window->close();
}

// A save that takes a while says so in the status bar until it ends. The save's worker is held
// back by the saving threads' only one, which the test keeps busy until it has seen the notice.
TEST_F(MainWindowTest, ASlowSaveSaysItIsSavingUntilItEnds) {
  const fs::path file = fs::path(folder.path().toStdString()) / "Slow.quorvale";
  ASSERT_TRUE(ProjectCodec::write(Project{}, file));
  MainWindow* window = controller.openFile(file);
  ASSERT_NE(window, nullptr);
  StatusBar* bar = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (bar = window->findChild<StatusBar*>()); }, 5000));
  const auto notice = [&]() -> QString {
    const auto* message = std::get_if<MessageActivity>(&bar->activity());
    return message != nullptr ? message->text : QString();
  };
  trim(*window, 12);

  QThreadPool& pool = savingThreads();
  const int threads = pool.maxThreadCount();
  pool.setMaxThreadCount(1);
  std::binary_semaphore released(0);
  pool.start([&] { released.acquire(); });
  std::optional<bool> saved;
  window->save([&](bool outcome) { saved = outcome; });
  const bool noticed = QTest::qWaitFor(
      [&] { return notice() == QStringLiteral("Saving \u201CSlow.quorvale\u201D\u2026"); }, 10000);
  const bool savedTooEarly = saved.has_value();
  released.release();
  EXPECT_TRUE(noticed);
  EXPECT_FALSE(savedTooEarly);
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 10000));
  pool.setMaxThreadCount(threads);
  EXPECT_TRUE(*saved);
  EXPECT_TRUE(QTest::qWaitFor([&] { return notice().isEmpty(); }, 2000)) << notice().toStdString();
  EXPECT_EQ(ProjectCodec::read(file)->project.sequence.defaultClipFrames.value(), 12);
  window->close();
}

// An autosave that can't write its copy says so in the window's status bar, once, and the
// notice goes when a copy is written again.
TEST_F(MainWindowTest, AnAutosaveThatCantWriteSaysSoInTheStatusBarUntilACopyIsWritten) {
  const fs::path autosaves = fs::path(folder.path().toStdString()) / "Autosave";
  std::ofstream(autosaves) << "in the way";  // the folder can't be made
  DocumentController saving{RecentProjects(fs::path())};
  saving.setAutosave(autosaves, {std::chrono::milliseconds(5)});
  MainWindow* window = saving.newDocument();
  StatusBar* bar = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (bar = window->findChild<StatusBar*>()); }, 5000));
  const auto notice = [&]() -> QString {
    const auto* message = std::get_if<MessageActivity>(&bar->activity());
    return message != nullptr && message->warning ? message->text : QString();
  };
  trim(*window, 12);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return notice().startsWith("Changes can't be autosaved"); }, 5000));
  fs::remove(autosaves);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->autosaver()->copyFile().has_value(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return notice().isEmpty(); }, 2000));
  window->undoStack().setClean();
  window->close();
}

// A project with another name (a hard link): Save and Save As onto it ask before parting the
// names, and only Save Anyway does; the other name then keeps the project as it was.
TEST_F(MainWindowTest, SavingAFileWithAnotherNameAsksBeforePartingThem) {
  const fs::path root = folder.path().toStdString();
  const auto framesIn = [](const fs::path& file) {
    auto read = ProjectCodec::read(file);
    return read ? read->project.sequence.defaultClipFrames.value() : -1;
  };
  for (const bool saveAs : {false, true}) {
    SCOPED_TRACE(saveAs ? "Save As onto it" : "Save");
    const fs::path file = root / "Shared.quorvale";
    const fs::path other = root / "Other.quorvale";
    const fs::path opened = saveAs ? root / "Opened.quorvale" : file;
    for (const auto& path : {file, other, opened}) fs::remove(path);
    Project project;
    project.sequence.defaultClipFrames = 30;
    ASSERT_TRUE(ProjectCodec::write(project, file));
    fs::create_hard_link(file, other);
    if (saveAs) {
      ASSERT_TRUE(ProjectCodec::write(project, opened));
    }
    MainWindow* window = controller.openFile(opened);
    ASSERT_NE(window, nullptr);
    QPointer<MainWindow> alive(window);
    trim(*window, 12);

    std::optional<bool> saved;
    const auto save = [&] {
      saved.reset();
      if (!saveAs) return window->save([&](bool outcome) { saved = outcome; });
      window->saveAs([&](bool outcome) { saved = outcome; });
      QFileDialog* dialog = nullptr;
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return (dialog = window->findChild<QFileDialog*>("saveDialog")); }, 2000));
      emit dialog->fileSelected(QString::fromStdString(file.string()));
      dialog->close();
    };
    save();
    QMessageBox* asked = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (asked = window->findChild<QMessageBox*>("otherNamesAlert")); }, 2000));
    EXPECT_EQ(asked->text(),
              QStringLiteral("\u201CShared\u201D is shared with another name (a hard link)."));
    // Return keeps both names as they are.
    ASSERT_NE(asked->defaultButton(), nullptr);
    EXPECT_EQ(asked->defaultButton()->text(), QStringLiteral("Save As\u2026"));
    answer(*window, "otherNamesAlert", "Cancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 2000));
    EXPECT_FALSE(*saved);
    EXPECT_EQ(framesIn(file), 30);
    EXPECT_TRUE(hasOtherNames(file));

    save();
    answer(*window, "otherNamesAlert", "Save Anyway");
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 5000));
    EXPECT_TRUE(*saved);
    EXPECT_EQ(framesIn(file), 12);
    EXPECT_EQ(framesIn(other), 30);
    EXPECT_FALSE(hasOtherNames(file));

    // A file of its own now: the next save asks nothing.
    trim(*window, 13);
    saved.reset();
    window->save([&](bool outcome) { saved = outcome; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 5000));
    EXPECT_TRUE(*saved);
    EXPECT_EQ(framesIn(file), 13);
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  }
}

// Save As onto a project that is a symbolic link writes the project the link leads to, and
// the link stays; the window's later saves go there too.
TEST_F(MainWindowTest, SaveAsOntoALinkKeepsTheLinkAndWritesWhatItLeadsTo) {
  const fs::path root = folder.path().toStdString();
  fs::create_directories(root / "Shared");
  const fs::path target = root / "Shared" / "Trip.quorvale";
  const fs::path link = root / "Trip.quorvale";
  ASSERT_TRUE(ProjectCodec::write(Project{}, target));
  fs::create_symlink(target, link);
  MainWindow* window = controller.newDocument();
  QPointer<MainWindow> alive(window);
  trim(*window, 12);
  std::optional<bool> saved;
  window->saveAs([&](bool outcome) { saved = outcome; });
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (dialog = window->findChild<QFileDialog*>("saveDialog")); }, 2000));
  emit dialog->fileSelected(QString::fromStdString(link.string()));
  dialog->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 5000));
  EXPECT_TRUE(*saved);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), target);
  EXPECT_EQ(ProjectCodec::read(target)->project.sequence.defaultClipFrames.value(), 12);

  trim(*window, 13);
  saved.reset();
  window->save([&](bool outcome) { saved = outcome; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 5000));
  EXPECT_TRUE(*saved);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ProjectCodec::read(target)->project.sequence.defaultClipFrames.value(), 13);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "Shared"), fs::directory_iterator()), 1);
  window->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
}

// A failed Save As names the file it was writing, not the document.
TEST_F(MainWindowTest, AFailedSaveAsNamesTheFileItWrote) {
  const fs::path file = fs::path(folder.path().toStdString()) / "Trip.quorvale";
  ASSERT_TRUE(ProjectCodec::write(Project{}, file));
  MainWindow* window = controller.openFile(file);
  ASSERT_NE(window, nullptr);
  QPointer<MainWindow> alive(window);
  trim(*window, 12);

  std::optional<bool> saved;
  window->saveAs([&](bool outcome) { saved = outcome; });
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (dialog = window->findChild<QFileDialog*>("saveDialog")); }, 2000));
  emit dialog->fileSelected(
      QString::fromStdString((file.parent_path() / "Missing" / "Copy.quorvale").string()));
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (box = window->findChild<QMessageBox*>("saveFailedAlert")) != nullptr; }, 5000));
  EXPECT_EQ(box->text(), QStringLiteral("\u201CCopy.quorvale\u201D couldn't be saved."));
  box->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 2000));
  EXPECT_FALSE(*saved);
  window->undoStack().setClean();  // nothing to ask about at the close
  window->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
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

TEST_F(MainWindowTest, SpaceDoesNotPlayWhileTheWelcomeSheetIsUp) {
  if (KeyRouter::installed() != nullptr)
    GTEST_SKIP() << "another test installed its own key router in this process";
  KeyRouter& router = KeyRouter::install({});
  // The router is the process's; the tests after this one install their own.
  struct Uninstall {
    ~Uninstall() { delete KeyRouter::installed(); }
  } uninstall;
  DocumentWindowRoot::resetFirstWindowForTests();
  Preferences::shared().setHasCompletedOnboarding(false);
  MainWindow* window = controller.newDocument();
  window->show();
  Workspace* workspace = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        workspace = WorkspaceRegistry::shared().workspaceAs<Workspace>(window);
        return workspace != nullptr && workspace->editor().isWelcomePresented();
      },
      5000));
  // Something to play, put in while the sheet is up.
  window->document().edit("Add Clips", [](Project& p) {
    Clip clip;
    clip.durationFrames = 48;
    p.clips.assign(std::vector<Clip>{clip});
  });
  auto space = [&] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QWidget* focus = window->focusWidget();
    return router.route(focus != nullptr ? focus : window, press);
  };
  space();
  EXPECT_EQ(workspace->playback().rate(), 0);

  WelcomeFlow::of(*workspace).finishWelcome(std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QDialog* dialog : window->findChildren<QDialog*>())
          if (dialog->isVisible()) return false;
        return true;
      },
      5000));
  space();
  EXPECT_NE(workspace->playback().rate(), 0);  // the same key plays once the sheet is gone
  workspace->stopPlayback();
  window->undoStack().setClean();
  window->close();
}

}  // namespace main_window_test
}  // namespace quorvale::app
