// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
#include "core/platform/image_test_files.hpp"

#include "app/sheets/export_sheet.hpp"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <algorithm>

#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/text_scale.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/platform/audio_test_files.hpp"

namespace quorvale::app {
namespace {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using testing::processEventsUntil;
using testing::WorkspaceFixture;
namespace edits = export_settings_edits;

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

QString text(const ExportSheet& sheet, const char* name) {
  return sheet.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

BarButton* button(const ExportSheet& sheet, const char* name) {
  return sheet.findChild<BarButton*>(QString::fromUtf8(name));
}

QFileDialog* exportPanel() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* panel = qobject_cast<QFileDialog*>(widget);
        panel != nullptr && panel->objectName() == "exportPanel" && panel->isVisible()) {
      return panel;
    }
  }
  return nullptr;
}

TEST(ExportSettingsEdits, ContainerAndCodecKeepEachOtherValid) {
  struct Case {
    ExportContainer container;
    VideoCodec codec;
    ExportContainer newContainer;  // through withContainer
    VideoCodec codecAfter;
    VideoCodec newCodec;  // through withCodec, from the starting pair
    ExportContainer containerAfter;
  };
  using C = ExportContainer;
  using V = VideoCodec;
  const std::vector<Case> cases{
      {C::mov, V::proRes4444, C::mp4, V::h264, V::hevc, C::mov},
      {C::mov, V::proRes4444, C::gif, V::proRes4444, V::proRes422, C::mov},
      {C::mp4, V::hevc, C::mov, V::hevc, V::proRes422, C::mov},
      {C::gif, V::proRes422, C::mov, V::proRes422, V::h264, C::mp4},
      {C::gif, V::h264, C::mp4, V::h264, V::proRes4444, C::mov},
  };
  for (const Case& c : cases) {
    ExportSettings s;
    s.container = c.container;
    s.codec = c.codec;
    s.quality = ExportQuality::low();
    const ExportSettings byContainer = edits::withContainer(s, c.newContainer);
    EXPECT_EQ(byContainer.container, c.newContainer);
    EXPECT_EQ(byContainer.codec, c.codecAfter);
    EXPECT_EQ(byContainer.quality, ExportQuality::low());
    const ExportSettings byCodec = edits::withCodec(s, c.newCodec);
    EXPECT_EQ(byCodec.codec, c.newCodec);
    EXPECT_EQ(byCodec.container, c.containerAfter);
  }
}

TEST(ExportSheet, CancelAfterEditsLeavesProjectAndUndoAlone) {
  ScratchFolder folder;
  WorkspaceFixture f(twoPhotos(folder));
  const ExportSettings original = f.workspace->project().exportSettings;
  ExportSheet sheet(*f.workspace);
  f.workspace->showExportSheet();
  sheet.open();
  EXPECT_EQ(text(sheet, "exportTitle"), "Export");
  EXPECT_EQ(sheet.width(), currentSizes().length(700));

  sheet.findChild<SegmentedPicker*>("Format")->onSelect(2);  // GIF
  EXPECT_EQ(sheet.settings().container, ExportContainer::gif);
  EXPECT_FALSE(sheet.findChild<InspectorMenu*>("Codec")->isVisibleTo(&sheet));
  sheet.findChild<SegmentedPicker*>("Loop")->onSelect(1);
  EXPECT_EQ(sheet.settings().gif.loopCount.value(), 1);

  QTest::keyClick(&sheet, Qt::Key_Escape);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_FALSE(f.workspace->editor().isExportPresented());
  EXPECT_EQ(f.workspace->project().exportSettings, original);
  EXPECT_TRUE(f.steps().empty());
}

TEST(ExportSheet, UseHEVCKeepsMP4AndDropsTheSizeWarning) {
  Project project = testing::timeline(2);
  project.sequence.setSize({5120, 2880});
  WorkspaceFixture f(project);
  ExportSheet sheet(*f.workspace);
  ExportSettings h264;
  h264.container = ExportContainer::mp4;
  h264.codec = VideoCodec::h264;
  sheet.setSettings(h264);
  const auto warnings = sheet.shownWarnings();
  ASSERT_TRUE(std::ranges::any_of(
      warnings, [](const ExportWarning& w) { return w.is<ExportWarning::H264SizeTooLarge>(); }));
  BarButton* fix = button(sheet, "Use HEVC");
  ASSERT_NE(fix, nullptr);
  fix->click();
  EXPECT_EQ(sheet.settings().codec, VideoCodec::hevc);
  EXPECT_EQ(sheet.settings().container, ExportContainer::mp4);
  for (const ExportWarning& w : sheet.shownWarnings()) {
    EXPECT_FALSE(w.is<ExportWarning::H264SizeTooLarge>());
  }
  EXPECT_EQ(button(sheet, "Use HEVC"), nullptr);
}

TEST(ExportSheet, AnExportThroughTheSheetShowsProgressThenTheFinishedPage) {
  ScratchFolder folder;
  WorkspaceFixture f(twoPhotos(folder));
  ExportSheet sheet(*f.workspace);
  f.workspace->showExportSheet();
  sheet.open();

  // A cancelled save dialog changes nothing.
  QTest::keyClick(&sheet, Qt::Key_Return);
  QFileDialog* panel = exportPanel();
  ASSERT_NE(panel, nullptr);
  panel->reject();
  EXPECT_FALSE(f.workspace->exportSession().isBusy());
  EXPECT_TRUE(f.steps().empty());

  sheet.findChild<SegmentedPicker*>("Resolution")->onSelect(1);  // 75 %, a changed setting
  button(sheet, "Export…")->click();
  panel = exportPanel();
  ASSERT_NE(panel, nullptr);
  const fs::path out = folder / "out.mp4";
  emit panel->fileSelected(QString::fromStdString(out.string()));
  panel->close();
  ASSERT_TRUE(f.workspace->exportSession().isBusy());
  EXPECT_EQ(text(sheet, "exportTitle"), "Exporting “out.mp4”");
  EXPECT_TRUE(button(sheet, "Cancel Export")->isVisibleTo(&sheet));
  sheet.reject();  // refused while busy
  sheet.close();
  EXPECT_TRUE(sheet.isVisible());

  ASSERT_TRUE(processEventsUntil([&] { return !f.workspace->exportSession().isBusy(); }));
  EXPECT_EQ(text(sheet, "exportTitle"), "Export complete");
  EXPECT_EQ(text(sheet, "exportFileName"), "out.mp4");
  EXPECT_EQ(text(sheet, "fact.Frame"), "120 × 68");
  EXPECT_EQ(text(sheet, "fact.Format"), "H.264 · MP4 · 75% · high quality");
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Change Export Settings"});
  EXPECT_TRUE(fs::exists(out));

  QTest::keyClick(&sheet, Qt::Key_Return);  // Done
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_TRUE(std::holds_alternative<ExportSession::Idle>(f.workspace->exportSession().phase()));
}

TEST(ExportSheet, AFailedExportShowsItsSuggestionAndBackKeepsTheWorkingSettings) {
  ScratchFolder folder;
  WorkspaceFixture f(twoPhotos(folder));
  ExportSheet sheet(*f.workspace);
  sheet.open();
  ExportSettings settings;
  settings.scale = 0.5;
  sheet.setSettings(settings);
  const fs::path notAFolder = folder.write("notes.txt", "text");
  f.workspace->exportMovie(settings, notAFolder / "out.mp4");
  ASSERT_TRUE(processEventsUntil([&] { return !f.workspace->exportSession().isBusy(); }));
  EXPECT_EQ(text(sheet, "exportTitle"), "The export didn't finish");
  EXPECT_EQ(text(sheet, "exportSuggestion"),
            "Choose a folder you can write to, and check that the disk has free space.");
  EXPECT_EQ(text(sheet, "exportNothingWritten"), "Nothing was written to “out.mp4”.");
  EXPECT_TRUE(sheet.findChild<QLabel*>("exportFailure")->textInteractionFlags() &
              Qt::TextSelectableByMouse);
  QTest::keyClick(&sheet, Qt::Key_Return);  // Back to Settings
  EXPECT_EQ(text(sheet, "exportTitle"), "Export");
  EXPECT_EQ(sheet.settings(), settings);
  EXPECT_TRUE(sheet.isVisible());
}

TEST(ExportSheet, PlayOnceWritesNoLoopBlockAndForeverLoopsForEver) {
  ScratchFolder folder;
  WorkspaceFixture f(twoPhotos(folder));
  ExportSheet sheet(*f.workspace);
  sheet.findChild<SegmentedPicker*>("Format")->onSelect(2);  // GIF
  for (const auto& [segment, looped] : {std::pair{1, false}, std::pair{0, true}}) {
    sheet.findChild<SegmentedPicker*>("Loop")->onSelect(segment);
    const fs::path out = folder / fmt::format("loop{}.gif", segment);
    f.workspace->exportMovie(sheet.settings(), out);
    ASSERT_TRUE(processEventsUntil([&] { return !f.workspace->exportSession().isBusy(); }));
    const std::string bytes = fixtures::readFile(out);
    const auto block = bytes.find("NETSCAPE2.0");
    EXPECT_EQ(block != std::string::npos, looped) << segment;
    if (looped) {
      // The application extension's sub-block: 3, 1, then the repeat count 0 (for ever).
      ASSERT_GE(bytes.size(), block + 15);
      EXPECT_EQ(bytes.substr(block + 11, 4), std::string("\x03\x01\x00\x00", 4));
    }
  }
}

}  // namespace
}  // namespace quorvale::app
