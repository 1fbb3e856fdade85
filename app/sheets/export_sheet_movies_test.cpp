// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
// clang-format on

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>

#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/sheets/export_sheet_texts.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/base/byte_count_text.hpp"
#include "core/platform/av/audio_test_files.hpp"
#include "core/platform/av/movie_test_probe.hpp"

namespace quorvale::app {
namespace export_sheet_movies_test {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using testing::processEventsUntil;
using testing::WorkspaceFixture;

// 48 small photos of one frame each at 24 fps (two seconds), under a two-second tone.
Project fortyEightPhotos(const ScratchFolder& folder) {
  // One frame to a clip makes the frame arithmetic easy to follow: 48 frames at 24 fps are exactly
  // 2 s, the length of the tone added below.
  Project project = testing::timeline(48, 1);
  const fs::path photo = folder / "photo.jpg";
  fixtures::writeTestImage(photo, 32, 18, ".jpg");
  for (std::int64_t i = 0; i < 48; ++i) {
    const fs::path own = folder / fmt::format("photo {}.jpg", i);
    // Each asset gets a copy under its own name, so the 48 assets point at 48 different paths
    // rather than sharing one file.
    fs::copy_file(photo, own);
    project.assets.modify(i, [&](MediaAsset& asset) {
      asset.path = own.string();
      asset.pixelWidth = 32;
      asset.pixelHeight = 18;
    });
  }
  // The frame size is picked for what scaling does to it: half gives 96 × 54, already even, while
  // a quarter gives 48 × 27, which the GIF rows of the table expect as 48 × 28, the odd height
  // taken up to an even one.
  project.sequence.setSize({192, 108});
  project.sequence.frameRate = FrameRate(24, 1);
  const fs::path tone = folder / "tone.wav";
  // 96,000 samples per channel at 48,000 a second are 2.0 s, matching both the duration stated
  // below and the length of the pictures. The test later expects the same rate and two channels
  // from the exported file.
  fixtures::writeWav(tone, 48000, 2, fixtures::sine(48000, 2, 96000, 440, 0.3));
  Soundtrack track;
  track.path = tone.string();
  track.durationSeconds = 2.0;
  track.fadeOutSeconds = 0.0;
  project.soundtrack = track;
  return project;
}

// Looks through the application's top-level windows by object name. A hidden panel is passed over,
// so one left from an earlier export isn't taken for the present one; null means no save dialog is
// open.
QFileDialog* exportPanel() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* panel = qobject_cast<QFileDialog*>(widget);
        panel != nullptr && panel->objectName() == "exportPanel" && panel->isVisible()) {
      return panel;
    }
  }
  return nullptr;
}

// Triggers the first action whose text is exactly the title and returns there. An unknown title
// fails the test but lets it run on, so the export that follows would use whatever the form held
// before.
void choose(InspectorMenu* menu, const QString& title) {
  for (QAction* action : menu->popup()->actions()) {
    if (action->text() == title) return action->trigger();
  }
  ADD_FAILURE() << "no item " << title.toStdString();
}

// The label must exist: the found pointer is used unchecked, so a misspelt name crashes rather
// than failing an expectation.
QString text(const ExportSheet& sheet, const char* name) {
  return sheet.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// The delays of a GIF's frames in hundredths of a second, as ffprobe reads them.
std::vector<int> gifDelays(const fs::path& file) {
  std::vector<int> delays;
  // One line comes back per video packet, holding just the number: csv=p=0 leaves out the section
  // name. ffprobe counts a GIF's durations in hundredths of a second, so no conversion follows.
  const std::string out = fixtures::commandOutput(
      "ffprobe -v error -select_streams v:0 -show_entries packet=duration -of csv=p=0 " +
      fixtures::shellQuoted(file));
  std::size_t start = 0;
  // Cuts the output at its newlines. With "7\n7\n" the ends are found at 1 and 3 and start
  // finishes at 4, the size, so two delays result. A last line without a newline is still read,
  // since substr then takes the rest, and the break ends the loop.
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    if (!line.empty()) delays.push_back(std::atoi(line.c_str()));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return delays;
}

// One row of the table: the first three fields say how to set up the form, the others what ffprobe
// or the file's bytes must show afterwards. The size is checked against the sheet's own estimate
// as well.
struct Movie {
  const char* file;
  const char* preset;  // chosen from the menu first
  // Runs after the preset is chosen, because a preset sets the form anew and would undo an
  // adjustment made before it. May be empty, which leaves the preset as it is.
  std::function<void(ExportSheet&)> adjust;
  const char* codecName;
  const char* codecTag;  // empty: not compared
  PixelSize size;
  const char* audioCodec;        // empty: no audio stream
  std::optional<int> loopBlock;  // GIF only: the repeat count, or absent for one play
};

// The sheet exports what its form shows; ffprobe, which shares no code with the writer, reads
// every file back.
TEST(ExportSheetMovies, WhatTheSheetSetsUpIsWhatTheFilesHold) {
  ScratchFolder folder;
  WorkspaceFixture f(fortyEightPhotos(folder));
  // Gives back a callable that works a picker on whichever sheet it is handed. The inner lambda
  // captures by value, as the picker's name and the option must outlive this call and be used
  // later from the table.
  auto select = [](const char* picker, int option) {
    return [=](ExportSheet& sheet) {
      sheet.findChild<SegmentedPicker*>(QString::fromLatin1(picker))->onSelect(option);
    };
  };
  const std::vector<Movie> movies{
      {"HEVC half.mp4",
       "Small File HEVC",
       select("Resolution", 2),
       "hevc",
       "hvc1",
       {96, 54},
       "aac",
       std::nullopt},
      {"ProRes.mov", "ProRes 422 Master", {}, "prores", "", {192, 108}, "pcm_s16le", std::nullopt},
      {"Silent.mp4",
       "Match Sequence",
       [](ExportSheet& sheet) {
         // The click turns the soundtrack off, since the preset has it on. The row therefore
         // expects a file with no audio stream at all, not a silent one.
         sheet.findChild<IconToggle*>(QStringLiteral("Include the soundtrack"))->click();
       },
       "h264",
       "avc1",
       {192, 108},
       "",
       std::nullopt},
      {"Once.gif",
       "Animated GIF",
       [&](ExportSheet& sheet) {
         select("Resolution", 3)(sheet);
         select("Loop", 1)(sheet);
       },
       "gif",
       "",
       {48, 28},
       "",
       std::nullopt},
      {"Forever.gif",
       "Animated GIF",
       [&](ExportSheet& sheet) {
         select("Resolution", 3)(sheet);
         select("Loop", 0)(sheet);
       },
       "gif",
       "",
       {48, 28},
       "",
       0},
  };
  // The workspace is shared by the rows while the sheet is new for each, so the settings one
  // export stores in the project are there when the next sheet opens. Choosing a preset first
  // makes a row independent of the one before it.
  for (const Movie& m : movies) {
    SCOPED_TRACE(m.file);
    f.workspace->showExportSheet();
    ExportSheet sheet(*f.workspace);
    sheet.open();
    choose(sheet.findChild<InspectorMenu*>(QStringLiteral("Export preset")),
           QString::fromLatin1(m.preset));
    if (m.adjust) m.adjust(sheet);
    // Both are copied before the export starts, because the sheet returns references to members
    // that may change afterwards. The file is then judged by what the form promised when Export…
    // was pressed.
    const ExportEstimate estimate = sheet.estimate();
    const ExportSettings chosen = sheet.settings();

    sheet.findChild<BarButton*>(QStringLiteral("Export…"))->click();
    QFileDialog* panel = exportPanel();
    ASSERT_NE(panel, nullptr);
    const fs::path out = folder / m.file;
    panel->selectFile(QString::fromStdString(out.string()));
    // QFileDialog makes accept() protected while QDialog has it public, so the cast is what lets
    // the test call it; being virtual, it still runs the file dialog's own version.
    static_cast<QDialog*>(panel)->accept();  // the dialog's Export button
    ASSERT_TRUE(f.workspace->exportSession().isBusy());
    // The event loop has to turn for the session to move on, so this processes events rather than
    // sleeping. A timeout fails the assertion and ends the whole test, leaving out the remaining
    // rows.
    ASSERT_TRUE(processEventsUntil([&] { return !f.workspace->exportSession().isBusy(); },
                                   std::chrono::seconds(20)));
    ASSERT_EQ(text(sheet, "exportTitle"), "Export complete");
    EXPECT_EQ(f.workspace->project().exportSettings, chosen);

    const Json probe = fixtures::probeMovie(out);
    const Json video = fixtures::streamOfType(probe, "video");
    ASSERT_FALSE(video.is_null());
    EXPECT_EQ(video.value("codec_name", ""), m.codecName);
    if (*m.codecTag != '\0') {
      EXPECT_EQ(video.value("codec_tag_string", ""), m.codecTag);
    }
    EXPECT_EQ(video.value("width", 0), m.size.width);
    EXPECT_EQ(video.value("height", 0), m.size.height);
    EXPECT_EQ(estimate.outputSize, m.size);
    // Counts the packets ffprobe read, one per frame. For a GIF the number differs from the
    // sequence's 48 when its frame rate does, which is why it is compared with the estimate and
    // not with a constant.
    const auto frames = static_cast<std::int64_t>(fixtures::numberIn(video, "nb_read_packets"));
    EXPECT_EQ(frames, estimate.frameCount);

    const Json audio = fixtures::streamOfType(probe, "audio");
    if (*m.audioCodec == '\0') {
      EXPECT_TRUE(audio.is_null());
    } else {
      ASSERT_FALSE(audio.is_null());
      EXPECT_EQ(audio.value("codec_name", ""), m.audioCodec);
      // A string is compared here, for ffprobe's JSON writes the sample rate as text although it
      // writes the channel count as a number.
      EXPECT_EQ(audio.value("sample_rate", ""), "48000");
      EXPECT_EQ(audio.value("channels", 0), 2);
    }

    if (chosen.container == ExportContainer::gif) {
      ASSERT_TRUE(estimate.gifFrameRate.has_value());
      // A GIF holds its delays in whole hundredths, so the estimated rate must be 100 divided by
      // an integer. A rate of 14.286 fps, for example, gives 100 / 14.286 = 7, and each frame must
      // then carry a delay of 7.
      const int delay = static_cast<int>(std::lround(100.0 / *estimate.gifFrameRate));
      EXPECT_EQ(gifDelays(out), std::vector<int>(static_cast<std::size_t>(frames), delay));
      const std::string bytes = fixtures::readFile(out);
      const auto block = bytes.find("NETSCAPE2.0");
      // A GIF without this block plays once, so a row with no loopBlock demands that the name be
      // absent from the file.
      ASSERT_EQ(block != std::string::npos, m.loopBlock.has_value());
      if (m.loopBlock) {
        // The name takes 11 bytes, then come a length byte and an identifier byte, then the repeat
        // count at offsets 13 and 14, low byte first. Reading offset 14 needs block + 15 bytes.
        // The casts to unsigned char keep bytes of 0x80 and above from turning negative before
        // they are joined.
        ASSERT_GE(bytes.size(), block + 15);
        EXPECT_EQ(static_cast<unsigned char>(bytes[block + 13]) |
                      static_cast<unsigned char>(bytes[block + 14]) << 8,
                  *m.loopBlock);
      }
    }

    // The finished page tells what the file holds.
    EXPECT_EQ(text(sheet, "fact.Size"),
              QString::fromStdString(byteCountText(static_cast<std::int64_t>(fs::file_size(out)))));
    // Compares the finished page with the probed size through the sheet's own text functions, so
    // the check is about the numbers and not about how they are written.
    EXPECT_EQ(text(sheet, "fact.Frame"), export_texts::frameText(m.size.width, m.size.height));
    EXPECT_TRUE(text(sheet, "fact.Length")
                    .contains(export_texts::groupedCount(frames) + QStringLiteral(" frames")))
        << text(sheet, "fact.Length").toStdString();
    // Done must also clear the editor's record that the sheet is presented, which showExportSheet
    // set at the start of the row.
    sheet.findChild<BarButton*>(QStringLiteral("Done"))->click();
    EXPECT_FALSE(f.workspace->editor().isExportPresented());
  }
}

}  // namespace export_sheet_movies_test
}  // namespace quorvale::app
