// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
#include "app/workspace/photo_timeline_test_support.hpp"
// clang-format on

#include "app/sheets/export_sheet.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/exporting/export_notifier.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/platform/show_in_folder.hpp"
#include "app/sheets/export_sheet_texts.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/editor/export_settings_edits.hpp"
#include "core/model/export_preset.hpp"
#include "core/platform/av/audio_test_files.hpp"

namespace quorvale::app {
namespace export_sheet_test {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using testing::processEventsUntil;
using testing::WorkspaceFixture;

// Writes photo0.jpg and photo1.jpg into the folder. A test that lists the folder afterwards has to
// count them.
Project twoPhotos(const ScratchFolder& folder) {
  return testing::photoTimeline(folder, 2);
}

QString text(const ExportSheet& sheet, const char* name) {
  return sheet.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// A button's object name is its title in most places here, with characters such as the ellipsis in
// "Export…", so it is read as UTF-8. Null when there is no such button, which several tests use to
// check that a warning's fix is absent.
BarButton* button(const ExportSheet& sheet, const char* name) {
  return sheet.findChild<BarButton*>(QString::fromUtf8(name));
}

// Walks the top-level windows because the sheet offers no way to reach its save dialog. Null
// stands for no visible dialog, and tests use that to show that Return did not press Export….
QFileDialog* exportPanel() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* panel = qobject_cast<QFileDialog*>(widget);
        panel != nullptr && panel->objectName() == "exportPanel" && panel->isVisible()) {
      return panel;
    }
  }
  return nullptr;
}

// A single clip lasts for all the frames. With zero frames the timeline has no clip at all, rather
// than one of no length, which is the empty case the estimate must cope with.
Project paced(PixelSize size, FrameRate rate, std::int64_t frames) {
  Project project = testing::timeline(frames > 0 ? 1 : 0, frames);
  project.sequence.setSize(size);
  project.sequence.frameRate = rate;
  return project;
}

// The keyboard alone works the sheet: Tab meets every setting in reading order, then the
// footer's buttons; Return presses Export… whichever control has the focus, so the Preset menu
// stays shut; Esc cancels.
TEST(ExportSheet, TabReachesEverySettingAndReturnPressesExport) {
  ScratchFolder folder;
  Project project = twoPhotos(folder);
  Soundtrack track;
  track.path = "/Music/tone.wav";
  track.durationSeconds = 10;
  project.soundtrack = track;
  WorkspaceFixture f(project);
  ExportSheet sheet(*f.workspace);
  f.workspace->showExportSheet();
  sheet.open();
  // Keyboard focus exists only in an active window, so the sheet has to be active before the focus
  // widget means anything.
  ASSERT_TRUE(testing::showActive(sheet));
  ASSERT_EQ(testing::stopName(QApplication::focusWidget()), "Export preset");
  // Reading order from top to bottom, then the footer. Loop is missing because it belongs to GIF,
  // and hidden controls must not be stops.
  EXPECT_EQ(testing::tabStops(),
            (std::vector<QString>{"Export preset", "Format", "Codec", "Resolution", "Quality",
                                  "Include the soundtrack", "Cancel", "Export…"}));

  auto* preset = sheet.findChild<InspectorMenu*>(QStringLiteral("Export preset"));
  ASSERT_EQ(QApplication::focusWidget(), preset);
  // The key goes to the menu itself, the control most likely to keep it, and must still reach
  // Export…: the popup stays shut and the save dialog opens.
  QTest::keyClick(preset, Qt::Key_Return);
  EXPECT_FALSE(preset->popup()->isVisible());
  QFileDialog* panel = exportPanel();
  ASSERT_NE(panel, nullptr);
  panel->reject();
  EXPECT_TRUE(sheet.isVisible());

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(sheet.isVisible());
}

TEST(ExportSheet, EstimateBlockLines) {
  Soundtrack track;
  track.path = "/Music/tone.wav";
  track.durationSeconds = 10;
  ExportSettings h264Medium = withCodec({}, VideoCodec::h264);
  h264Medium.quality = ExportQuality::medium();
  h264Medium.includeAudio = false;
  ExportSettings withAudio = h264Medium;
  withAudio.includeAudio = true;
  ExportSettings gif = settings(ExportPreset::animatedGIF);
  gif.includeAudio = true;  // never heard in a GIF
  // Two lengths are worth working out. 12,000 frames at 30000/1001 fps last 12,000 × 1001 / 30000
  // = 400.4 s, which reads 6:40.4. The GIF's delay of 7 hundredths gives 100 / 7 = 14.286 fps, and
  // 10 s of that are 142.9 frames, shown as 143.
  const struct {
    const char* name;
    Project project;
    ExportSettings settings;
    // Only the beginning is compared, as the figure after "≈" comes from the estimator and isn't
    // this test's concern. With no frames there is nothing to estimate, so a dash stands alone.
    const char* size;  // the start of the estimated size
    QString length, frame, rate, audio;
  } cases[] = {
      {"no frames", paced({1920, 1080}, FrameRate(30, 1), 0), h264Medium, "—", "0s · 0 frames",
       "1920 × 1080", "30 fps · 6.2 Mb/s video", "No audio"},
      {"ten seconds at 30 fps", paced({1920, 1080}, FrameRate(30, 1), 300), h264Medium, "≈ ",
       "10s · 300 frames", "1920 × 1080", "30 fps · 6.2 Mb/s video", "No audio"},
      {"a locale-grouped count at 29.97 fps", paced({640, 360}, FrameRate(30000, 1001), 12'000),
       h264Medium, "≈ ",
       QStringLiteral("6:40.4 · %1 frames").arg(export_texts::groupedCount(12'000)), "640 × 360",
       "29.97 fps · 0.7 Mb/s video", "No audio"},
      {"a GIF plays at whole hundredths", paced({640, 360}, FrameRate(30, 1), 300), gif, "≈ ",
       "10s · 143 frames", "320 × 180", "14.286 fps GIF (30 fps sequence)", "No audio"},
      {"a soundtrack included",
       [&] {
         Project p = paced({640, 360}, FrameRate(30, 1), 300);
         p.soundtrack = track;
         return p;
       }(),
       withAudio, "≈ ", "10s · 300 frames", "640 × 360", "30 fps · 0.7 Mb/s video",
       "With soundtrack"},
  };
  for (const auto& c : cases) {
    WorkspaceFixture f(c.project);
    ExportSheet sheet(*f.workspace);
    sheet.setSettings(c.settings);
    EXPECT_TRUE(text(sheet, "estimatedSize").startsWith(QString::fromUtf8(c.size)))
        << c.name << ": " << text(sheet, "estimatedSize").toStdString();
    EXPECT_EQ(text(sheet, "estimateLength"), c.length) << c.name;
    EXPECT_EQ(text(sheet, "estimateSize"), c.frame) << c.name;
    EXPECT_EQ(text(sheet, "estimateRate"), c.rate) << c.name;
    EXPECT_EQ(text(sheet, "estimateAudio"), c.audio) << c.name;
    // Each line stands behind its symbol; the audio one follows what is heard.
    std::vector<std::string> symbols;
    // The symbols have no names to look up, so each is found through the layout: the row that has
    // the line at index 1 has its symbol at index 0. Other rows answer -1 and are passed over, and
    // a line without a symbol leaves an empty string, which fails the comparison.
    for (const char* name : {"estimateLength", "estimateSize", "estimateRate", "estimateAudio"}) {
      QLabel* line = sheet.findChild<QLabel*>(QString::fromLatin1(name));
      std::string symbol;
      for (auto* row : sheet.findChildren<QHBoxLayout*>())
        if (row->indexOf(line) == 1)
          if (auto* mark = qobject_cast<SymbolView*>(row->itemAt(0)->widget()))
            symbol = mark->symbol();
      symbols.push_back(symbol);
    }
    // The symbol goes by what the line says and not by the setting: the GIF case has includeAudio
    // on, yet its line reads "No audio" and its speaker must be crossed out.
    const std::string audio = c.audio == "No audio" ? "speaker.slash" : "speaker.wave.2";
    EXPECT_EQ(symbols, (std::vector<std::string>{"timer", "aspectratio", "speedometer", audio}))
        << c.name;
  }
}

TEST(ExportSheet, WarningRowsAndTheirFixes) {
  const ScratchFolder folder;
  // A soundtrack that is a pipe, named before the export, which would otherwise wait on it.
  Project pipedSoundtrack = twoPhotos(folder);
  ASSERT_EQ(::mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
  pipedSoundtrack.soundtrack = Soundtrack{.path = (folder / "pipe.wav").string()};
  // Offline and damaged photos are told apart and counted separately. With four photos, of which
  // the first two are damaged, the files of the other two don't exist, so two messages of "2
  // images" appear.
  const struct {
    const char* name;
    Project project;
    std::uint32_t damaged;  // the first photos' files are in place but cut short
    QStringList messages;
    const char* fix;  // empty: no button
  } cases[] = {
      {"one offline photo",
       testing::timeline(1),
       0,
       {"1 image is offline and will export as a placeholder."},
       "Relink…"},
      {"three offline photos",
       testing::timeline(3),
       0,
       {"3 images are offline and will export as placeholders."},
       "Relink…"},
      {"one damaged photo",
       testing::timeline(1),
       1,
       {"1 image can't be read and will export as a placeholder."},
       "Relink…"},
      {"damaged and offline photos",
       testing::timeline(4),
       2,
       {"2 images are offline and will export as placeholders.",
        "2 images can't be read and will export as placeholders."},
       "Relink…"},
      {"nothing to export", Project{}, 0, {"The timeline is empty."}, ""},
      {"a soundtrack that is a pipe",
       pipedSoundtrack,
       0,
       {QString::fromUtf8(
           "The soundtrack \u201Cpipe.wav\u201D can't be read: Not a regular file.")},
       ""},
  };
  for (const auto& c : cases) {
    ScratchFolder photos;
    Project project = c.project;
    // The assets are changed in a copy and put back as a whole. Giving a damaged asset a file in
    // the scratch folder is what keeps it from counting as offline.
    std::vector<MediaAsset> assets = project.assets.toVector();
    for (std::uint32_t n = 0; n < c.damaged; ++n) {
      assets[n].path = (photos / assets[n].fileName).string();
      fixtures::writeCutShortJpeg(assets[n].path);
    }
    project.assets.assign(assets);
    WorkspaceFixture f(project);
    // Offline files are found by this pass over the disk, whereas damage has to be noted for a
    // path, as the files are there. Both happen before the sheet is made, so its first set of
    // warnings must already have them.
    f.workspace->refreshMissingAssets();
    for (std::uint32_t n = 0; n < c.damaged; ++n)
      testing::noteDamaged(*f.workspace, assets[n].path);
    ExportSheet sheet(*f.workspace);
    QStringList shown;
    for (QLabel* message : sheet.findChildren<QLabel*>(QStringLiteral("warningMessage"))) {
      shown << message->text();
    }
    EXPECT_EQ(shown, c.messages) << c.name;
    // Both kinds of photo trouble offer Relink…, while an empty timeline or an unreadable
    // soundtrack offers no button.
    EXPECT_EQ(button(sheet, "Relink…") != nullptr, *c.fix != '\0') << c.name;
  }
}

TEST(ExportSheet, RelinkSwapsTheExportSheetForTheRelinkSheet) {
  WorkspaceFixture f(testing::timeline(2));
  f.workspace->showExportSheet();
  ExportSheet sheet(*f.workspace);
  sheet.open();
  // Done with the sheet already open, so the warning and its button must arrive through an update
  // and not from the constructor.
  f.workspace->refreshMissingAssets();  // the photos of this timeline exist nowhere
  BarButton* relink = button(sheet, "Relink…");
  ASSERT_NE(relink, nullptr);
  relink->click();
  EXPECT_FALSE(sheet.isVisible());
  // The two sheets take turns: the editor must show relinking as presented and exporting as not,
  // or both would be up at once.
  EXPECT_FALSE(f.workspace->editor().isExportPresented());
  EXPECT_TRUE(f.workspace->editor().isRelinkPresented());
  EXPECT_EQ(f.workspace->missingAssetIDs().size(), 2u);
}

// Assistive technology names the sheet's window as its title reads.
TEST(ExportSheet, TheDialogIsNamedByItsTitle) {
  WorkspaceFixture f(testing::timeline(2));
  f.workspace->showExportSheet();
  ExportSheet sheet(*f.workspace);
  sheet.open();
  testing::processPendingEvents();
  const QString title = sheet.findChild<QLabel*>(QStringLiteral("exportTitle"))->text();
  EXPECT_FALSE(title.isEmpty());
  // Reads the name through the accessibility interface, as a screen reader does, since the window
  // could show a title without passing it on.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&sheet)->text(QAccessible::Name), title);
}

TEST(ExportSheet, WidthAndBandsFollowTheTextSize) {
  const double before = TextScale::shared().scale();
  // Base sizes of 700, 48 and 52 are scaled and rounded to whole pixels. At 1.1 the header's 52.8
  // becomes 53 and the footer's 57.2 becomes 57; at 1.25 they are exactly 60 and 65.
  for (const auto& [scale, width, header, footer] :
       {std::tuple{1.0, 700, 48, 52}, std::tuple{1.1, 770, 53, 57},
        std::tuple{1.25, 875, 60, 65}}) {
    TextScale::shared().setScale(scale);
    WorkspaceFixture f(testing::timeline(2));
    ExportSheet sheet(*f.workspace);
    EXPECT_EQ(sheet.width(), width) << scale;
    EXPECT_EQ(sheet.findChild<QLabel*>("exportTitle")->parentWidget()->maximumHeight(), header)
        << scale;
    EXPECT_EQ(button(sheet, "Cancel")->parentWidget()->maximumHeight(), footer) << scale;
  }
  // The scale is shared by the whole process, so it is put back for the tests that run later.
  TextScale::shared().setScale(before);
}

// Each symbol scales once with the text: at every size its side is its base size scaled, as
// the text beside it is.
TEST(ExportSheet, SymbolsScaleOnceWithTheText) {
  const std::pair<const char*, double> marks[] = {{"warningMark", 11},
                                                  {"exportFinishedMark", 22},
                                                  {"exportFailedMark", 26},
                                                  {"notifyWhenDoneSymbol", 11}};
  for (const double scale : testing::textScales) {
    testing::ScopedTextScale scoped(scale);
    WorkspaceFixture f(testing::timeline(2));
    f.workspace->refreshMissingAssets();  // an offline warning with its mark
    ExportSheet sheet(*f.workspace);
    // Marks of the finished, failed and progress pages are looked up while the settings page
    // shows, which works because each page is built with the sheet.
    for (const auto& [name, points] : marks) {
      const auto* mark = sheet.findChild<SymbolView*>(QString::fromLatin1(name));
      ASSERT_NE(mark, nullptr) << name;
      // Scaling twice is the mistake this catches. At 1.25 a 22 point mark should be about 27.5,
      // while a second scaling would make it about 34.
      EXPECT_EQ(mark->side(), currentSizes().font(points)) << name << " at " << scale;
    }
  }
}

// The sheet is as tall as the page it shows: the failed page's two lines give a shorter sheet
// than the settings page, though never shorter than the failed page's minimum of 200 points
// (scaled).
TEST(ExportSheet, TheSheetIsAsTallAsItsShownPage) {
  ScratchFolder folder;
  const ExportSession::Failed failure{QStringLiteral("The export failed: no space."),
                                      QStringLiteral("Free some space.")};
  for (const double scale : testing::textScales) {
    SCOPED_TRACE(scale);
    testing::ScopedTextScale scoped(scale);
    WorkspaceFixture f(twoPhotos(folder));
    ExportSheet sheet(*f.workspace);
    sheet.open();
    const int settingsHeight = sheet.height();
    auto* header = sheet.findChild<QLabel*>(QStringLiteral("exportTitle"))->parentWidget();
    // The height of the two fixed bands is measured rather than written down, as it changes with
    // the text size. What remains of the sheet is then the page and its separators.
    const int chrome = header->height() + button(sheet, "Cancel")->parentWidget()->height();
    // Puts the session in a state directly, without running an export, so the page can be measured
    // alone.
    f.workspace->exportSession().presentState(failure, std::nullopt, std::nullopt,
                                              sheet.settings());
    QApplication::processEvents();
    EXPECT_LT(sheet.height(), settingsHeight);
    // The page at its minimum, and the two separator lines.
    EXPECT_EQ(sheet.height(), chrome + currentSizes().length(200) + 2);
    EXPECT_EQ(sheet.heightForWidth(sheet.width()), sheet.height());
    sheet.reject();

    // A sheet made on the failed page asks for no more than that page's height either, and
    // has that height before it shows.
    ExportSheet later(*f.workspace);
    EXPECT_EQ(later.height(), chrome + currentSizes().length(200) + 2);
    // The size a window asks for when first shown: its hint, raised to its minimum. If either
    // still counted the taller settings page, the sheet would open too tall and then shrink.
    const QSize wanted = later.sizeHint().expandedTo(later.minimumSize());
    EXPECT_EQ(later.heightForWidth(wanted.width()), chrome + currentSizes().length(200) + 2);
    EXPECT_LE(later.minimumSize().height(), chrome + currentSizes().length(200) + 2);
    f.workspace->exportSession().presentState(ExportSession::Idle{}, {}, {}, {});
  }
}

// The sheet is as tall as its content at every text size: warning rows below the form push the
// footer down rather than squeeze the form's rows, and a warning that goes takes its height
// with it, so going from GIF back to MP4 gives the MP4 sheet again.
TEST(ExportSheet, TheSheetsHeightFollowsItsWarnings) {
  for (const double scale : testing::textScales) {
    SCOPED_TRACE(scale);
    testing::ScopedTextScale scoped(scale);
    WorkspaceFixture f(testing::timeline(2));
    f.workspace->refreshMissingAssets();  // an offline warning, with its Relink button
    ExportSheet sheet(*f.workspace);
    sheet.open();
    testing::processPendingEvents();
    // Goes down the sheet from the form to the footer, carrying the lowest edge met so far. Each
    // row must start at or below that edge and have the height it needs. It relies on the rows
    // being found in the order in which they stand.
    const auto fitsItsContent = [&](const char* state) {
      SCOPED_TRACE(state);
      EXPECT_EQ(sheet.height(), sheet.heightForWidth(sheet.width()));
      const QWidget* footer = button(sheet, "Cancel")->parentWidget();
      const int footerTop = footer->mapTo(&sheet, QPoint()).y();
      int above = 0;  // the bottom of what stands above the next warning
      // The soundtrack toggle is taken as the last control of the form. When it isn't visible the
      // walk starts from 0, and the first warning is then checked only for its height and against
      // the footer.
      if (const auto* audio = sheet.findChild<QWidget*>(QStringLiteral("Include the soundtrack"));
          audio != nullptr && audio->isVisible())
        above = audio->mapTo(&sheet, QPoint(0, audio->height())).y();
      int shown = 0;
      for (const QWidget* row : sheet.findChildren<QWidget*>(QStringLiteral("exportWarning"))) {
        if (!row->isVisible()) continue;
        ++shown;
        const int top = row->mapTo(&sheet, QPoint()).y();
        EXPECT_LE(above, top) << "a warning over what stands above it";
        // A row whose text wraps needs a height that depends on its width, so its plain size hint
        // would be the wrong measure.
        const int needed =
            row->hasHeightForWidth() ? row->heightForWidth(row->width()) : row->sizeHint().height();
        EXPECT_GE(row->height(), needed) << "a squeezed warning";
        above = top + row->height();
      }
      // Without a visible warning the loop would check nothing and pass, so at least one is
      // required.
      EXPECT_GT(shown, 0);
      EXPECT_LE(above, footerTop) << "a warning under the footer";
    };
    fitsItsContent("MP4");
    const int mp4Height = sheet.height();
    // A copy, since settings() returns a reference to the working settings and the next call
    // replaces them.
    const ExportSettings mp4 = sheet.settings();
    sheet.setSettings(settings(ExportPreset::animatedGIF));
    testing::processPendingEvents();
    fitsItsContent("GIF");
    sheet.setSettings(mp4);
    testing::processPendingEvents();
    fitsItsContent("MP4 again");
    EXPECT_EQ(sheet.height(), mp4Height);
    sheet.reject();
  }
}

// On the progress page the time left stands on the per-cent figure's baseline at every text
// size, though its type is less than half as tall.
TEST(ExportSheet, TheTimeLeftSitsOnThePerCentsBaseline) {
  for (const double scale : testing::textScales) {
    SCOPED_TRACE(scale);
    testing::ScopedTextScale scoped(scale);
    WorkspaceFixture f(testing::timeline(2));
    // Presented before the sheet is made, so it opens straight on the progress page. The state
    // carries frames done and a time left because the label compared below is visible only when
    // there is something to tell.
    f.workspace->exportSession().presentState(ExportSession::Exporting{},
                                              ExportProgress{88, 144, 3.5}, "/Movies/A.mp4",
                                              ExportSettings{});
    ExportSheet sheet(*f.workspace);
    sheet.open();
    testing::processPendingEvents();
    const auto* percent = sheet.findChild<QLabel*>(QStringLiteral("exportPercent"));
    const auto* timeLeft = sheet.findChild<QLabel*>(QStringLiteral("exportTimeLeft"));
    ASSERT_TRUE(percent != nullptr && timeLeft != nullptr);
    ASSERT_TRUE(timeLeft->isVisible());
    // The baselines are compared in the sheet's own coordinates, as the labels differ in height
    // and position. One pixel is allowed for rounding at fractional scales.
    EXPECT_NEAR(testing::baseline(timeLeft, &sheet), testing::baseline(percent, &sheet), 1.0);
    f.workspace->exportSession().presentState(ExportSession::Idle{}, {}, {}, {});
  }
}

// The finished page names a long file by its start and its extension and a long folder by its
// end, each on one line within the page; the whole of each stays in its tooltip.
TEST(ExportSheet, TheFinishedPageCutsALongNameInTheMiddleAndALongFolderAtItsStart) {
  ScratchFolder folder;
  WorkspaceFixture f(twoPhotos(folder));
  ExportSheet sheet(*f.workspace);
  sheet.open();
  const QString name = QStringLiteral("Harbour walk at dawn ") + QString(60, u'x') + ".mp4";
  // No such file exists. The page works from the result alone, so a path far too long for the
  // sheet can be shown without writing anything.
  const fs::path url =
      fs::path("/srv") / std::string(120, 'd') / "Last Folder" / name.toStdString();
  ExportResult result;
  result.url = url;
  result.size = {160, 90};
  f.workspace->exportSession().presentState(ExportSession::Finished{result}, std::nullopt,
                                            std::nullopt, sheet.settings());
  QApplication::processEvents();
  const auto* fileName = sheet.findChild<QLabel*>(QStringLiteral("exportFileName"));
  const auto* place = sheet.findChild<QLabel*>(QStringLiteral("exportFolder"));
  ASSERT_NE(fileName, nullptr);
  ASSERT_NE(place, nullptr);
  EXPECT_TRUE(fileName->text().startsWith("Harbour walk")) << fileName->text().toStdString();
  EXPECT_TRUE(fileName->text().endsWith(".mp4")) << fileName->text().toStdString();
  EXPECT_TRUE(fileName->text().contains(u'\u2026'));
  EXPECT_EQ(fileName->toolTip(), name);
  EXPECT_TRUE(place->text().startsWith(u'\u2026')) << place->text().toStdString();
  EXPECT_TRUE(place->text().endsWith("Last Folder")) << place->text().toStdString();
  // Two separate checks: the shortened text fits its label, and the label stays inside its page. A
  // label that grew with its text would pass the first and fail the second.
  for (const QLabel* label : {fileName, place}) {
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_LE(label->geometry().right(), label->parentWidget()->rect().right());
  }
  sheet.reject();
}

// A sheet open while the text size changes takes the sizes and fonts of one opened at the new
// size, on every page.
TEST(ExportSheet, ALiveTextSizeChangeGivesTheSizesAndFontsOfAFreshSheet) {
  const double before = TextScale::shared().scale();
  // Every label's text and font and every fixed band, in widget order.
  const auto look = [](const ExportSheet& sheet) {
    QStringList parts{QString::number(sheet.width())};
    for (const QWidget* widget : sheet.findChildren<QWidget*>()) {
      if (widget->maximumHeight() < QWIDGETSIZE_MAX)
        parts << QStringLiteral("band %1").arg(widget->maximumHeight());
      if (const auto* label = qobject_cast<const QLabel*>(widget))
        parts << label->text() + QStringLiteral(" @ %1").arg(label->font().pointSizeF());
    }
    return parts;
  };
  WorkspaceFixture f(testing::timeline(2));
  ExportSession& session = f.workspace->exportSession();
  // Functions rather than values, because the session has to be put in each state at the start of
  // its round, before the two sheets are built.
  const std::vector<std::pair<const char*, std::function<void()>>> pages{
      {"settings", [&] { session.presentState(ExportSession::Idle{}, {}, {}, {}); }},
      {"progress",
       [&] {
         session.presentState(ExportSession::Exporting{}, ExportProgress{20, 60, 1.5},
                              "/Movies/A.mp4", ExportSettings{});
       }},
      {"failed",
       [&] {
         session.presentState(ExportSession::Failed{"It broke.", "Try again."}, {}, "/Movies/A.mp4",
                              ExportSettings{});
       }},
  };
  for (const auto& [page, present] : pages) {
    present();
    // One sheet is built at 1.1 and the other at 1.25; then the scale returns to 1.1 with both
    // open. The second must end up looking like the first, although nothing in it was made at that
    // size.
    TextScale::shared().setScale(1.1);
    ExportSheet fresh(*f.workspace);
    TextScale::shared().setScale(1.25);
    ExportSheet switched(*f.workspace);
    // Shown, as sheets are: the fonts of Qt's own widgets follow the text size too, and a
    // hidden widget's layout would answer with the hints it kept from before.
    fresh.show();
    switched.show();
    const QStringList large = look(switched);
    TextScale::shared().setScale(1.1);
    // A change of font or layout is partly posted for later, so the queue is emptied before the
    // sheets are compared.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Shows that the change had an effect at all. Without it the next comparison would prove
    // little about following the text size.
    EXPECT_NE(look(switched), large) << page;
    EXPECT_EQ(look(switched), look(fresh)) << page;
    EXPECT_EQ(switched.sizeHint(), fresh.sizeHint()) << page;
  }
  session.presentState(ExportSession::Idle{}, {}, {}, {});
  TextScale::shared().setScale(before);
}

// The progress page's notify row in its three states, following the notifier as it changes:
// the button until the user has asked, then what the answer means behind its symbol.
TEST(ExportSheet, TheNotifyRowOffersTheButtonUntilAskedThenTellsTheAnswer) {
  ExportNotifier& notifier = ExportNotifier::shared();
  // The notifier is shared by the process, so its permission is kept here and put back at the end.
  const ExportNotifier::Permission before = notifier.permission();
  WorkspaceFixture f(testing::timeline(2));
  ExportSession& session = f.workspace->exportSession();
  session.presentState(ExportSession::Exporting{}, ExportProgress{20, 60, 1.5}, "/Movies/A.mp4",
                       ExportSettings{});
  ExportSheet sheet(*f.workspace);
  sheet.open();
  BarButton* notify = button(sheet, "notifyMeButton");
  ASSERT_NE(notify, nullptr);
  // Describes the row by its visible parts in a fixed order, joined by bars: a symbol by its name,
  // a label by its text, the button by its text and tooltip. A part that should be hidden but
  // isn't therefore shows up as an extra piece.
  const auto row = [&] {
    QStringList shown;
    auto* symbol = sheet.findChild<SymbolView*>("notifyWhenDoneSymbol");
    for (QWidget* part : {static_cast<QWidget*>(notify),
                          static_cast<QWidget*>(sheet.findChild<QLabel*>("notifyEitherWay")),
                          static_cast<QWidget*>(symbol),
                          static_cast<QWidget*>(sheet.findChild<QLabel*>("notifyWhenDone"))}) {
      if (part == nullptr || !part->isVisibleTo(&sheet)) continue;
      if (part == symbol)
        shown << QString::fromStdString(symbol->symbol());
      else if (auto* label = qobject_cast<QLabel*>(part))
        shown << label->text();
      else
        shown << static_cast<QAbstractButton*>(part)->text() + QStringLiteral(" [") +
                     part->toolTip() + QStringLiteral("]");
    }
    return shown.join(QStringLiteral(" | "));
  };
  using Permission = ExportNotifier::Permission;
  // Allowed comes up a second time at the end, after denied and unavailable, so the row must also
  // change back from the taskbar answer and not just move forward.
  const std::pair<Permission, QString> states[] = {
      {Permission::notDetermined,
       "Notify me when it's done [Quorvale asks the system for permission to show a "
       "notification] | The taskbar entry asks for attention either way."},
      {Permission::allowed, "bell.badge | You'll get a notification if you switch to another app."},
      {Permission::denied,
       "dock.rectangle | Switch apps if you like — the taskbar entry asks for attention when "
       "it's done."},
      {Permission::unavailable,
       "dock.rectangle | Switch apps if you like — the taskbar entry asks for attention when "
       "it's done."},
      {Permission::allowed, "bell.badge | You'll get a notification if you switch to another app."},
  };
  // The answer reads whole inside the page: wrapped within the sheet's right inset, never
  // cut at the sheet's edge.
  auto* answer = sheet.findChild<QLabel*>("notifyWhenDone");
  const auto readsWhole = [&] {
    QApplication::processEvents();
    const QRect box(answer->mapTo(&sheet, QPoint(0, 0)), answer->size());
    const int wrap = answer->wordWrap() ? Qt::TextWordWrap : 0;
    // Measures the text wrapped at the label's present width with nearly unlimited height, which
    // gives the height it really needs. Comparing that with the label's box reveals lines cut off
    // at the bottom.
    const QRect needed =
        answer->fontMetrics().boundingRect(QRect(0, 0, box.width(), 10'000), wrap, answer->text());
    // right() of a QRect is the last pixel inside it, one less than left plus width. In a sheet
    // 700 wide it may be at most 680.
    return box.right() < sheet.width() - 20 + 1 && needed.width() <= box.width() &&
           needed.height() <= box.height();
  };
  for (const auto& [permission, expected] : states) {
    notifier.setPermission(permission);
    // Read straight after the permission changes, with no events processed between, so the row
    // must update within the notifier's own call.
    EXPECT_EQ(row(), expected);
    if (answer->isVisibleTo(&sheet)) {
      EXPECT_TRUE(readsWhole()) << expected.toStdString();
    }
  }
  notifier.setPermission(before);
  session.presentState(ExportSession::Idle{}, {}, {}, {});
}

TEST(ExportSheet, CancelExportDimsTheBarThenShowsTheCancelledNoteAndKeepsTheOlderFile) {
  ScratchFolder folder;
  Project project = twoPhotos(folder);
  for (std::size_t i = 0; i < 2; ++i) {
    // Two clips of 3,000 frames make 6,000, long enough that the export is still running when Esc
    // is pressed.
    project.clips.modify(i, [](Clip& clip) { clip.durationFrames = 3000; });
  }
  WorkspaceFixture f(project);
  f.workspace->showExportSheet();
  ExportSheet sheet(*f.workspace);
  sheet.open();
  const fs::path out = folder / "older.mp4";
  // Something already stands at the destination, and it must survive: a cancelled export may
  // neither empty nor replace it.
  fixtures::writeFile(out, "an older movie");
  f.workspace->exportMovie(sheet.settings(), out);
  // Waits for at least one finished frame, so the cancel interrupts an export that is really at
  // work and not one about to begin.
  ASSERT_TRUE(processEventsUntil([&] {
    const auto& progress = f.workspace->exportSession().progress();
    return progress && progress->framesCompleted > 0;
  }));
  QTest::keyClick(&sheet, Qt::Key_Escape);  // Cancel Export
  // Checked before any events are processed, while the worker can't yet have reported its end.
  // This is the moment at which the title changes and the button dims.
  ASSERT_TRUE(
      std::holds_alternative<ExportSession::Cancelling>(f.workspace->exportSession().phase()));
  EXPECT_EQ(text(sheet, "exportTitle"), "Cancelling…");
  EXPECT_FALSE(button(sheet, "Cancel Export")->isEnabled());
  EXPECT_EQ(text(sheet, "exportTimeLeft"),
            export_texts::timeLeftText(f.workspace->exportSession().progress(), true));
  // A second Esc must neither close the sheet nor ask again, since the export is still winding up.
  QTest::keyClick(&sheet, Qt::Key_Escape);  // nothing while cancelling
  EXPECT_TRUE(sheet.isVisible());

  ASSERT_TRUE(processEventsUntil([&] { return !f.workspace->exportSession().isBusy(); }));
  EXPECT_EQ(text(sheet, "exportTitle"), "Export");
  EXPECT_TRUE(text(sheet, "exportFooterNote").endsWith("Export cancelled — nothing was saved."));
  EXPECT_EQ(fixtures::readFile(out), "an older movie");
  std::vector<std::string> left;
  // Lists the whole folder, so a partly written file left under any name would show. The names are
  // sorted because a directory iterator promises no order.
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    left.push_back(entry.path().filename().string());
  }
  std::ranges::sort(left);
  EXPECT_EQ(left, (std::vector<std::string>{"older.mp4", "photo0.jpg", "photo1.jpg"}));
  EXPECT_TRUE(sheet.isVisible());
}

// Files may grow to a few kilobytes while it lives; a write beyond fails instead of raising
// the signal that would end the test process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Ignoring the signal comes before the limit is lowered, since from then on a write may exceed
    // it. With SIGXFSZ ignored, such a write fails with an error that the exporter can report.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    // Lowers just the soft limit. The hard one stays as it was, which is what allows an ordinary
    // process to raise the soft limit again afterwards.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Undoes the steps in reverse: the limit goes up first and the signal's old handling returns
  // after it, so there is no moment with a low limit and a deadly signal.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit old_{};
  void (*previous_)(int) = SIG_DFL;
};

TEST(ExportSheet, AWriteFailureShowsTheFailedPageAndKeepsTheOlderFile) {
  ScratchFolder folder;
  Project project = twoPhotos(folder);
  for (std::size_t i = 0; i < 2; ++i) {
    project.clips.modify(i, [](Clip& clip) { clip.durationFrames = 240; });
  }
  WorkspaceFixture f(project);
  ExportSheet sheet(*f.workspace);
  sheet.open();
  ExportSettings settings = sheet.settings();
  settings.codec = VideoCodec::proRes422;  // large frames, so the limit is reached at once
  // The container is changed along with the codec, as ProRes goes in a MOV file here.
  settings.container = ExportContainer::mov;
  sheet.setSettings(settings);
  const fs::path out = folder / "older.mov";
  fixtures::writeFile(out, "an older movie");
  {
    // The limit holds for the whole process, so the block keeps it to the export itself. The older
    // file is written before it and read after it.
    FileSizeLimit limit(16 * 1024);
    f.workspace->exportMovie(sheet.settings(), out);
    ASSERT_TRUE(processEventsUntil([&] { return !f.workspace->exportSession().isBusy(); }));
  }
  EXPECT_EQ(text(sheet, "exportTitle"), "The export didn't finish");
  EXPECT_FALSE(text(sheet, "exportFailure").isEmpty());
  EXPECT_FALSE(text(sheet, "exportSuggestion").isEmpty());
  // The failure strikes in the middle of writing, so this shows that the export doesn't write over
  // the destination until it has succeeded.
  EXPECT_EQ(fixtures::readFile(out), "an older movie");
  QTest::keyClick(&sheet, Qt::Key_Return);  // Back to Settings
  EXPECT_EQ(text(sheet, "exportTitle"), "Export");
  // Going back brings the working settings as they were when the export failed, ready for another
  // try, not those of the project.
  EXPECT_EQ(sheet.settings(), settings);
}

TEST(ExportSheet, CancelAfterEditsLeavesProjectAndUndoAlone) {
  ScratchFolder folder;
  WorkspaceFixture f(twoPhotos(folder));
  // A copy to compare with at the end, since the project's own settings are what the sheet might
  // have changed.
  const ExportSettings original = f.workspace->project().exportSettings;
  ExportSheet sheet(*f.workspace);
  f.workspace->showExportSheet();
  sheet.open();
  EXPECT_EQ(text(sheet, "exportTitle"), "Export");
  EXPECT_EQ(sheet.width(), currentSizes().length(700));

  sheet.findChild<SegmentedPicker*>("Format")->onSelect(2);  // GIF
  EXPECT_EQ(sheet.settings().container, ExportContainer::gif);
  // A GIF has no codec to choose, so the menu goes. isVisibleTo is asked because it looks at the
  // control's own state up to the sheet.
  EXPECT_FALSE(sheet.findChild<InspectorMenu*>("Codec")->isVisibleTo(&sheet));
  sheet.findChild<SegmentedPicker*>("Loop")->onSelect(1);
  EXPECT_EQ(sheet.settings().gif.loopCount.value(), 1);

  QTest::keyClick(&sheet, Qt::Key_Escape);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_FALSE(f.workspace->editor().isExportPresented());
  EXPECT_EQ(f.workspace->project().exportSettings, original);
  // No undo step exists, so the edits stayed in the sheet; changing the project and then changing
  // it back would have left one.
  EXPECT_TRUE(f.steps().empty());
}

TEST(ExportSheet, UseHEVCKeepsMP4AndDropsTheSizeWarning) {
  Project project = testing::timeline(2);
  // A frame size large enough to bring up the H.264 size warning, which the assertion below makes
  // certain of before the fix is tried.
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
  // The container needs its own check, because a fix that also moved the user to another format
  // would drop the warning just as well.
  EXPECT_EQ(sheet.settings().container, ExportContainer::mp4);
  for (const ExportWarning& w : sheet.shownWarnings()) {
    EXPECT_FALSE(w.is<ExportWarning::H264SizeTooLarge>());
  }
  // No events have been processed since the click, and findChild also finds children that merely
  // await deletion. The old row must therefore have left the sheet at once.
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
  // Announces the chosen file by the dialog's signal, without going through its name field, and
  // only then closes it. The session must be busy straight after, with no turn of the event loop.
  emit panel->fileSelected(QString::fromStdString(out.string()));
  panel->close();
  ASSERT_TRUE(f.workspace->exportSession().isBusy());
  EXPECT_EQ(text(sheet, "exportTitle"), "Exporting “out.mp4”");
  EXPECT_TRUE(button(sheet, "Cancel Export")->isVisibleTo(&sheet));
  // Both ways of closing are tried, because Esc and the window's close button reach the sheet
  // through different functions, and each has to refuse.
  sheet.reject();  // refused while busy
  sheet.close();
  EXPECT_TRUE(sheet.isVisible());

  ASSERT_TRUE(processEventsUntil([&] { return !f.workspace->exportSession().isBusy(); }));
  EXPECT_EQ(text(sheet, "exportTitle"), "Export complete");
  EXPECT_EQ(text(sheet, "exportFileName"), "out.mp4");
  // At 75% a 160 × 90 sequence comes to 120 × 67.5, and the height is shown as 68.
  EXPECT_EQ(text(sheet, "fact.Frame"), "120 × 68");
  EXPECT_EQ(text(sheet, "fact.Format"), "H.264 · MP4 · 75% · high quality");
  // Exactly one step: starting the export stored the changed resolution in the project. The save
  // dialog cancelled earlier added none.
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Change Export Settings"});
  EXPECT_TRUE(fs::exists(out));

  QTest::keyClick(&sheet, Qt::Key_Return);  // Done
  EXPECT_FALSE(sheet.isVisible());
  // Done doesn't just hide the sheet; it also returns the session to idle, so the next sheet opens
  // on the settings page.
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
  // An ordinary file stands where the path needs a folder, so nothing can be created below it,
  // whatever rights the user running the test has.
  const fs::path notAFolder = folder.write("notes.txt", "text");
  f.workspace->exportMovie(settings, notAFolder / "out.mp4");
  ASSERT_TRUE(processEventsUntil([&] { return !f.workspace->exportSession().isBusy(); }));
  EXPECT_EQ(text(sheet, "exportTitle"), "The export didn't finish");
  EXPECT_EQ(text(sheet, "exportSuggestion"),
            "Choose a folder you can write to, and check that the disk has free space.");
  EXPECT_EQ(text(sheet, "exportNothingWritten"), "Nothing was written to “out.mp4”.");
  // The message can be selected with the mouse, so that a user can copy it.
  EXPECT_TRUE(sheet.findChild<QLabel*>("exportFailure")->textInteractionFlags() &
              Qt::TextSelectableByMouse);
  QTest::keyClick(&sheet, Qt::Key_Return);  // Back to Settings
  EXPECT_EQ(text(sheet, "exportTitle"), "Export");
  EXPECT_EQ(sheet.settings(), settings);
  EXPECT_TRUE(sheet.isVisible());
}

// A sheet showing one page of its session, whose Open and Show in Folder reach no program.
struct PagedSheet {
  explicit PagedSheet(const ExportSession::Phase& phase)
      : folders({.sessionBus = [] { return QDBusConnection(QStringLiteral("no bus")); },
                 .openFolder =
                     [this](const QUrl& url) {
                       shown.push_back(url);
                       return true;
                     }}),
        f(testing::timeline(2), [this] {
          // Runs while the members are still being set up. Taking the address of folders works
          // because it is declared before f and is therefore already constructed.
          WorkspaceOptions options;
          options.showInFolder = &folders;
          return options;
        }()) {
    // The sheet shown first: showing it starts a session that isn't running afresh.
    f.workspace->showExportSheet();
    const bool busy = std::holds_alternative<ExportSession::Exporting>(phase);
    // Progress goes with a running export alone; the other phases get none. The address and
    // settings are made up, as no file is written.
    f.workspace->exportSession().presentState(
        phase, busy ? std::optional(ExportProgress{20, 60, 1.5}) : std::nullopt, "/Movies/A.mp4",
        ExportSettings{});
    // Made after the state is presented, so the sheet comes up on the wanted page. openFile is
    // replaced before open(), which leaves no time in which a click could start a real program.
    sheet = std::make_unique<ExportSheet>(*f.workspace);
    sheet->openFile = [this](const QUrl& url) {
      opened.push_back(url);
      return true;
    };
    sheet->open();
  }
  ~PagedSheet() {
    // The sheet goes first, so it isn't there to react when the session returns to idle, and
    // before the workspace it refers to.
    sheet.reset();
    f.workspace->exportSession().presentState(ExportSession::Idle{}, {}, {}, {});
  }

  std::vector<QUrl> shown;
  std::vector<QUrl> opened;
  // The workspace keeps a pointer to this, so it must stay declared before f: members are
  // destroyed in reverse order, and the service then outlives its user.
  ShowInFolder folders;
  WorkspaceFixture f;
  std::unique_ptr<ExportSheet> sheet;
};

ExportSession::Phase finishedPhase() {
  ExportResult result;
  result.url = "/Movies/A.mp4";
  result.size = {64, 36};
  return ExportSession::Finished{result};
}

// Return presses the button the keys are on, whichever button is the page's default.
TEST(ExportSheet, ReturnPressesTheFocusedButtonOnEveryPage) {
  // The focus is put on buttons other than the page's usual answer to Return, such as Cancel where
  // Export… is the default, so a Return that went to the default button would show.
  const struct {
    const char* page;
    ExportSession::Phase phase;
    const char* focused;
  } cases[] = {
      {"settings", ExportSession::Idle{}, "Cancel"},
      {"progress", ExportSession::Exporting{}, "Cancel Export"},
      {"finished", finishedPhase(), "Show in Folder"},
      {"finished", finishedPhase(), "Open"},
      {"failed", ExportSession::Failed{"No space is left.", "Free some space."}, "Close"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + ", " + c.focused);
    PagedSheet paged(c.phase);
    ExportSheet& sheet = *paged.sheet;
    ASSERT_TRUE(testing::showActive(sheet));
    // Counts clicks on every button of the sheet by object name. Comparing the whole map catches a
    // second button pressed by the same key as well as one button pressed twice.
    std::map<QString, int> clicks;
    for (BarButton* b : sheet.findChildren<BarButton*>()) {
      QObject::connect(b, &QAbstractButton::clicked,
                       [&clicks, name = b->objectName()] { ++clicks[name]; });
    }
    BarButton* focused = button(sheet, c.focused);
    ASSERT_NE(focused, nullptr);
    ASSERT_TRUE(focused->isVisibleTo(&sheet));
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), focused);
    // Sent to the window and not to the button, so the key takes the ordinary route to the focused
    // widget and passes whatever handles it on the way.
    QTest::keyClick(sheet.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(clicks, (std::map<QString, int>{{QString::fromUtf8(c.focused), 1}}));
    EXPECT_EQ(exportPanel(), nullptr);
  }
}

// Esc closes the sheet on every page but a running export's, where it cancels the export.
TEST(ExportSheet, EscapeClosesTheSettingsTheFinishedAndTheFailedPage) {
  const struct {
    const char* page;
    ExportSession::Phase phase;
  } cases[] = {
      {"settings", ExportSession::Idle{}},
      {"finished", finishedPhase()},
      {"failed", ExportSession::Failed{"No space is left.", "Free some space."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    PagedSheet paged(c.phase);
    ASSERT_TRUE(testing::showActive(*paged.sheet));
    QTest::keyClick(paged.sheet->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(paged.sheet->isVisible());
    EXPECT_FALSE(paged.f.workspace->editor().isExportPresented());
    // Closing from the finished or failed page must clear the session too, or the next sheet would
    // open on that old result.
    EXPECT_TRUE(
        std::holds_alternative<ExportSession::Idle>(paged.f.workspace->exportSession().phase()));
  }
}

TEST(ExportSheet, PlayOnceWritesNoLoopBlockAndForeverLoopsForEver) {
  ScratchFolder folder;
  WorkspaceFixture f(twoPhotos(folder));
  ExportSheet sheet(*f.workspace);
  sheet.findChild<SegmentedPicker*>("Format")->onSelect(2);  // GIF
  // The segments are numbered as they stand in the picker: 0 loops for ever and 1 plays once.
  // Playing once is exported first, so the second round also shows that the same sheet can switch
  // back.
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
      // The length of 4 has to be given, since the text holds zero bytes and a plain literal would
      // end at the first of them. Offset 11 is where the sub-block starts, just past the 11
      // letters of the name.
      EXPECT_EQ(bytes.substr(block + 11, 4), std::string("\x03\x01\x00\x00", 4));
    }
  }
}

}  // namespace export_sheet_test
}  // namespace quorvale::app
