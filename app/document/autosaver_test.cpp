/*
 * Runs Autosaver against real files in a temporary folder and checks what lies on disk after
 * edits, saves, discards, failures and a killed process. Edits push steps on a QUndoStack, and a
 * stack that isn't clean is what makes a copy due. Copies are written on a worker and reported
 * through the event loop, so the tests run events until a signal spy fills or a time limit passes.
 * What an ended autosaver leaves behind is looked up with AutosaveSlot::findAbandoned. The kill
 * test starts this same test program again as a child process and shares its autosave folder with
 * it.
 */
#include "app/document/autosaver.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <fstream>

#include "app/platform/qt_test_support.hpp"
#include "core/model/project_codec.hpp"
#include "core/platform/files/atomic_file.hpp"

namespace quorvale::app {
namespace autosaver_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A document bound to a saved file, with an autosave after a short delay.
class AutosaverTest : public ::testing::Test {
 protected:
  // The project is written before the document is bound to it, and `userBytes` keeps the file's
  // bytes so that tests can show autosaving left them alone. Without the undo stack, edits would
  // push no step, the stack would stay clean and no copy would ever be due.
  AutosaverTest() {
    EXPECT_TRUE(ProjectCodec::write(Project(), file));
    userBytes = readWholeFile(file).value_or("");
    document.setFileURL(file);
    document.setUndoStack(&stack);
  }
  fs::path root() const { return fs::path(folder.path().toStdString()); }
  // A value equal to the current one changes nothing and pushes no step, so tests that edit
  // repeatedly pass a different number each time.
  void change(std::int64_t frames) {
    document.edit("Change Duration",
                  [frames](Project& p) { p.sequence.defaultClipFrames = frames; });
  }
  // Returns at once when the spy already holds a signal; a test that waits for a second one has to
  // clear the spy first.
  static bool waitFor(QSignalSpy& spy) {
    return qt_test::processEventsUntil([&] { return !spy.isEmpty(); }, 5s);
  }
  static std::optional<Project> readCopy(const fs::path& copy) {
    auto read = ProjectCodec::read(copy);
    return read ? std::optional(read->project) : std::nullopt;
  }

  // `folder` has to stay first, since `root()` reads it while `file` and `autosaves` are
  // initialised. `stack` stands before `document`, so it outlives the document that points to it.
  QTemporaryDir folder;
  fs::path file = root() / "Walk.quorvale";
  fs::path autosaves = root() / "Autosave";
  std::string userBytes;
  QUndoStack stack;
  QuorvaleDocument document{Project()};
};

TEST_F(AutosaverTest, TheCopyFollowsTheLastChangeAndGoesOnceSaved) {
  // Sets just the wait after the last change; the longest wait keeps its default of a minute and
  // plays no part here.
  Autosaver autosaver(document, stack, autosaves, {20ms});
  QSignalSpy written(&autosaver, &Autosaver::copyWritten);
  change(12);
  change(13);
  // No events have run since the edits, so no timer can have fired yet.
  EXPECT_FALSE(autosaver.copyFile());  // only once the delay has passed
  ASSERT_TRUE(waitFor(written));
  const auto copy = autosaver.copyFile();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->parent_path(), autosaves);
  EXPECT_EQ(copy->extension(), ".quorvale");
  ASSERT_TRUE(readCopy(*copy));
  // Both edits came before the event loop ran, so the one copy holds 13, the later value.
  EXPECT_EQ(readCopy(*copy)->sequence.defaultClipFrames, 13);
  EXPECT_EQ(readWholeFile(file).value_or(""), userBytes);

  // The sidecar names the document's file; the lock is held.
  EXPECT_TRUE(AutosaveSlot::findAbandoned(autosaves).empty());
  const fs::path sidecar = fs::path(*copy).replace_extension(".json");
  const fs::path lock = fs::path(*copy).replace_extension(".lock");
  EXPECT_NE(readWholeFile(sidecar).value_or("").find(file.string()), std::string::npos);
  EXPECT_TRUE(fs::exists(lock));

  // No events run between this and the checks below, so the slot's files must be gone by the time
  // setClean returns.
  stack.setClean();  // what a finished save does
  EXPECT_FALSE(autosaver.copyFile());
  EXPECT_FALSE(fs::exists(*copy));
  EXPECT_FALSE(fs::exists(sidecar));
  EXPECT_FALSE(fs::exists(lock));
  EXPECT_EQ(readWholeFile(file).value_or(""), userBytes);
}

TEST_F(AutosaverTest, NothingIsWrittenForADocumentWithoutUnsavedChanges) {
  Autosaver autosaver(document, stack, autosaves, {5ms});
  QSignalSpy written(&autosaver, &Autosaver::copyWritten);
  change(12);
  // A new stack is clean at its start, so undoing the one step makes it clean again before the 5
  // ms are over. Even the autosave folder must not appear.
  document.undo();  // back to what the file holds
  qt_test::processEventsFor(100ms);
  EXPECT_TRUE(written.isEmpty());
  EXPECT_FALSE(fs::exists(autosaves));
}

TEST_F(AutosaverTest, DiscardRemovesTheCopyAndAWindowThatJustGoesLeavesItForRecovery) {
  fs::path kept;
  {
    // The inner scope ends the autosaver while the stack is still modified, which gives up the
    // lock but keeps the copy. The path is noted before that, as the autosaver can't be asked
    // afterwards.
    Autosaver autosaver(document, stack, autosaves, {5ms});
    QSignalSpy written(&autosaver, &Autosaver::copyWritten);
    change(12);
    ASSERT_TRUE(waitFor(written));
    kept = *autosaver.copyFile();
  }
  // Gone without saving or discarding (a crash looks the same to the next launch).
  auto abandoned = AutosaveSlot::findAbandoned(autosaves);
  ASSERT_EQ(abandoned.size(), 1u);
  EXPECT_EQ(abandoned[0].copyFile(), kept);
  EXPECT_EQ(abandoned[0].documentFile(), file);
  // Empties the folder for the second half, whose last check would otherwise find this first copy.
  abandoned[0].remove();
  EXPECT_TRUE(fs::is_empty(autosaves));

  Autosaver autosaver(document, stack, autosaves, {5ms});
  QSignalSpy written(&autosaver, &Autosaver::copyWritten);
  change(14);
  ASSERT_TRUE(waitFor(written));
  autosaver.discard();
  // An edit after the discard must not bring a copy back; the 50 ms that follow are ten times the
  // delay.
  change(15);
  qt_test::processEventsFor(50ms);
  EXPECT_TRUE(fs::is_empty(autosaves));
}

// A write that fails is tried again without waiting for a change, and the failure is told
// once however often it comes; it ends with the next copy, or with a save.
TEST_F(AutosaverTest, AFailureIsToldOnceAndTriedAgainUntilACopyIsWritten) {
  // The two rounds end the failure in different ways: by a copy that succeeds, then by a save.
  // They share one document, so the second uses 22: a second `change(12)` would alter nothing and
  // push no step.
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "saved meanwhile" : "written again");
    // The first round leaves a real folder behind, which has to go before a plain file can take
    // its place.
    fs::remove_all(autosaves);
    std::ofstream(autosaves) << "in the way";  // the folder can't be made
    Autosaver autosaver(document, stack, autosaves, {5ms});
    QSignalSpy written(&autosaver, &Autosaver::copyWritten);
    QSignalSpy failed(&autosaver, &Autosaver::writeFailed);
    QSignalSpy told(&autosaver, &Autosaver::failureChanged);
    const std::int64_t frames = saved ? 22 : 12;
    change(frames);
    // Three failures after a single edit show that the retries come by themselves, while `told`
    // stays at one.
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return failed.size() >= 3; }, 5s));
    EXPECT_EQ(told.size(), 1);
    ASSERT_TRUE(autosaver.failure());
    EXPECT_FALSE(autosaver.failure()->empty());
    EXPECT_FALSE(autosaver.copyFile());
    EXPECT_TRUE(written.isEmpty());

    fs::remove(autosaves);
    if (saved) {
      stack.setClean();
    } else {
      ASSERT_TRUE(waitFor(written));  // no change was needed
      EXPECT_EQ(readCopy(*autosaver.copyFile())->sequence.defaultClipFrames, frames);
    }
    // One signal for the failure's beginning and one for its end, however many writes failed in
    // between.
    EXPECT_EQ(told.size(), 2);
    EXPECT_FALSE(autosaver.failure());
    // Leaves the next round a document without unsaved changes, and removes the copy that the
    // first round wrote.
    stack.setClean();
  }
}

// A full disk, where the test may mount a small file system of its own.
TEST_F(AutosaverTest, AFullDiskIsToldAndACopyFollowsOnceThereIsRoom) {
  const fs::path mount = root() / "small";
  fs::create_directories(mount);
  if (std::system(
          ("mount -t tmpfs -o size=64k tmpfs '" + mount.string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here (it needs the right to mount)";
  // Declared before the autosaver, so it is destroyed after it and the mount is still there when
  // the slot is given up. It also runs when an ASSERT leaves the test early. The lazy unmount (-l)
  // works even while something on the mount is still open.
  struct Unmount {
    fs::path at;
    ~Unmount() { (void)!std::system(("umount -l '" + at.string() + "'").c_str()); }
  } unmount{mount};
  // The disk fills while the window is open, after the first copy.
  Autosaver autosaver(document, stack, mount / "Autosave", {5ms});
  QSignalSpy written(&autosaver, &Autosaver::copyWritten);
  QSignalSpy told(&autosaver, &Autosaver::failureChanged);
  change(13);
  ASSERT_TRUE(waitFor(written));
  const fs::path filler = mount / "filler";
  {
    // Up to 64 blocks of 4096 bytes make 256 KiB, four times the size of the mount, so the disk
    // fills and the loop stops at the failed write. The scope closes the file before the next
    // edit.
    std::ofstream fill(filler, std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && fill; ++i) fill << block;
  }
  // Drops the first copy's signal; otherwise the later wait would return at once without a new
  // copy.
  written.clear();
  change(14);
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return autosaver.failure().has_value(); }, 5s));
  EXPECT_NE(autosaver.failure()->find("space"), std::string::npos) << *autosaver.failure();
  // No edit follows, so the next copy has to come from a retry.
  fs::remove(filler);
  ASSERT_TRUE(waitFor(written));
  EXPECT_EQ(readCopy(*autosaver.copyFile())->sequence.defaultClipFrames, 14);
  EXPECT_FALSE(autosaver.failure());
  EXPECT_EQ(told.size(), 2);
  stack.setClean();
}

// Uses a document and stack of its own, because the fixture's document is already bound to a file.
TEST_F(AutosaverTest, AnUntitledDocumentsSidecarNamesNoFile) {
  QuorvaleDocument untitled{Project()};
  QUndoStack untitledStack;
  untitled.setUndoStack(&untitledStack);
  {
    Autosaver autosaver(untitled, untitledStack, autosaves, {5ms});
    QSignalSpy written(&autosaver, &Autosaver::copyWritten);
    untitled.edit("Change Duration", [](Project& p) { p.sequence.defaultClipFrames = 9; });
    ASSERT_TRUE(waitFor(written));
  }
  auto abandoned = AutosaveSlot::findAbandoned(autosaves);
  ASSERT_EQ(abandoned.size(), 1u);
  EXPECT_EQ(abandoned[0].documentFile(), std::nullopt);
  abandoned[0].remove();
}

// The other side of the test below, run in a process of its own: a document that gets a
// change more often than the autosave's delay, until the process is killed.
constexpr const char* steadyEditsFolder = "QUORVALE_TEST_STEADY_EDITS_FOLDER";

TEST(AutosaverChild, DISABLED_EditsSteadilyUntilKilled) {
  const char* folder = std::getenv(steadyEditsFolder);
  // Guards against a run that includes disabled tests without having been started by the parent
  // test.
  if (!folder) GTEST_SKIP() << "only run by SteadyEditingLeavesACopyThatOutlivesAKill";
  QUndoStack stack;
  QuorvaleDocument document{Project()};
  document.setUndoStack(&stack);
  // Edits 100 ms apart keep restarting the 300 ms wait, so it doesn't run out. The 1500 ms
  // deadline, which edits don't restart, brings the copy after about 15 edits.
  Autosaver autosaver(document, stack, folder, {300ms, 1500ms});
  QTimer edits;
  edits.setInterval(100ms);
  // Counting up makes each edit a real change; setting a fixed number would push a step just once.
  QObject::connect(&edits, &QTimer::timeout, [&] {
    document.edit("Change Duration", [](Project& p) {
      p.sequence.defaultClipFrames = p.sequence.defaultClipFrames.value() + 1;
    });
  });
  edits.start();
  // Well beyond the 20 s the parent waits for a copy, so getting past this means the kill never
  // came.
  qt_test::processEventsFor(60s);
  ADD_FAILURE() << "not killed";
}

TEST_F(AutosaverTest, SteadyEditingLeavesACopyThatOutlivesAKill) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(steadyEditsFolder, QString::fromStdString(autosaves.string()));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests",
               "--gtest_filter=AutosaverChild.DISABLED_EditsSteadilyUntilKilled"});
  ASSERT_TRUE(child.waitForStarted());
  // Until the child makes the folder, the iterator sets `error` and equals the end, so this
  // answers false instead of throwing.
  const auto copyExists = [&] {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(autosaves, error))
      if (entry.path().extension() == ".quorvale") return true;
    return false;
  };
  // Changes come three times as often as the delay: only the longest wait brings a copy.
  const bool copied = qt_test::processEventsUntil(copyExists, 20s);
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  // The kill comes before `copied` is checked, so a run without a copy leaves no child behind.
  // Waiting for its end matters because findAbandoned leaves out slots whose lock is still held.
  ASSERT_TRUE(child.waitForFinished());
  ASSERT_TRUE(copied) << child.readAllStandardOutput().toStdString();

  auto abandoned = AutosaveSlot::findAbandoned(autosaves);
  ASSERT_EQ(abandoned.size(), 1u);
  const auto recovered = readCopy(abandoned[0].copyFile());
  ASSERT_TRUE(recovered);
  // The child starts from a default project and adds one per edit, so a copy holding its edits has
  // a larger number than the default.
  EXPECT_GT(recovered->sequence.defaultClipFrames.value(),
            Project().sequence.defaultClipFrames.value());
  abandoned[0].remove();
}

}  // namespace autosaver_test
}  // namespace quorvale::app
