// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
// clang-format on

#include "app/sheets/relink_sheet.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "app/kit/elided_label.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/platform/av/audio_test_files.hpp"
#include "core/platform/files/bookmark_key.hpp"

namespace quorvale::app {
namespace relink_sheet_test {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using testing::processEventsUntil;
using testing::WorkspaceFixture;

// A label's whole text, also where the sheet cuts it to its width.
QString wholeText(const QLabel* label) {
  const auto* elided = dynamic_cast<const ElidedLabel*>(label);
  return elided ? elided->fullText() : label->text();
}

QStringList texts(const RelinkSheet& sheet, const char* name) {
  QStringList all;
  for (QLabel* l : sheet.findChildren<QLabel*>(QString::fromLatin1(name))) all << wholeText(l);
  return all;
}

QString text(const RelinkSheet& sheet, const char* name) {
  return sheet.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// Two photos and a watermark image that lived in "Old" and now lie in "New".
class RelinkSheetTest : public ::testing::Test {
 protected:
  RelinkSheetTest() {
    fs::create_directories(folder / "New");
    for (const char* name : {"a.jpg", "b.jpg", "mark.png"}) {
      fixtures::writeTestImage(folder / "New" / name, 16, 12, fs::path(name).extension().string());
      if (fs::path(name).extension() != ".jpg") continue;
      MediaAsset asset;
      asset.id = Uuid::random();
      asset.path = (folder / "Old" / name).string();
      asset.fileName = name;
      assets.push_back(asset);
    }
    project.assets.assign(assets);
    for (int i = 0; i < 3; ++i) {
      project.clips.push_back(
          Clip{.id = Uuid::random(), .assetID = assets[0].id, .durationFrames = 3});
    }
    project.overlay.watermark = Watermark{};
    project.overlay.watermark->imagePath = (folder / "Old" / "mark.png").string();
  }

  WorkspaceOptions options() {
    WorkspaceOptions options;
    options.media.makeGrant = [this](const fs::path& url) {
      return AccessGrant::make(url, key, outside);
    };
    return options;
  }

  ScratchFolder folder;
  BookmarkKey key = BookmarkKey::loadOrCreate(folder / "key").value();
  SimulatedSandbox outside;
  std::vector<MediaAsset> assets;
  Project project;
};

TEST_F(RelinkSheetTest, NothingOfflineSaysSoAndDisablesTheSearch) {
  WorkspaceFixture f;
  f.workspace->editor().setRelinkPresented(true);
  RelinkSheet sheet(*f.workspace);
  sheet.open();
  EXPECT_EQ(text(sheet, "relinkTitle"), "All media is online");
  EXPECT_EQ(text(sheet, "relinkSubtitle"),
            "Locate a file, or search a folder to match the rest by name. Clips keep their "
            "settings.");
  EXPECT_EQ(text(sheet, "relinkNothing"), "Nothing is offline.");
  // The title and its subtitle stand together, 3 points apart, in the middle of the bar.
  const QRect title = sheet.findChild<QLabel*>("relinkTitle")->geometry();
  const QRect subtitle = sheet.findChild<QLabel*>("relinkSubtitle")->geometry();
  EXPECT_EQ(subtitle.top() - title.bottom() - 1, 3);
  const int bar = sheet.findChild<QLabel*>("relinkTitle")->parentWidget()->height();
  EXPECT_LE(std::abs(title.top() - (bar - subtitle.bottom() - 1)), 1);
  auto* search = sheet.findChild<BarButton*>("Search Folder…");
  EXPECT_FALSE(search->isEnabled());
  EXPECT_NE(qobject_cast<SymbolBarButton*>(search), nullptr) << "drawn with its folder symbol";
  QTest::keyClick(&sheet, Qt::Key_Return);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_FALSE(f.workspace->editor().isRelinkPresented());
}

// Return on Locate… or Search Folder… presses it, opening its panel over the sheet, which stays.
TEST_F(RelinkSheetTest, ReturnPressesTheFocusedButtonAndTheSheetStays) {
  for (const char* name : {"Locate…", "Search Folder…"}) {
    SCOPED_TRACE(name);
    WorkspaceFixture f(project, options());
    f.workspace->editor().setRelinkPresented(true);
    RelinkSheet sheet(*f.workspace);
    sheet.open();
    ASSERT_TRUE(testing::showActive(sheet));
    auto* focused = sheet.findChild<BarButton*>(QString::fromUtf8(name));
    ASSERT_NE(focused, nullptr);
    int clicks = 0;
    QObject::connect(focused, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), focused);
    QTest::keyClick(sheet.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(f.workspace->editor().isRelinkPresented());
    bool panelShown = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible()) {
        panelShown = true;
        panel->reject();
      }
    }
    EXPECT_TRUE(panelShown);
  }
}

TEST_F(RelinkSheetTest, AFolderSearchTurnsAFoundRowFoundAndKeepsItListed) {
  WorkspaceFixture f(project, options());
  RelinkSheet sheet(*f.workspace);
  EXPECT_EQ(text(sheet, "relinkTitle"), "3 files can't be found");
  EXPECT_EQ(texts(sheet, "relinkName"), (QStringList{"mark.png", "a.jpg", "b.jpg"}));
  EXPECT_EQ(texts(sheet, "relinkUsage"),
            (QStringList{"Watermark image", "3 clips", "Not on the timeline"}));

  fs::create_directories(folder / "Search");
  fs::copy_file(folder / "New" / "a.jpg", folder / "Search" / "a.jpg");
  QFileDialog* panel = f.workspace->presentSearchFolderPanel();
  emit panel->fileSelected(QString::fromStdString((folder / "Search").string()));
  panel->reject();
  ASSERT_TRUE(processEventsUntil([&] { return !f.workspace->isRelinking(); }));

  EXPECT_EQ(text(sheet, "relinkTitle"), "2 files can't be found");
  // The dialog is named as its title reads, then and now.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&sheet)->text(QAccessible::Name),
            "2 files can't be found");
  EXPECT_EQ(texts(sheet, "relinkName"), (QStringList{"mark.png", "a.jpg", "b.jpg"}));
  const QStringList places = texts(sheet, "relinkPlace");
  ASSERT_EQ(places.size(), 3);
  EXPECT_TRUE(places[1].startsWith("Now in ")) << places[1].toStdString();
  EXPECT_TRUE(places[1].endsWith("Search")) << places[1].toStdString();
  EXPECT_TRUE(places[2].startsWith("Expected in "));
  EXPECT_EQ(sheet.findChildren<QLabel*>("relinkFound").size(), 1);
  // "Found" with its symbol, the pair in the middle of the column where Locate… stands.
  sheet.show();
  testing::processPendingEvents();
  const QLabel* found = sheet.findChild<QLabel*>("relinkFound");
  EXPECT_EQ(found->text(), QStringLiteral("Found"));
  const QWidget* column = found->parentWidget();
  const auto* mark = column->findChild<SymbolView*>();
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->symbol(), "checkmark.circle.fill");
  const int left = mark->geometry().left(), right = found->geometry().right();
  EXPECT_LE(std::abs((left + right) / 2 - column->rect().center().x()), 1)
      << left << "–" << right << " in " << column->width();
}

// The folder of the photos, the watermark image and the soundtrack renamed: the sheet lists
// the soundtrack too, and one search of the renamed folder brings all of them back, the
// soundtrack in the project that is saved.
TEST_F(RelinkSheetTest, ARenamedFolderBringsBackTheSoundtrackWithThePhotos) {
  fixtures::writeWav(folder / "New" / "song.wav", 8000, 1, fixtures::sine(8000, 1, 8000, 440, 0.5));
  project.soundtrack = Soundtrack{
      .path = (folder / "Old" / "song.wav").string(), .durationSeconds = 1, .volume = 0.5};
  WorkspaceFixture f(project, options());
  EXPECT_EQ(f.workspace->missingSoundtrackPath(), project.soundtrack->path);
  RelinkSheet sheet(*f.workspace);
  EXPECT_EQ(text(sheet, "relinkTitle"), "4 files can't be found");
  EXPECT_EQ(texts(sheet, "relinkName"), (QStringList{"mark.png", "song.wav", "a.jpg", "b.jpg"}));
  EXPECT_EQ(texts(sheet, "relinkUsage"),
            (QStringList{"Watermark image", "Soundtrack", "3 clips", "Not on the timeline"}));

  QFileDialog* panel = f.workspace->presentSearchFolderPanel();
  emit panel->fileSelected(QString::fromStdString((folder / "New").string()));
  panel->reject();
  ASSERT_TRUE(processEventsUntil([&] { return !f.workspace->isRelinking(); }));

  EXPECT_EQ(text(sheet, "relinkTitle"), "All media is online");
  EXPECT_EQ(f.workspace->missingSoundtrackPath(), std::nullopt);
  ASSERT_TRUE(f.workspace->project().soundtrack.has_value());
  EXPECT_EQ(f.workspace->project().soundtrack->path, (folder / "New" / "song.wav").string());
  EXPECT_DOUBLE_EQ(f.workspace->project().soundtrack->volume, 0.5);
  EXPECT_EQ(sheet.findChildren<QLabel*>("relinkFound").size(), 4);
  ASSERT_NE(f.workspace->editor().statusMessage(), std::nullopt);
  EXPECT_EQ(f.workspace->editor().statusMessage()->text, "Relinked 4 files");
}

// A photo whose file is in place but cut short is named as one that can't be read, where it
// is; the missing ones keep their wording.
TEST_F(RelinkSheetTest, ADamagedPhotoCantBeReadWhereItIs) {
  fs::create_directories(folder / "Old");
  fixtures::writeCutShortJpeg(folder / "Old" / "a.jpg");
  const QString old = Theme::abbreviatePath(QString::fromStdString((folder / "Old").string()));
  WorkspaceFixture f(project, options());
  testing::noteDamaged(*f.workspace, assets[0].path);
  RelinkSheet sheet(*f.workspace);
  EXPECT_EQ(text(sheet, "relinkTitle"), "3 files can't be found or read");
  EXPECT_EQ(texts(sheet, "relinkName"), (QStringList{"mark.png", "a.jpg", "b.jpg"}));
  EXPECT_EQ(texts(sheet, "relinkPlace"),
            (QStringList{"Expected in " + old, "Can't be read in " + old, "Expected in " + old}));
  EXPECT_EQ(sheet.findChildren<BarButton*>("Locate…").size(), 3);

  // With the missing ones found, only the damaged one is left.
  fs::create_directories(folder / "Search");
  fs::copy_file(folder / "New" / "b.jpg", folder / "Search" / "b.jpg");
  fs::copy_file(folder / "New" / "mark.png", folder / "Search" / "mark.png");
  QFileDialog* panel = f.workspace->presentSearchFolderPanel();
  emit panel->fileSelected(QString::fromStdString((folder / "Search").string()));
  panel->reject();
  ASSERT_TRUE(processEventsUntil([&] { return !f.workspace->isRelinking(); }));
  EXPECT_EQ(text(sheet, "relinkTitle"), "1 file can't be read");
  EXPECT_EQ(texts(sheet, "relinkPlace")[1], "Can't be read in " + old);
}

// A project moved from "Old" to "Moved" with its photos, one of which is still missing: it
// is expected beside the project, where the others were found, not in the old folder.
TEST_F(RelinkSheetTest, AnOfflinePhotoIsExpectedWhereItsRelativePathLeadsFromTheProject) {
  struct Case {
    const char* what;
    std::optional<fs::path> projectFile;
    fs::path expectedFolder;
  };
  const Case cases[] = {
      {"saved project", folder / "Moved" / "Project.quorvale", folder / "Moved" / "photos"},
      {"unsaved project", std::nullopt, folder / "Old" / "photos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project moved;
    MediaAsset lost;
    lost.path = (folder / "Old" / "photos" / "c.jpg").string();
    lost.relativePath = "photos/./c.jpg";
    lost.fileName = "c.jpg";
    moved.assets.push_back(lost);
    WorkspaceFixture f(moved, options());
    f.document.setFileURL(c.projectFile);
    RelinkSheet sheet(*f.workspace);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(texts(sheet, "relinkPlace"),
              QStringList{"Expected in " + Theme::abbreviatePath(
                                               QString::fromStdString(c.expectedFolder.string()))});
  }
}

// A photo expected in a long folder shows the folder's end, where it differs from its
// neighbours, on one line within the row, after the whole of its "Expected in "; the name and
// the folder stand as one tight column in the middle of the row.
TEST_F(RelinkSheetTest, ALongFolderIsCutAtItsStart) {
  Project deep;
  MediaAsset lost;
  lost.path = (fs::path("/srv") / std::string(150, 'd') / "Harbour" / "c.jpg").string();
  lost.fileName = "c.jpg";
  deep.assets.push_back(lost);
  WorkspaceFixture f(deep, options());
  RelinkSheet sheet(*f.workspace);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  const auto* place = sheet.findChild<QLabel*>(QStringLiteral("relinkPlace"));
  ASSERT_NE(place, nullptr);
  EXPECT_TRUE(place->text().startsWith(QStringLiteral("Expected in \u2026")))
      << place->text().toStdString();
  EXPECT_TRUE(place->text().endsWith("Harbour")) << place->text().toStdString();
  EXPECT_LE(place->fontMetrics().horizontalAdvance(place->text()), place->width());
  EXPECT_LE(place->mapTo(&sheet, place->rect().topRight()).x(), sheet.width());

  const auto* name = sheet.findChild<QLabel*>(QStringLiteral("relinkName"));
  ASSERT_NE(name, nullptr);
  const QWidget* row = name->parentWidget();
  const int nameTop = name->mapTo(row, QPoint()).y();
  const int placeTop = place->mapTo(row, QPoint()).y();
  EXPECT_EQ(placeTop, nameTop + name->sizeHint().height() + 2) << "the lines pulled apart";
  EXPECT_EQ(name->height(), name->sizeHint().height());
  const int below = row->height() - (placeTop + place->height());
  EXPECT_LE(std::abs(nameTop - below), 1) << "the column off the row's middle";
}

// The status mark and the rows' symbols scale once with the text, as the titles beside them.
TEST_F(RelinkSheetTest, SymbolsScaleOnceWithTheText) {
  for (const double scale : testing::textScales) {
    testing::ScopedTextScale scoped(scale);
    WorkspaceFixture f(project, options());
    RelinkSheet sheet(*f.workspace);
    const QList<SymbolView*> marks = sheet.findChildren<SymbolView*>();
    ASSERT_EQ(marks.size(), 4) << "the status and three rows";
    for (const SymbolView* mark : marks) {
      const double points = mark->objectName() == "relinkStatus" ? 22 : 12;
      EXPECT_EQ(mark->side(), currentSizes().font(points)) << mark->symbol() << " at " << scale;
    }
  }
}

TEST(RelinkSheet, ALongListMakesRowsOnlyAroundTheViewAndScrollsToTheLast) {
  WorkspaceFixture f(testing::timeline(300));
  f.workspace->refreshMissingAssets();
  RelinkSheet sheet(*f.workspace);
  sheet.show();
  EXPECT_EQ(text(sheet, "relinkTitle"), "300 files can't be found");
  EXPECT_EQ(sheet.offlineCount(), 300);
  const QStringList first = texts(sheet, "relinkName");
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(first.front(), "photo 0.jpg");
  EXPECT_LT(first.size(), 60);

  auto* scroll = sheet.findChild<QScrollArea*>(QStringLiteral("relinkList"));
  ASSERT_NE(scroll, nullptr);
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QStringList last = texts(sheet, "relinkName");
  EXPECT_LT(last.size(), 60);
  EXPECT_TRUE(last.contains("photo 299.jpg"));
  EXPECT_FALSE(last.contains("photo 0.jpg"));
  // Each row lies in its own place, one under the other.
  for (QWidget* row : sheet.findChildren<QWidget*>(QStringLiteral("relinkRow"))) {
    EXPECT_EQ(row->y() % row->height(), 0);
    EXPECT_EQ(row->width(), row->parentWidget()->width());
  }
}

}  // namespace relink_sheet_test
}  // namespace quorvale::app
