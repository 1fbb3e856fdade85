// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
#include "core/platform/image_test_files.hpp"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using testing::processEventsUntil;
using testing::WorkspaceFixture;

// Two photos on a small canvas, so that a run ends quickly.
Project twoPhotos(const ScratchFolder& folder) {
  Project project = testing::timeline(2);
  for (std::int64_t i = 0; i < 2; ++i) {
    const fs::path photo = folder / fmt::format("photo{}.jpg", i);
    fixtures::writeTestImage(photo, 64, 48, ".jpg");
    project.assets.modify(i, [&](MediaAsset& asset) {
      asset.path = photo.string();
      asset.pixelWidth = 64;
      asset.pixelHeight = 48;
    });
  }
  project.sequence.setSize({160, 90});
  return project;
}

void waitForRun(Workspace& workspace) {
  ASSERT_TRUE(processEventsUntil([&] { return !workspace.exportSession().isBusy(); }));
}

TEST(WorkspaceExport, WithoutClipsNothingOpensOrStarts) {
  ScratchFolder folder;
  WorkspaceFixture f;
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

  const ExportSettings original = f.workspace->project().exportSettings;
  f.workspace->exportMovie(original, folder / "same.mp4");
  EXPECT_FALSE(f.workspace->canExport());  // busy
  waitForRun(*f.workspace);
  EXPECT_TRUE(f.steps().empty());
  EXPECT_TRUE(
      std::holds_alternative<ExportSession::Finished>(f.workspace->exportSession().phase()));
  EXPECT_TRUE(fs::exists(folder / "same.mp4"));

  ExportSettings changed = original;
  changed.container = ExportContainer::gif;
  changed.scale = 0.5;
  f.workspace->exportMovie(changed, folder / "changed.gif");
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
  ASSERT_TRUE(f.workspace->exportSession().isBusy());
  f.workspace->showExportSheet();
  EXPECT_TRUE(f.workspace->editor().isExportPresented());
  EXPECT_TRUE(f.workspace->exportSession().isBusy());
  EXPECT_TRUE(f.workspace->exportSession().progress().has_value());
  waitForRun(*f.workspace);

  f.workspace->editor().setExportPresented(false);
  f.workspace->showExportSheet();
  EXPECT_TRUE(std::holds_alternative<ExportSession::Idle>(f.workspace->exportSession().phase()));
  EXPECT_FALSE(f.workspace->exportSession().progress().has_value());
}

TEST(WorkspaceExport, TheSaveDialogProposesTheNameWithTheContainersExtension) {
  ScratchFolder folder;
  WorkspaceFixture f(twoPhotos(folder));
  const std::vector<std::pair<ExportContainer, QString>> cases{
      {ExportContainer::mp4, "Untitled.mp4"},
      {ExportContainer::mov, "Untitled.mov"},
      {ExportContainer::gif, "Untitled.gif"}};
  for (const auto& [container, name] : cases) {
    ExportSettings settings;
    settings.container = container;
    QFileDialog* panel = f.workspace->presentExportPanel(settings);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), "Export Movie");
    EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), name);
    panel->reject();  // a cancelled dialog starts nothing
    EXPECT_FALSE(f.workspace->exportSession().isBusy());
  }

  // A confirmed dialog exports to the chosen file, its name verbatim.
  ExportSettings settings;
  QFileDialog* panel = f.workspace->presentExportPanel(settings);
  const fs::path chosen = folder / "-my “trip” été.mp4";
  emit panel->fileSelected(QString::fromStdString(chosen.string()));
  EXPECT_TRUE(f.workspace->exportSession().isBusy());
  EXPECT_EQ(f.workspace->exportSession().destination(), chosen);
  waitForRun(*f.workspace);
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_TRUE(f.steps().empty());
}

}  // namespace
}  // namespace quorvale::app
