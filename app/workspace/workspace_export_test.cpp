// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
#include "app/workspace/photo_timeline_test_support.hpp"
// clang-format on

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "app/exporting/export_notifier.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/base/byte_count_text.hpp"

namespace quorvale::app {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using testing::processEventsUntil;
using testing::WorkspaceFixture;

// Two photos on a small canvas, so that a run ends quickly.
Project twoPhotos(const ScratchFolder& folder) {
  return testing::photoTimeline(folder, 2);
}

// Returns once the session is no longer busy, whether the run finished, failed or was cancelled,
// so callers check the phase or the file themselves. A failed ASSERT leaves only this helper; the
// calling test goes on to its next line.
void waitForRun(Workspace& workspace) {
  ASSERT_TRUE(processEventsUntil([&] { return !workspace.exportSession().isBusy(); }));
}

TEST(WorkspaceExport, WithoutClipsNothingOpensOrStarts) {
  ScratchFolder folder;
  WorkspaceFixture f;
  // With no clips the sheet and the direct call are both refused. The phase staying Idle shows
  // that no run was even begun, not just that one failed.
  EXPECT_FALSE(f.workspace->canExport());
  f.workspace->showExportSheet();
  EXPECT_FALSE(f.workspace->editor().isExportPresented());
  f.workspace->exportMovie(ExportSettings{}, folder / "out.mp4");
  EXPECT_TRUE(std::holds_alternative<ExportSession::Idle>(f.workspace->exportSession().phase()));
  EXPECT_TRUE(f.steps().empty());
  EXPECT_FALSE(fs::exists(folder / "out.mp4"));
}

TEST(WorkspaceExport, EqualSettingsAddNoStepChangedOnesOneThatUndoes) {
  ScratchFolder folder;
  WorkspaceFixture f(twoPhotos(folder));
  EXPECT_TRUE(f.workspace->canExport());

  // A copy, not a reference: the project's settings change further down, and the undo is compared
  // against this value.
  const ExportSettings original = f.workspace->project().exportSettings;
  f.workspace->exportMovie(original, folder / "same.mp4");
  EXPECT_FALSE(f.workspace->canExport());  // busy
  waitForRun(*f.workspace);
  // The settings passed in were the project's own, so exporting was no edit and the undo stack
  // stays empty.
  EXPECT_TRUE(f.steps().empty());
  EXPECT_TRUE(
      std::holds_alternative<ExportSession::Finished>(f.workspace->exportSession().phase()));
  EXPECT_TRUE(fs::exists(folder / "same.mp4"));

  // Two fields differ from the project's settings, yet they have to arrive as a single undo step.
  ExportSettings changed = original;
  changed.container = ExportContainer::gif;
  changed.scale = 0.5;
  f.workspace->exportMovie(changed, folder / "changed.gif");
  // Checked before any wait: the step, the project's settings and the session's settings are all
  // in place when exportMovie returns, while the run may still be going.
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Change Export Settings"});
  EXPECT_EQ(f.workspace->project().exportSettings, changed);
  EXPECT_EQ(f.workspace->exportSession().settings(), changed);
  waitForRun(*f.workspace);
  EXPECT_TRUE(fs::exists(folder / "changed.gif"));

  f.undo.undo();
  EXPECT_EQ(f.workspace->project().exportSettings, original);
}

TEST(WorkspaceExport, OpeningTheSheetClearsAnEndedRunButKeepsARunningOne) {
  ScratchFolder folder;
  WorkspaceFixture f(twoPhotos(folder));
  f.workspace->exportMovie(ExportSettings{}, folder / "out.mp4");
  // Fatal, because the checks below mean nothing unless the sheet opens during a run. The event
  // loop is not pumped between the start and these checks.
  ASSERT_TRUE(f.workspace->exportSession().isBusy());
  f.workspace->showExportSheet();
  EXPECT_TRUE(f.workspace->editor().isExportPresented());
  EXPECT_TRUE(f.workspace->exportSession().isBusy());
  EXPECT_TRUE(f.workspace->exportSession().progress().has_value());
  waitForRun(*f.workspace);

  // The sheet is still presented from the first call, so it is put away to make the next call a
  // real opening. By then the run has ended, and its result and progress have to be gone.
  f.workspace->editor().setExportPresented(false);
  f.workspace->showExportSheet();
  EXPECT_TRUE(std::holds_alternative<ExportSession::Idle>(f.workspace->exportSession().phase()));
  EXPECT_FALSE(f.workspace->exportSession().progress().has_value());
}

TEST(WorkspaceExport, TheSaveDialogProposesTheNameWithTheContainersExtension) {
  ScratchFolder folder;
  WorkspaceFixture f(twoPhotos(folder));
  const std::vector<std::tuple<ExportContainer, QString, QString>> cases{
      {ExportContainer::mp4, "Untitled.mp4", "Export Movie"},
      {ExportContainer::mov, "Untitled.mov", "Export Movie"},
      {ExportContainer::gif, "Untitled.gif", "Export GIF"}};
  for (const auto& [container, name, title] : cases) {
    ExportSettings settings;
    settings.container = container;
    QFileDialog* panel = f.workspace->presentExportPanel(settings);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), title);
    // The proposed name is read from the line edit that Qt's own file dialog carries under this
    // object name. A native dialog has no such child, so the panel must be the widget one.
    EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), name);
    panel->reject();  // a cancelled dialog starts nothing
    EXPECT_FALSE(f.workspace->exportSession().isBusy());
  }

  // An unsaved document goes by the name its window shows, a saved one by its file.
  QWidget window;
  // Links the workspace to a window whose title can be changed row by row. The registry is shared
  // by the process and the window is local, so the entry is removed again after the loop.
  WorkspaceRegistry::shared().registerWindow(f.workspace.get(), &window);
  // The first row drops Qt's "[*]" modified marker and everything from the dash on, giving
  // "Untitled 2.mp4". An empty title falls back to "Untitled". The last row repeats the first
  // title but adds a file, whose stem "Trip" wins.
  const struct {
    QString title;
    std::optional<fs::path> file;
    QString proposed;
  } names[] = {
      {QStringLiteral("Untitled 2[*] \u2014 Quorvale"), std::nullopt, "Untitled 2.mp4"},
      {QStringLiteral("Holiday"), std::nullopt, "Holiday.mp4"},
      {QString(), std::nullopt, "Untitled.mp4"},
      {QStringLiteral("Untitled 2[*] \u2014 Quorvale"), folder / "Trip.quorvale", "Trip.mp4"},
  };
  for (const auto& name : names) {
    SCOPED_TRACE(name.title.toStdString());
    window.setWindowTitle(name.title);
    f.document.setFileURL(name.file);
    QFileDialog* panel = f.workspace->presentExportPanel(ExportSettings{});
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), name.proposed);
    panel->reject();
  }
  WorkspaceRegistry::shared().remove(f.workspace.get());
  f.document.setFileURL(std::nullopt);

  // A confirmed dialog exports to the chosen file, its name verbatim.
  ExportSettings settings;
  QFileDialog* panel = f.workspace->presentExportPanel(settings);
  // A leading hyphen, spaces, curly quotes and accents all have to survive the way through QString
  // to the session's destination and the file on disk.
  const fs::path chosen = folder / "-my “trip” été.mp4";
  // Emitting the signal stands in for the user's confirmation; the export starts within the emit,
  // as the busy check right after closing shows.
  emit panel->fileSelected(QString::fromStdString(chosen.string()));
  panel->close();  // as a confirmed dialog does, so that no later test finds it open
  EXPECT_TRUE(f.workspace->exportSession().isBusy());
  EXPECT_EQ(f.workspace->exportSession().destination(), chosen);
  waitForRun(*f.workspace);
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_TRUE(f.steps().empty());
}

// Restores an environment variable and the working directory when the test ends.
class ScopedHome {
 public:
  // The initializer reads the working directory before the body changes it. HOME is copied into a
  // string because the pointer from getenv may not outlive the setenv that follows.
  ScopedHome(const fs::path& home, const fs::path& working) : oldWorking_(QDir::currentPath()) {
    if (const char* old = std::getenv("HOME")) oldHome_ = old;
    ::setenv("HOME", home.c_str(), 1);
    QDir::setCurrent(QString::fromStdString(working.string()));
  }
  ~ScopedHome() {
    if (oldHome_)
      ::setenv("HOME", oldHome_->c_str(), 1);
    else
      ::unsetenv("HOME");
    QDir::setCurrent(oldWorking_);
  }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

 private:
  // Empty when HOME was not set at all, which the destructor restores by unsetting it rather than
  // by setting an empty value.
  std::optional<std::string> oldHome_;
  QString oldWorking_;
};

// Every export's save panel opens in the folder of the last export confirmed, else in the
// project's folder, else at home, never in the working directory the application was started
// from.
TEST(WorkspaceExport, SavePanelsOpenInTheLastExportFolderElseTheProjectsFolder) {
  ScratchFolder folder;
  // Each possible source of the folder gets a directory of its own, so a wrong choice shows up as
  // a different path.
  for (const char* sub : {"home", "working", "projects", "exports"})
    fs::create_directories(folder / sub);
  // Declared after the scratch folder and before the fixture: the workspace lives entirely under
  // the substitute home, and the old working directory is back before the scratch folder is
  // destroyed.
  const ScopedHome home(folder / "home", folder / "working");
  WorkspaceFixture f(twoPhotos(folder));
  ExportSettings gif;
  gif.container = ExportContainer::gif;
  const std::pair<const char*, std::function<QFileDialog*()>> panels[] = {
      {"movie", [&] { return f.workspace->presentExportPanel(ExportSettings{}); }},
      {"GIF", [&] { return f.workspace->presentExportPanel(gif); }},
      {"frame", [&] { return f.workspace->presentExportFramePanel(); }},
  };
  // Opens all three panels in turn and rejects each. Later calls rely on a rejected panel not
  // being remembered: had the rejections at home counted, the next call would not find the
  // project's folder.
  const auto opensIn = [&](const fs::path& expected) {
    for (const auto& [name, open] : panels) {
      QFileDialog* panel = open();
      ASSERT_NE(panel, nullptr) << name;
      EXPECT_EQ(panel->directory().absolutePath().toStdString(), expected.string()) << name;
      panel->reject();
    }
  };
  // Neither a project file nor a confirmed export exists yet, so home is expected although the
  // current directory is "working".
  opensIn(folder / "home");
  f.document.setFileURL(folder / "projects" / "Trip.quorvale");
  opensIn(folder / "projects");

  // One export confirmed, into another folder.
  QFileDialog* panel = f.workspace->presentExportPanel(ExportSettings{});
  emit panel->fileSelected(QString::fromStdString((folder / "exports" / "Trip.mp4").string()));
  panel->close();
  const fs::path exported = folder / "exports" / "Trip.mp4";
  ASSERT_TRUE(processEventsUntil(
      [&] { return fs::exists(exported) && !f.workspace->exportSession().isBusy(); }));
  // The project's file still lies in "projects", so this shows the last export's folder taking
  // precedence. Confirming the movie panel alone moves the GIF and frame panels too.
  opensIn(folder / "exports");
}

// The process's notifier as if Quorvale were in the background, with its attention requests
// counted; what it had before the test is left out of `posted` and restored afterwards.
class BackgroundNotices {
 public:
  BackgroundNotices()
      : notifier_(ExportNotifier::shared()),
        before_(notifier_.delivered().size()),
        isAppActive_(std::exchange(notifier_.isAppActive, [] { return false; })),
        requestAttention_(std::exchange(notifier_.requestAttention,
                                        [this](QWidget* window) { alerted.push_back(window); })) {}
  // The replacement attention hook captures this object, so it must be taken out of the shared
  // notifier before the object goes. That is also why copying is deleted.
  ~BackgroundNotices() {
    notifier_.isAppActive = std::move(isAppActive_);
    notifier_.requestAttention = std::move(requestAttention_);
  }
  BackgroundNotices(const BackgroundNotices&) = delete;
  BackgroundNotices& operator=(const BackgroundNotices&) = delete;

  // Skips the notices counted at construction: with 3 delivered before, the result starts at the
  // fourth. This needs the notifier's list to grow only at its end while the object lives.
  std::vector<ExportNotice> posted() const {
    const auto& all = notifier_.delivered();
    return {all.begin() + static_cast<std::ptrdiff_t>(before_), all.end()};
  }
  bool usesSystem() const { return notifier_.usesSystem(); }

  std::vector<QWidget*> alerted;

 private:
  // Must stay the first member: members are initialized in declaration order, and the initializers
  // of the three below read through this reference.
  ExportNotifier& notifier_;
  std::size_t before_;
  std::function<bool()> isAppActive_;
  std::function<void(QWidget*)> requestAttention_;
};

TEST(WorkspaceExport, RunsEndingInTheBackgroundPostTheirNoticeAndCancelledOnesNone) {
  ScratchFolder folder;
  Project project = twoPhotos(folder);
  for (std::size_t i = 0; i < 2; ++i)
    project.clips.modify(i, [](Clip& clip) { clip.durationFrames = 30; });  // 2 s at 30 fps
  WorkspaceFixture f(project);
  QWidget window;
  f.workspace->setWindow(&window);
  f.document.setFileURL(folder / "Trip.quorvale");
  BackgroundNotices notices;

  const fs::path out = folder / "out.mp4";
  f.workspace->exportMovie(ExportSettings{}, out);
  waitForRun(*f.workspace);
  ASSERT_EQ(notices.posted().size(), 1u);
  EXPECT_EQ(notices.posted()[0].title, "Export finished");
  // Two clips of 30 frames make 60, hence "2s". The size is taken from the written file, since an
  // encoder's byte count is not fixed in advance.
  EXPECT_EQ(notices.posted()[0].body,
            QString::fromStdString("“out.mp4” is ready · 2s · 160 × 90 · " +
                                   byteCountText(static_cast<std::int64_t>(fs::file_size(out)))));

  // A regular file where the destination's folder should be.
  std::ofstream(folder / "not-a-folder") << "x";
  f.workspace->exportMovie(ExportSettings{}, folder / "not-a-folder" / "out.mp4");
  waitForRun(*f.workspace);
  // Points into the session's current phase, so the message has to be compared before the next
  // export replaces that phase.
  const auto* failed = std::get_if<ExportSession::Failed>(&f.workspace->exportSession().phase());
  ASSERT_NE(failed, nullptr);
  ASSERT_EQ(notices.posted().size(), 2u);
  // The failure title names the document, "Trip", where the success notice named the output file;
  // the body is the session's own message.
  EXPECT_EQ(notices.posted()[1], (ExportNotice{"Export of “Trip” failed", failed->message}));

  // Long enough that the cancel always comes first.
  f.workspace->apply(QStringLiteral("Lengthen"), [](Project& edited) {
    // Two clips of 3000 frames make 6000, or 200 s at 30 fps, against 2 s before.
    for (std::size_t i = 0; i < edited.clips.size(); ++i)
      edited.clips.modify(i, [](Clip& clip) { clip.durationFrames = 3000; });
  });
  f.workspace->exportMovie(ExportSettings{}, folder / "cancelled.mp4");
  f.workspace->exportSession().cancel();
  waitForRun(*f.workspace);
  EXPECT_TRUE(f.workspace->exportSession().cancelledNote());
  // Still the two notices from the finished and the failed run; the cancelled one added none, and
  // left no file under its destination name either.
  EXPECT_EQ(notices.posted().size(), 2u);
  EXPECT_FALSE(fs::exists(folder / "cancelled.mp4"));

  // Each notice asks for attention on the export's own window.
  if (notices.usesSystem()) {
    // One request for the finished run and one for the failed one, both on the window given to the
    // workspace. They are expected only when the notifier uses the system's notices.
    EXPECT_EQ(notices.alerted, (std::vector<QWidget*>{&window, &window}));
  }
}

}  // namespace
}  // namespace quorvale::app
