// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
// clang-format on

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>

#include "app/exporting/frame_format_chooser.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/platform/av/audio_test_files.hpp"

namespace quorvale::app {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using testing::processEventsUntil;
using testing::WorkspaceFixture;

// Reads the name through the object name Qt gives the field in its own dialog, so this works only
// with the widget-based dialog, not a native one.
QString nameField(QFileDialog& panel) {
  return panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
}

// One photo on a small canvas, so that the frame exports quickly.
Project onePhoto(const ScratchFolder& folder) {
  // The file has to exist on disk, since the exporter reads the real picture through the asset's
  // path.
  const fs::path photo = folder / "photo.jpg";
  fixtures::writeTestImage(photo, 64, 48, ".jpg");
  Project project = testing::timeline(1);
  // Points the timeline's first asset at that file, with the pixel size the file really has.
  project.assets.modify(0, [&](MediaAsset& asset) {
    asset.path = photo.string();
    asset.pixelWidth = 64;
    asset.pixelHeight = 48;
  });
  // 160 × 90 differs from the photo's 64 × 48 in size and in shape, so an export that used the
  // photo's size would be noticed.
  project.sequence.setSize({160, 90});
  return project;
}

// Two layers come back: the outer one is empty if the callback never ran in time, the inner one
// tells success from an error. Callers test both.
std::optional<std::expected<void, ExportError>> exportNow(Workspace& workspace,
                                                          const fs::path& destination,
                                                          StillExporter::Format format) {
  std::optional<std::expected<void, ExportError>> outcome;
  // No frame number is given, so the frame under the playhead is exported.
  workspace.exportFrame(std::nullopt, destination, format,
                        [&](const std::expected<void, ExportError>& result) { outcome = result; });
  EXPECT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
  return outcome;
}

TEST(ExportFramePanel, NothingOnAnEmptyTimelineElseTheFrameCountedFromOne) {
  {
    // The default fixture has no clips, so there is no frame to save and no panel.
    WorkspaceFixture f;
    EXPECT_EQ(f.workspace->presentExportFramePanel(), nullptr);
  }
  WorkspaceFixture f(testing::timeline(2));
  QFileDialog* panel = f.workspace->presentExportFramePanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), "Export Frame");
  // The playhead is at 0, which the message and the suggested name both show as frame 1.
  EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("panelMessage"))->text(),
            "Saves frame 1 at 1920 × 1080, exactly as it exports.");
  EXPECT_EQ(nameField(*panel), "Untitled – frame 1.png");
  EXPECT_EQ(panel->nameFilters(),
            (QStringList{FrameFormatChooser::pngFilter, FrameFormatChooser::jpegFilter}));
  // The dialog's own file type menu, found by the object name Qt gives it. It serves as the format
  // menu, hence the accessible name.
  auto* menu = panel->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->accessibleName(), "Image format");
  panel->reject();
}

TEST(ExportFramePanel, SwitchingTheFormatSwapsTheTypedNamesExtension) {
  WorkspaceFixture f(testing::timeline(2));
  QFileDialog* panel = f.workspace->presentExportFramePanel();
  auto* chooser = panel->findChild<FrameFormatChooser*>();
  ASSERT_NE(chooser, nullptr);
  auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // The steps build on each other in one panel: "Mine" becomes Mine.jpg, the untouched field then
  // turns into Mine.png, and an emptied field gets the suggested name back with the new extension.
  const struct {
    const char* typed;  // nothing: leave the field as it is
    const QString& filter;
    const char* name;
    StillExporter::Format format;
  } steps[] = {
      {"Mine", FrameFormatChooser::jpegFilter, "Mine.jpg", StillExporter::Format::jpeg},
      {nullptr, FrameFormatChooser::pngFilter, "Mine.png", StillExporter::Format::png},
      {"", FrameFormatChooser::jpegFilter, "Untitled – frame 1.jpg", StillExporter::Format::jpeg},
  };
  for (const auto& step : steps) {
    if (step.typed != nullptr) field->setText(QString::fromUtf8(step.typed));
    panel->selectNameFilter(step.filter);
    // Selecting a filter from code doesn't emit this signal, only a choice by the user does, so
    // the test emits it for the chooser to hear.
    emit panel->filterSelected(step.filter);
    EXPECT_EQ(nameField(*panel), step.name);
    EXPECT_EQ(chooser->format(), step.format);
  }
  panel->reject();
}

// Monitor quality lowers only what the monitor draws. The exported frame has to measure 160 × 90
// at each setting, a quarter included.
TEST(ExportFrame, TheFrameHasTheCanvasSizeAtEveryMonitorQualityAndSavesAStatus) {
  ScratchFolder folder;
  WorkspaceFixture f(onePhoto(folder));
  for (MonitorQuality quality : {MonitorQuality::auto_, MonitorQuality::full, MonitorQuality::half,
                                 MonitorQuality::quarter}) {
    f.preferences.setMonitorQuality(quality);
    const fs::path file = folder / "frame.png";
    const auto outcome = exportNow(*f.workspace, file, StillExporter::Format::png);
    // The first test is that an answer came, the second that it was a success.
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_EQ(QImageReader(QString::fromStdString(file.string())).size(), QSize(160, 90));
  }
  const auto jpeg = exportNow(*f.workspace, folder / "frame.jpg", StillExporter::Format::jpeg);
  ASSERT_TRUE(jpeg && *jpeg);
  EXPECT_EQ(QImageReader(QString::fromStdString((folder / "frame.jpg").string())).format(), "jpeg");

  // Through the panel: the status names the file.
  QFileDialog* panel = f.workspace->presentExportFramePanel();
  // Stands in for the user picking a file; from here on the panel's own slot does the export and
  // reports it.
  emit panel->fileSelected(QString::fromStdString((folder / "chosen.png").string()));
  ASSERT_TRUE(
      processEventsUntil([&] { return f.workspace->editor().statusMessage().has_value(); }));
  EXPECT_EQ(f.workspace->editor().statusMessage()->text, "Saved “chosen.png”");
}

TEST(ExportFrame, AFolderThatCantBeWrittenWarnsAndLeavesTheFileThere) {
  ScratchFolder folder;
  WorkspaceFixture f(onePhoto(folder));
  // Written while the folder still allows it; the write permission is taken away only in the loop.
  const fs::path existing = folder.write("Locked/frame.png", "kept");
  // Not a folder at all, so that the write fails also for a user who may write anywhere.
  const fs::path notAFolder = folder.write("notes.txt", "text");
  // Two ways to fail: a path that leads through a plain file, and an existing file in a folder
  // that can't be written.
  for (const fs::path& destination : {notAFolder / "frame.png", existing}) {
    if (destination == existing) {
      if (::geteuid() == 0) continue;  // root writes anywhere
      // Read and search stay, write goes. The folder can still be entered, but no file can be
      // created or replaced in it.
      fs::permissions(folder / "Locked", fs::perms::owner_read | fs::perms::owner_exec);
    }
    // Cleared first, or the wait below would end at once on the warning from the round before.
    f.workspace->editor().setStatusMessage(std::nullopt);
    QFileDialog* panel = f.workspace->presentExportFramePanel();
    emit panel->fileSelected(QString::fromStdString(destination.string()));
    ASSERT_TRUE(
        processEventsUntil([&] { return f.workspace->editor().statusMessage().has_value(); }));
    const auto& message = *f.workspace->editor().statusMessage();
    EXPECT_EQ(message.kind, StatusMessage::Kind::warning);
    // Only the fixed start and end are compared, since the reason between them comes from the
    // error and differs between the two cases.
    EXPECT_TRUE(message.text.starts_with("Couldn't save the frame: ")) << message.text;
    EXPECT_TRUE(message.text.ends_with(" Try another folder.")) << message.text;
  }
  // Write permission is given back, so that the folder can be emptied again. This does no harm
  // when the loop skipped the locked case.
  fs::permissions(folder / "Locked", fs::perms::owner_all);
  // The failed export left the old content in place, neither cut short nor replaced.
  EXPECT_EQ(fixtures::readFile(existing), "kept");
}

// The frame rate goes back to the template's 30 fps, and what happens to a playhead at frame 10
// depends on the retime mode. The framing reset that follows must leave the canvas size alone.
TEST(SequenceResets, TimingKeepsThePlayheadsTimeOrFrameAndFramingOnlyFitAndBackground) {
  const struct {
    RetimeMode mode;
    std::int64_t frameRateFPS;  // of the project before the reset
    std::int64_t playheadAfter;
  } cases[] = {
      {RetimeMode::durations, 24, 13},  // frame 10 at 24 fps is 12.5 frames at 30: halves up
      {RetimeMode::frameCounts, 24, 10},
      {RetimeMode::durations, 30, 10},  // no rate change: untouched
  };
  for (const auto& c : cases) {
    // Fit and background start away from the built-in values, and the rate does too in the first
    // two cases, so a reset that did nothing would fail.
    Project project = testing::timeline(4, 12);
    project.sequence.frameRate = FrameRate(c.frameRateFPS, 1);
    project.sequence.defaultFit = FitMode::fill;
    project.sequence.background = Background::color(RGBA(1, 0, 0, 1));
    WorkspaceFixture f(project);
    // The preferences' new-project setup is where the reset finds its target rate, here 30 fps.
    f.preferences.setNewProjectSetup(
        ProjectSetup(ProjectTemplate::slideshow, CanvasShape::landscape, FrameRate(30, 1)));
    f.workspace->editor().setRetimeMode(c.mode);
    // Switched on beforehand, so that the check below can see the reset switch it off.
    f.workspace->editor().setShowsCustomFrameRate(true);
    f.workspace->seek(10);
    f.workspace->resetSequenceTiming();
    EXPECT_EQ(f.workspace->sequence().frameRate, FrameRate(30, 1));
    EXPECT_EQ(f.workspace->editor().playheadFrame(), c.playheadAfter) << c.frameRateFPS;
    EXPECT_FALSE(f.workspace->editor().showsCustomFrameRate());

    // Without a setup of its own the template falls back to the built-in sequence, which fits
    // photos on black. Fill and red must both give way to that.
    f.preferences.setNewProjectSetup(std::nullopt);  // the built-in sequence's framing
    f.workspace->resetSequenceFraming();
    EXPECT_EQ(f.workspace->sequence().defaultFit, FitMode::fit);
    EXPECT_EQ(f.workspace->sequence().background, Background::black());
    // The size is the one the project had from the start, so neither reset touched it.
    EXPECT_EQ(f.workspace->sequence().size(), (PixelSize{1920, 1080}));
  }
}

}  // namespace
}  // namespace quorvale::app
