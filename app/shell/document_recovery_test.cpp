// Autosave and recovery as the windows see them: copies of unsaved changes while a window has
// them, gone once saved or thrown away, and offered at the next launch when a run ended
// without either.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <semaphore>
#include <set>
#include <thread>

#include "app/document/document_saving.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/platform/termination_signals.hpp"
#include "app/settings/preferences.hpp"
#include "app/settings/preferences_test_support.hpp"
#include "app/settings/test_environment.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/sheet_host.hpp"
#include "core/export/export_staging_file.hpp"
#include "core/model/project_codec.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/system/environment_override.hpp"
#include "core/platform/system/killed_child_test_support.hpp"

namespace quorvale::app {
namespace document_recovery_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A child process holding a lock file until it is killed, as a running or crashed instance
// of the application holds its copies' locks.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& lock) {
    int channel[2];
    if (::pipe(channel) != 0) return;
    child_.pid = ::fork();
    if (child_.pid == 0) {
      ::close(channel[0]);
      ::alarm(30);  // never outlives a test that lost track of it
      QLockFile file(QString::fromStdString(lock.string()));
      const char locked = file.tryLock(0) ? '1' : '0';
      (void)!::write(channel[1], &locked, 1);
      for (;;) ::pause();
    }
    ::close(channel[1]);
    char locked = '0';
    locked_ = ::read(channel[0], &locked, 1) == 1 && locked == '1';
    ::close(channel[0]);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder() { kill(); }

  bool locked() const { return locked_; }
  void kill() { child_.kill(); }

 private:
  fixtures::KilledChild child_;
  bool locked_ = false;
};

class DocumentRecoveryTest : public ::testing::Test {
 protected:
  DocumentRecoveryTest() {
    controller.setAutosave(autosaves, {10ms});
    EXPECT_TRUE(ProjectCodec::write(Project(), file));
    userBytes = readWholeFile(file).value_or("");
  }
  fs::path root() const { return fs::path(folder.path().toStdString()); }
  static void change(MainWindow& window, std::int64_t frames) {
    window.document().edit("Change Duration",
                           [frames](Project& p) { p.sequence.defaultClipFrames = frames; });
  }
  // A copy as an earlier run left it: the project with `frames`, and a sidecar naming `named`.
  void leaveCopy(const std::string& name, std::int64_t frames, const fs::path& named) {
    Project project;
    project.sequence.defaultClipFrames = frames;
    fs::create_directories(autosaves);
    ASSERT_TRUE(ProjectCodec::write(project, autosaves / (name + ".quorvale")));
    std::ofstream(autosaves / (name + ".json")) << R"({"file": ")" << named.string() << R"("})";
  }
  // The visible question over `window` whose text holds `text`.
  static QMessageBox* question(QWidget& window, const QString& name, const QString& text) {
    QMessageBox* found = nullptr;
    qt_test::processEventsUntil(
        [&] {
          for (auto* box : window.findChildren<QMessageBox*>(name))
            if (box->isVisible() && box->text().contains(text)) found = box;
          return found != nullptr;
        },
        5s);
    return found;
  }
  static QStringList buttonTexts(QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* button : box.buttons()) texts.push_back(button->text());
    texts.sort();
    return texts;
  }
  static void click(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons())
      if (button->text() == text) return button->click();
    ADD_FAILURE() << "no button " << text.toStdString();
  }
  static bool anyQuestion(QWidget& window, const QString& name) {
    for (auto* box : window.findChildren<QMessageBox*>(name))
      if (box->isVisible()) return true;
    return false;
  }

  const testing::ScopedSharedPreferences preferences;
  QTemporaryDir folder;
  fs::path autosaves = root() / "Autosave";
  fs::path file = root() / "Walk.quorvale";
  std::string userBytes;
  DocumentController controller{RecentProjects(fs::path())};
};

TEST_F(DocumentRecoveryTest, AWindowsCopyAppearsAfterTheDelayAndGoesWithSaveOrDontSave) {
  for (const QString& answer : {QStringLiteral("Save"), QStringLiteral("Don't Save")}) {
    SCOPED_TRACE(answer.toStdString());
    MainWindow* window = controller.openFile(file);
    ASSERT_NE(window, nullptr);
    QPointer<MainWindow> alive(window);
    QSignalSpy written(window->autosaver(), &Autosaver::copyWritten);
    change(*window, 40);
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return !written.isEmpty(); }));
    const fs::path copy = *window->autosaver()->copyFile();
    EXPECT_EQ(ProjectCodec::read(copy)->project.sequence.defaultClipFrames, 40);
    EXPECT_EQ(readWholeFile(file).value_or(""), userBytes);

    window->close();
    QMessageBox* box = question(*window, "saveChangesAlert", "Walk");
    ASSERT_NE(box, nullptr);
    click(*box, answer);
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return alive.isNull(); }));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::is_empty(autosaves));
    const auto saved = ProjectCodec::read(file)->project.sequence.defaultClipFrames;
    EXPECT_EQ(saved == 40, answer == "Save");
    ASSERT_TRUE(
        writeFileAtomically(file, std::span<const char>(userBytes.data(), userBytes.size())));
  }
}

TEST_F(DocumentRecoveryTest, CopiesOfEndedRunsAreOfferedAndRecoverThoseOfRunningOnesAreNot) {
  leaveCopy("1-killed", 21, file);
  leaveCopy("3-live", 23, root() / "Other.quorvale");
  fs::create_directories(autosaves);
  std::ofstream(autosaves / "2-broken.quorvale") << "{ not a proj";
  LockHolder killed(autosaves / "1-killed.lock");
  LockHolder live(autosaves / "3-live.lock");
  ASSERT_TRUE(killed.locked());
  ASSERT_TRUE(live.locked());
  killed.kill();
  ASSERT_TRUE(fs::exists(autosaves / "1-killed.lock"));  // left behind, as by a crash

  MainWindow* host = controller.newDocument();
  controller.offerRecovery();

  QMessageBox* offer = question(*host, "recoveryAlert", QStringLiteral("\u201CWalk\u201D"));
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->windowModality(), Qt::WindowModal);
  EXPECT_EQ(buttonTexts(*offer), QStringList({"Discard", "Recover"}));
  click(*offer, "Recover");
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return controller.windows().size() == 2; }));
  MainWindow* recovered = controller.windows()[1];
  EXPECT_EQ(recovered->document().fileURL(), file);
  EXPECT_EQ(recovered->document().project().sequence.defaultClipFrames, 21);
  EXPECT_TRUE(recovered->isWindowModified());
  EXPECT_EQ(recovered->windowTitle(), QStringLiteral("Walk[*] \u2014 Quorvale"));
  EXPECT_EQ(readWholeFile(file).value_or(""), userBytes);

  // An unreadable copy can only be thrown away.
  QMessageBox* broken = question(*host, "recoveryAlert", "can't be recovered");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(buttonTexts(*broken), QStringList({"Discard"}));
  click(*broken, "Discard");
  ASSERT_TRUE(
      qt_test::processEventsUntil([&] { return !fs::exists(autosaves / "2-broken.quorvale"); }));

  // The running one's copy is not offered, and the recovered copy is this run's own now.
  qt_test::processEventsFor(100ms);
  EXPECT_FALSE(anyQuestion(*host, "recoveryAlert"));
  EXPECT_TRUE(fs::exists(autosaves / "3-live.quorvale"));
  EXPECT_TRUE(AutosaveSlot::findAbandoned(autosaves).empty());

  // Until the recovered changes are thrown away.
  QPointer<MainWindow> alive(recovered);
  recovered->close();
  QMessageBox* ask = question(*recovered, "saveChangesAlert", "Walk");
  ASSERT_NE(ask, nullptr);
  click(*ask, "Don't Save");
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return alive.isNull(); }));
  EXPECT_FALSE(fs::exists(autosaves / "1-killed.quorvale"));
  EXPECT_FALSE(fs::exists(autosaves / "1-killed.json"));
  EXPECT_FALSE(fs::exists(autosaves / "1-killed.lock"));
  EXPECT_TRUE(fs::exists(autosaves / "3-live.quorvale"));
}

// Untitled windows' copies are offered under the names the windows had, and the windows come
// back under them; a window opened afterwards takes a name none of them has.
TEST_F(DocumentRecoveryTest, UntitledCopiesAreOfferedAndComeBackUnderTheirOwnNames) {
  {
    DocumentController ended{RecentProjects(fs::path())};
    ended.setAutosave(autosaves, {10ms});
    std::int64_t frames = 30;
    for (MainWindow* window : {ended.newDocument(), ended.newDocument()}) {
      QSignalSpy written(window->autosaver(), &Autosaver::copyWritten);
      change(*window, ++frames);
      ASSERT_TRUE(qt_test::processEventsUntil([&] { return !written.isEmpty(); }));
    }
    // Gone without saving or discarding, as a run ended by a signal leaves them.
  }

  MainWindow* host = controller.newDocument();
  controller.offerRecovery();
  std::set<QString> offers;
  for (std::size_t offered = 1; offered <= 2; ++offered) {
    QMessageBox* offer = question(*host, "recoveryAlert", "Recover the unsaved changes");
    ASSERT_NE(offer, nullptr);
    offers.insert(offer->text());
    click(*offer, "Recover");
    ASSERT_TRUE(
        qt_test::processEventsUntil([&] { return controller.windows().size() == 1 + offered; }));
  }
  EXPECT_EQ(offers, (std::set<QString>{
                        QStringLiteral("Recover the unsaved changes to \u201CUntitled\u201D?"),
                        QStringLiteral("Recover the unsaved changes to \u201CUntitled 2\u201D?")}));
  std::map<QString, std::int64_t> recovered;
  for (MainWindow* window : controller.windows()) {
    if (window == host) continue;
    recovered[window->windowTitle()] =
        window->document().project().sequence.defaultClipFrames.value();
  }
  EXPECT_EQ(recovered, (std::map<QString, std::int64_t>{
                           {QStringLiteral("Untitled[*] \u2014 Quorvale"), 31},
                           {QStringLiteral("Untitled 2[*] \u2014 Quorvale"), 32}}));
  EXPECT_EQ(controller.newDocument()->displayName(), QStringLiteral("Untitled 3"));
  for (MainWindow* window : controller.windows()) window->undoStack().setClean();
}

TEST_F(DocumentRecoveryTest, TheOfferIsInFrontOfASheetAndItsRecoverAnswers) {
  // The offer comes while a sheet shows, or a sheet comes while the offer shows.
  for (const bool sheetFirst : {true, false}) {
    SCOPED_TRACE(sheetFirst ? "sheet first" : "offer first");
    leaveCopy("left", 21, file);
    Preferences::shared().setHasCompletedOnboarding(true);
    MainWindow* host = controller.newDocument();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    SheetHost* sheets = SheetHost::of(host);
    ASSERT_NE(sheets, nullptr);
    QPointer<QDialog> sheet = new QDialog;
    if (sheetFirst) sheets->present(sheet);
    controller.offerRecovery();
    if (!sheetFirst) sheets->present(sheet);

    QMessageBox* offer = question(*host, "recoveryAlert", QStringLiteral("\u201CWalk\u201D"));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(sheets->front(), offer);
    EXPECT_EQ(QApplication::activeModalWidget(), offer);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(offer));
    QAbstractButton* recover = nullptr;
    for (QAbstractButton* button : offer->buttons())
      if (button->text() == "Recover") recover = button;
    ASSERT_NE(recover, nullptr);
    qt_test::clickThroughWindow(*recover);
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return controller.windows().size() == 2; }));
    EXPECT_EQ(controller.windows()[1]->document().project().sequence.defaultClipFrames, 21);
    // The sheet shows once the offer has gone.
    ASSERT_TRUE(qt_test::processEventsUntil([&] {
      const QDialog* waiting = sheet.data();
      return waiting != nullptr && waiting->isVisible();
    }));
    sheet->reject();

    for (MainWindow* window : controller.windows()) {
      window->undoStack().setClean();
      window->close();
    }
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return controller.windows().empty(); }));
    for (auto& slot : AutosaveSlot::findAbandoned(autosaves)) slot.remove();
  }
}

// What unfinished autosaves and saves left goes at the next launch; copies to offer, and what
// a run still at work holds, stay.
TEST_F(DocumentRecoveryTest, LeftoversOfUnfinishedWritesGoAndWhatIsOfferedOrAtWorkStays) {
  leaveCopy("offered", 21, file);
  LockHolder offered(autosaves / "offered.lock");
  // A run killed before its first copy left its lock and sidecar; another one is at work.
  std::ofstream(autosaves / "first.json") << R"({"file": null})";
  LockHolder first(autosaves / "first.lock");
  std::ofstream(autosaves / "live.json") << R"({"file": null})";
  LockHolder live(autosaves / "live.lock");
  ASSERT_TRUE(offered.locked() && first.locked() && live.locked());
  offered.kill();
  first.kill();
  // Temporaries of writes that never finished, in the folder and beside the project.
  const std::string marker(temporaryMarker);
  const fs::path besideTheProject = root() / (".Walk.quorvale" + marker + "QrS456");
  for (const fs::path& temporary :
       {autosaves / (".offered.quorvale" + marker + "AbC123"),
        autosaves / (".first.json" + marker + "XyZ789"), besideTheProject})
    std::ofstream(temporary) << "{ \"cut sh";

  AutosaveSlot::removeLeftovers(autosaves);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(autosaves))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"offered.quorvale", "offered.json", "offered.lock",
                                          "live.json", "live.lock"}));

  // Opening the project clears what its unfinished saves left.
  MainWindow* window = controller.openFile(file);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(qt_test::processEventsUntil([&] { return !fs::exists(besideTheProject); }));
  EXPECT_EQ(readWholeFile(file).value_or(""), userBytes);
  controller.offerRecovery();
  QMessageBox* offer = question(*window, "recoveryAlert", QStringLiteral("\u201CWalk\u201D"));
  ASSERT_NE(offer, nullptr);
  click(*offer, "Discard");
  ASSERT_TRUE(
      qt_test::processEventsUntil([&] { return !fs::exists(autosaves / "offered.quorvale"); }));
  names.clear();
  for (const auto& entry : fs::directory_iterator(autosaves))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"live.json", "live.lock"}));
}

TEST_F(DocumentRecoveryTest, DeveloperModesOfferNothing) {
  using fixtures::EnvironmentOverride;
  fs::create_directories(root() / "tmp");
  EnvironmentOverride config("XDG_CONFIG_HOME", (root() / "config").c_str());
  EnvironmentOverride data("XDG_DATA_HOME", (root() / "data").c_str());
  EnvironmentOverride cache("XDG_CACHE_HOME", (root() / "cache").c_str());
  EnvironmentOverride tmp("TMPDIR", (root() / "tmp").c_str());
  leaveCopy("left", 21, file);
  auto environment = TestEnvironment::make(TestEnvironment::Mode::snapshots);
  ASSERT_TRUE(environment);
  TestEnvironment::install(std::move(*environment));
  struct Uninstall {
    ~Uninstall() {
      TestEnvironment::current()->cleanUp();
      TestEnvironment::install(nullptr);
    }
  } uninstall;

  MainWindow* host = controller.newDocument();
  controller.offerRecovery();
  qt_test::processEventsFor(50ms);
  EXPECT_FALSE(anyQuestion(*host, "recoveryAlert"));
  EXPECT_TRUE(fs::exists(autosaves / "left.quorvale"));
}

// An export that an earlier run ended in the middle of is told once at the next launch, with
// where it was going, after the copies of unsaved changes are offered.
TEST_F(DocumentRecoveryTest, AnExportCutShortIsToldOnceWithItsDestination) {
  using fixtures::EnvironmentOverride;
  fs::create_directories(root() / "tmp");
  EnvironmentOverride cache("XDG_CACHE_HOME", (root() / "cache").c_str());
  EnvironmentOverride tmp("TMPDIR", (root() / "tmp").c_str());
  const fs::path destination = root() / "Movies" / "term.mp4";
  fs::create_directories(destination.parent_path());
  {
    // Staged and never finished: its lock goes with it, as with a process that ended.
    const auto staging = StagingFile::make(destination, std::nullopt);
    ASSERT_TRUE(staging);
    std::ofstream(staging->url) << "partial";
  }
  leaveCopy("left", 21, file);

  MainWindow* host = controller.newDocument();
  controller.offerRecovery();
  controller.tellUnfinishedExports(StagingFile::removeAbandoned());
  QMessageBox* offer = question(*host, "recoveryAlert", "Recover the unsaved changes");
  ASSERT_NE(offer, nullptr);
  EXPECT_FALSE(anyQuestion(*host, "unfinishedExportAlert"));  // one question at a time
  click(*offer, "Discard");
  QMessageBox* told = question(*host, "unfinishedExportAlert", "term.mp4");
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->text(), QStringLiteral("The export to \u201Cterm.mp4\u201D didn't finish."));
  EXPECT_TRUE(told->informativeText().contains(QString::fromStdString(destination.string())))
      << told->informativeText().toStdString();
  ASSERT_EQ(told->buttons().size(), 1);
  told->buttons().front()->click();
  ASSERT_TRUE(
      qt_test::processEventsUntil([&] { return !anyQuestion(*host, "unfinishedExportAlert"); }));

  // Told once: the next launch finds nothing more to tell.
  controller.tellUnfinishedExports(StagingFile::removeAbandoned());
  qt_test::processEventsFor(50ms);
  EXPECT_FALSE(anyQuestion(*host, "unfinishedExportAlert"));
  host->undoStack().setClean();
}

// The other side of the test below, run in a process of its own: windows with and without
// unsaved changes, ended by the signal the test sends, as main() ends.
constexpr const char* terminationFolder = "QUORVALE_TEST_TERMINATION_FOLDER";
// Set: the child keeps the signal handling it was started with (else it starts from the
// default, whatever the test runner ignores).
constexpr const char* keepInheritedSignals = "QUORVALE_TEST_KEEP_INHERITED_SIGNALS";
// Set: the child's save of its project is held back, as a slow disk would hold it.
constexpr const char* holdTheSave = "QUORVALE_TEST_HOLD_THE_SAVE";

TEST(TerminationChild, DISABLED_HoldsUnsavedChangesUntilSignalled) {
  const char* folder = std::getenv(terminationFolder);
  if (!folder) GTEST_SKIP() << "only run by TerminationSignalsKeepEveryWindowsChanges";
  const fs::path root(folder);
  if (!std::getenv(keepInheritedSignals))
    for (const int signal : TerminationSignals::handled) std::signal(signal, SIG_DFL);
  Preferences::replaceShared(std::make_unique<Preferences>(fs::path()));
  Preferences::shared().setHasCompletedOnboarding(true);
  int caught = 0;
  {
    DocumentController controller{RecentProjects(fs::path())};
    // Far beyond the test's time: only the signal writes copies.
    controller.setAutosave(root / "Autosave", {std::chrono::hours(1), std::chrono::hours(1)});
    TerminationSignals termination;
    controller.endOn(termination);
    const auto change = [](MainWindow* window, std::int64_t frames) {
      window->document().edit("Change Duration",
                              [frames](Project& p) { p.sequence.defaultClipFrames = frames; });
    };
    MainWindow* saved = controller.openFile(root / "Walk.quorvale");
    ASSERT_NE(saved, nullptr);
    change(saved, 77);
    if (std::getenv(holdTheSave)) {
      std::binary_semaphore held(0);
      setSaveHoldForTesting([&held] {
        held.release();
        for (;;) std::this_thread::sleep_for(1h);
      });
      saved->save();
      held.acquire();
    }
    change(controller.newDocument(), 78);
    controller.newDocument();  // nothing to keep
    std::printf("ready\n");
    std::fflush(stdout);
    QCoreApplication::exec();
    caught = termination.caught();
  }
  Preferences::replaceShared(nullptr);
  if (caught != 0) endBySignal(caught);
  ADD_FAILURE() << "the event loop ended without a signal";
}

// Each signal of a logout, a Ctrl+C or a closed terminal ends the process by itself, keeping
// every window's unsaved changes for the next launch; one the process was started to ignore
// (under nohup) stays ignored; and a save held back by a slow disk holds none of it up.
TEST_F(DocumentRecoveryTest, TerminationSignalsKeepEveryWindowsChanges) {
  struct Case {
    std::string label;
    int signal;
    bool underNohup = false;
    bool saveHeld = false;
  };
  std::vector<Case> cases;
  for (const int signal : TerminationSignals::handled)
    cases.push_back({::strsignal(signal), signal});
  cases.push_back({"SIGHUP under nohup, then SIGTERM", SIGTERM, true});
  cases.push_back({"SIGTERM while a save is held back", SIGTERM, false, true});
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const Case& c = cases[index];
    const int signal = c.signal;
    SCOPED_TRACE(c.label);
    const fs::path run = root() / std::to_string(index);
    const fs::path runFile = run / "Walk.quorvale";
    fs::create_directories(run);
    ASSERT_TRUE(ProjectCodec::write(Project(), runFile));
    const std::string runBytes = readWholeFile(runFile).value_or("");

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(terminationFolder, QString::fromStdString(run.string()));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      fs::create_directories(run / name);
      environment.insert(name, QString::fromStdString((run / name).string()));
    }
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (c.underNohup) environment.insert(keepInheritedSignals, "1");
    if (c.saveHeld) environment.insert(holdTheSave, "1");
    child.setProcessEnvironment(environment);
    QStringList arguments = {
        "--gtest_also_run_disabled_tests",
        "--gtest_filter=TerminationChild.DISABLED_HoldsUnsavedChangesUntilSignalled"};
    if (c.underNohup) {
      arguments.prepend(QCoreApplication::applicationFilePath());
      child.start("nohup", arguments);
    } else {
      child.start(QCoreApplication::applicationFilePath(), arguments);
    }
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    while (!output.contains("ready\n") && child.waitForReadyRead(20'000))
      output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("ready\n")) << output.toStdString();
    if (c.underNohup) {
      ::kill(static_cast<pid_t>(child.processId()), SIGHUP);
      EXPECT_FALSE(child.waitForFinished(1000)) << "ended by the SIGHUP it was to ignore";
      ASSERT_EQ(child.state(), QProcess::Running);
    }
    ::kill(static_cast<pid_t>(child.processId()), signal);
    // A held save must not hold the ending up: a session manager waits little longer.
    ASSERT_TRUE(child.waitForFinished(c.saveHeld ? 3000 : 20'000));
    // Ended by the signal itself, as a shell or a session manager expects.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), signal);

    std::map<std::string, std::int64_t> kept;
    for (const AutosaveSlot& slot : AutosaveSlot::findAbandoned(run / "Autosave")) {
      const auto read = ProjectCodec::read(slot.copyFile());
      ASSERT_TRUE(read);
      kept[slot.documentFile().value_or("untitled").string()] =
          read->project.sequence.defaultClipFrames.value();
    }
    EXPECT_EQ(kept,
              (std::map<std::string, std::int64_t>{{runFile.string(), 77}, {"untitled", 78}}));
    EXPECT_EQ(readWholeFile(runFile).value_or(""), runBytes);
    // Nothing of the save abandoned is left beside the project.
    EXPECT_EQ(std::distance(fs::directory_iterator(run), fs::directory_iterator()), 5);

    // The next launch offers them, one after the other.
    DocumentController next{RecentProjects(fs::path())};
    next.setAutosave(run / "Autosave");
    MainWindow* host = next.newDocument();
    next.offerRecovery();
    for (std::size_t offered = 1; offered <= 2; ++offered) {
      QMessageBox* offer = question(*host, "recoveryAlert", "Recover the unsaved changes");
      ASSERT_NE(offer, nullptr);
      click(*offer, "Recover");
      ASSERT_TRUE(
          qt_test::processEventsUntil([&] { return next.windows().size() == 1 + offered; }));
    }
    std::map<std::string, std::int64_t> recovered;
    for (MainWindow* window : next.windows()) {
      if (window == host) continue;
      recovered[window->document().fileURL().value_or("untitled").string()] =
          window->document().project().sequence.defaultClipFrames.value();
      EXPECT_TRUE(window->isWindowModified());
    }
    EXPECT_EQ(recovered, kept);
    for (MainWindow* window : next.windows()) window->undoStack().setClean();
  }
}

}  // namespace document_recovery_test
}  // namespace quorvale::app
