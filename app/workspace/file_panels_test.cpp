#include "app/workspace/file_panels.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <filesystem>

namespace quorvale::app {
namespace file_panels_test {

namespace fs = std::filesystem;

// The file types show by their names, not as the patterns that match them in any letter case.
TEST(FilePanels, FileTypesShowByName) {
  QFileDialog* panel =
      makeFilePanel(nullptr, QStringLiteral("Import Images"), QStringLiteral("Import"), QString());
  panel->setNameFilters(
      {imageNameFilter(QStringLiteral("Images")), QStringLiteral("All Files (*)")});
  const auto* types = panel->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(types, nullptr);
  QStringList shown;
  for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
  EXPECT_EQ(shown, QStringList({QStringLiteral("Images"), QStringLiteral("All Files")}));
  // What they match is unchanged.
  EXPECT_TRUE(panel->nameFilters().front().contains(QStringLiteral("*.[jJ][pP][gG]")));
  delete panel;
}

// A panel opens large enough for its name, size, type and date columns at the font it has, which
// follows the text size: a larger text gets a larger panel.
TEST(FilePanels, APanelGrowsWithItsText) {
  const QFont before = QApplication::font();
  QSize smaller;
  for (const double points : {8.0, 10.0}) {
    QFont font = before;
    font.setPointSizeF(points);
    QApplication::setFont(font);
    QFileDialog* panel = makeFilePanel(nullptr, QStringLiteral("Open"), QString(), QString());
    const double line = QFontMetricsF(panel->font()).height();
    EXPECT_GE(panel->width(), 40 * line) << points;
    EXPECT_GE(panel->height(), 25 * line) << points;
    if (smaller.isValid()) {
      EXPECT_GT(panel->width(), smaller.width());
      EXPECT_GT(panel->height(), smaller.height());
    }
    smaller = panel->size();
    delete panel;
  }
  QApplication::setFont(before);
}

// A chooser for a file of the project opens beside the first of the places it is given that
// still has its folder, else in the home folder.
TEST(FilePanels, AProjectsChooserOpensBesideItsFiles) {
  QTemporaryDir root;
  const fs::path base = root.path().toStdString();
  fs::create_directories(base / "Music");
  fs::create_directories(base / "Photos");
  const auto folder = [](const fs::path& path) {
    return QDir::cleanPath(QString::fromStdString(path.string()));
  };
  const struct {
    std::vector<fs::path> near;
    QString opens;
  } cases[] = {
      {{base / "Music" / "song.m4a", base / "Photos" / "a.jpg"}, folder(base / "Music")},
      {{base / "Gone" / "song.m4a", base / "Photos" / "a.jpg"}, folder(base / "Photos")},
      {{base / "Gone" / "song.m4a"}, QDir::homePath()},
      {{}, QDir::homePath()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QDir::cleanPath(projectFilePanelStart(c.near)), QDir::cleanPath(c.opens))
        << (c.near.empty() ? std::string("none") : c.near.front().string());
}

}  // namespace file_panels_test
}  // namespace quorvale::app
