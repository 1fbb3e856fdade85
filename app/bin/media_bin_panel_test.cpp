/*
 * Checks the media bin panel from outside: each test builds a shown panel over a fixture
 * workspace, acts on it with clicks, keys, resizes, drag data or direct state changes, and reads
 * back what changed. Search text and selection live in the editor state, view mode and order in
 * the preferences, so a test can change either the widgets or the state and expect the other side
 * to follow. Importing goes through two callbacks that only record their calls. A dropped import
 * is seen only after pending events have run.
 */
#include "app/bin/media_bin_panel.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "app/bin/bin_empty_state.hpp"
#include "app/bin/bin_footer.hpp"
#include "app/bin/bin_grid.hpp"
#include "app/bin/bin_list.hpp"
#include "app/bin/bin_search_field.hpp"
#include "app/bin/bin_test_support.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/kit/themed_slider.hpp"
#include "app/workspace/asset_drag_payload.hpp"

namespace quorvale::app {
namespace media_bin_panel_test {

using testing::BinFixture;
using testing::BinPhoto;
using testing::numberedPhotos;

// The callbacks made by services() capture this object's address, so a Panel has to stay where it
// was built: a copy or a move would leave them recording into the old one.
struct Panel {
  explicit Panel(const std::vector<BinPhoto>& photos, QSize size = {320, 560})
      : fixture(photos), panel(*fixture.workspace, services()) {
    panel.resize(size);
    // isVisible() is true in Qt only when the ancestors are shown too, so without this every check
    // that a part is visible would fail.
    panel.show();
    qt_test::processPendingEvents();
  }
  BinServices services() {
    BinServices services;
    // Each call adds one entry, so a test can tell one import of many files from many imports of
    // one file.
    services.importFiles = [this](std::vector<std::filesystem::path> files) {
      imports.push_back(std::move(files));
    };
    services.presentImportPanel = [this] { ++importPanels; };
    return services;
  }
  QImage grab() {
    qt_test::processPendingEvents();
    return testing::grab(panel);
  }
  // Pixels are read from an image of the whole panel, so points found in a child's coordinates are
  // mapped first. QWidget::mapTo needs `widget` to be a descendant of the panel.
  QPoint inPanel(QWidget* widget, QPoint at) const { return widget->mapTo(&panel, at); }

  // The member order matters. The workspace has to exist before the panel that refers to it, and
  // the recorders before the callbacks can run; on destruction the panel goes first, while all of
  // them are still alive.
  BinFixture fixture;
  std::vector<std::vector<std::filesystem::path>> imports;
  int importPanels = 0;
  MediaBinPanel panel;
};

TEST(MediaBinPanel, EmptyProjectShowsOnlyTheHeaderAndTheDropState) {
  Panel p({});
  EXPECT_EQ(p.panel.itemArea(), p.panel.emptyState());
  EXPECT_EQ(p.panel.emptyState()->title(), "Drop images or a folder here");
  EXPECT_EQ(p.panel.emptyState()->message(),
            "Folders are searched for images, including subfolders. Or press Ctrl+I to choose "
            "files.");
  EXPECT_FALSE(p.panel.searchField()->isVisible());
  EXPECT_FALSE(p.panel.footer()->isVisible());
  // The empty state's button and the header's button lead to the same callback, hence the count of
  // two below.
  QTest::mouseClick(p.panel.emptyState()->button(), Qt::LeftButton);
  QTest::mouseClick(p.panel.importButton(), Qt::LeftButton);
  EXPECT_EQ(p.importPanels, 2);
  EXPECT_EQ(p.panel.importButton()->toolTip(), "Import Images… (Ctrl+I)");
}

TEST(MediaBinPanel, SearchFiltersCountsAndClears) {
  Panel p(numberedPhotos(12));
  EditorState& editor = p.fixture.workspace->editor();
  EXPECT_EQ(p.panel.footer()->countText(), "12 items");
  // Five are selected while the search below leaves three rows, so the footer's "5 selected" has
  // to include items the search hides.
  editor.setBinSelection(
      {p.fixture.id(0), p.fixture.id(1), p.fixture.id(2), p.fixture.id(3), p.fixture.id(10)});
  QLineEdit* field = p.panel.searchField()->lineEdit();
  EXPECT_FALSE(p.panel.searchField()->clearButton()->isVisible());
  field->setFocus();
  QTest::keyClicks(field, "photo 1");
  EXPECT_EQ(editor.binSearch(), "photo 1");
  // The names count from "photo 0.jpg" to "photo 11.jpg", so "photo 1" matches 1, 10 and 11: three
  // of twelve.
  EXPECT_EQ(p.panel.footer()->countText(), "3 of 12 · 5 selected");
  EXPECT_TRUE(p.panel.searchField()->clearButton()->isVisible());
  // Return ends the typing but keeps the search.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(field->hasFocus());
  EXPECT_EQ(editor.binSearch(), "photo 1");

  // With nothing selected the footer drops its second part, which is why "0 of 12" stands alone
  // further down.
  editor.setBinSelection({});
  // QTest sends the key straight to the field, so it arrives although Return took the focus away,
  // and the search becomes "photo 1x".
  QTest::keyClicks(field, "x");
  EXPECT_EQ(p.panel.itemArea(), p.panel.noMatchesState());
  EXPECT_EQ(p.panel.noMatchesState()->message(),
            "No image names contain “photo 1x”. Check the spelling, or clear the search to see "
            "all 12.");
  EXPECT_EQ(p.panel.footer()->countText(), "0 of 12");
  EXPECT_TRUE(p.panel.searchField()->isVisible());
  QTest::mouseClick(p.panel.noMatchesState()->button(), Qt::LeftButton);
  EXPECT_EQ(editor.binSearch(), "");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(p.panel.itemArea(), p.panel.grid());

  // This time the search comes from the editor state instead of the keyboard, and the clear button
  // must still empty it.
  editor.setBinSearch("photo 2");
  QTest::mouseClick(p.panel.searchField()->clearButton(), Qt::LeftButton);
  EXPECT_EQ(editor.binSearch(), "");
  EXPECT_FALSE(p.panel.searchField()->clearButton()->isVisible());
}

TEST(MediaBinPanel, ViewButtonsSwitchLayoutsAndTheSliderOnlyShowsInTheGrid) {
  Panel p(numberedPhotos(3));
  EXPECT_EQ(p.panel.itemArea(), p.panel.grid());
  EXPECT_TRUE(p.panel.footer()->showsSlider());
  EXPECT_TRUE(p.panel.gridButton()->isOn());
  QTest::mouseClick(p.panel.listButton(), Qt::LeftButton);
  EXPECT_EQ(p.fixture.preferences.binViewMode(), BinViewMode::list);
  EXPECT_EQ(p.panel.itemArea(), p.panel.list());
  EXPECT_FALSE(p.panel.footer()->showsSlider());
  EXPECT_TRUE(p.panel.listButton()->isOn());
  // The model's accessible text depends on the view mode: the list adds the picture's dimensions,
  // the grid gives the name alone.
  EXPECT_EQ(p.panel.model().data(p.panel.model().index(0), Qt::AccessibleTextRole).toString(),
            "photo 0.jpg, 1920 by 1080");
  QTest::mouseClick(p.panel.gridButton(), Qt::LeftButton);
  EXPECT_EQ(p.panel.itemArea(), p.panel.grid());
  EXPECT_EQ(p.panel.model().data(p.panel.model().index(0), Qt::AccessibleTextRole).toString(),
            "photo 0.jpg");
}

TEST(MediaBinPanel, OrderMenuHoldsTwoExclusiveGroups) {
  Panel p(numberedPhotos(3));
  p.fixture.preferences.setBinOrder(BinOrder::dateModified);
  // The menu is made without a parent, so the test owns it and has to delete it.
  std::unique_ptr<QMenu> menu(p.panel.makeOrderMenu());
  QStringList titles;
  QStringList checked;
  for (QAction* action : menu->actions()) {
    titles << (action->isSeparator() ? "---" : shownTitle(*action));
    if (action->isChecked()) checked << shownTitle(*action);
  }
  EXPECT_EQ(titles, (QStringList{"Import Order", "Name", "Date Taken", "Date Modified", "File Size",
                                 "---", "Ascending", "Descending"}));
  EXPECT_EQ(checked, (QStringList{"Date Modified", "Ascending"}));
  // Positions count the separator: 4 is "File Size", 5 the separator and 7 "Descending". A new
  // entry in the menu shifts these.
  menu->actions()[4]->trigger();
  menu->actions()[7]->trigger();
  EXPECT_EQ(p.fixture.preferences.binOrder(), BinOrder::fileSize);
  EXPECT_FALSE(p.fixture.preferences.binAscending());
  EXPECT_EQ(p.panel.orderButton()->toolTip(), "Bin order");
}

TEST(MediaBinPanel, SortHeadersChooseColumnsAscendingAndFlipTheActiveOne) {
  Panel p(numberedPhotos(3), {460, 400});
  Preferences& preferences = p.fixture.preferences;
  preferences.setBinViewMode(BinViewMode::list);
  BinListHeader* header = p.panel.list()->header();
  auto state = [&] { return std::pair{preferences.binOrder(), preferences.binAscending()}; };
  EXPECT_FALSE(header->nameHeader()->isActive());
  QTest::mouseClick(header->nameHeader(), Qt::LeftButton);
  EXPECT_EQ(state(), std::pair(BinOrder::name, true));
  QTest::mouseClick(header->nameHeader(), Qt::LeftButton);
  EXPECT_EQ(state(), std::pair(BinOrder::name, false));
  // The name column was left descending; a newly chosen column starts ascending again instead of
  // taking that over.
  QTest::mouseClick(header->sizeHeader(), Qt::LeftButton);
  EXPECT_EQ(state(), std::pair(BinOrder::fileSize, true));
  EXPECT_TRUE(header->sizeHeader()->isActive());
  // Neither of these orders has a column in the list, so no header may be marked as active.
  for (BinOrder order : {BinOrder::importOrder, BinOrder::dateModified}) {
    preferences.setBinOrder(order);
    EXPECT_FALSE(header->nameHeader()->isActive());
    EXPECT_FALSE(header->sizeHeader()->isActive());
    EXPECT_FALSE(header->takenHeader()->isActive());
  }
  EXPECT_EQ(header->nameHeader()->toolTip(), "Sort by Name");
}

TEST(MediaBinPanel, ListColumnsFollowItsWidth) {
  Panel p(numberedPhotos(3));
  p.fixture.preferences.setBinViewMode(BinViewMode::list);
  for (auto [width, columns] :
       {std::pair{319, BinListColumns{false, false}}, std::pair{320, BinListColumns{true, false}},
        std::pair{440, BinListColumns{true, true}}}) {
    p.panel.resize(width, 400);
    qt_test::processPendingEvents();
    // Stops here if the list didn't take the requested width, since the column checks would then
    // be about some other width.
    ASSERT_EQ(p.panel.list()->width(), width);
    EXPECT_EQ(p.panel.list()->columns(), columns) << width;
    EXPECT_EQ(p.panel.list()->header()->sizeHeader()->isVisible(), columns.size) << width;
    EXPECT_EQ(p.panel.list()->header()->takenHeader()->isVisible(), columns.date) << width;
  }
}

// The result has no owner yet; callers wrap it in a unique_ptr.
QMimeData* fileDrag(const QList<QUrl>& urls) {
  auto* mime = new QMimeData;
  mime->setUrls(urls);
  return mime;
}

TEST(MediaBinPanel, FileDropsImportLocalFilesOnceAndRefuseEverythingElse) {
  Panel p({});
  // A drag of the bin's own assets carries no files to import, so the panel must not light up as a
  // drop target.
  std::unique_ptr<QMimeData> assets(makeAssetDragMimeData({p.fixture.id(1)}));
  EXPECT_FALSE(p.panel.dragEntered(*assets));
  EXPECT_FALSE(p.panel.isDropTargeted());
  std::unique_ptr<QMimeData> remote(fileDrag({QUrl("https://example.com/a.jpg")}));
  EXPECT_FALSE(p.panel.dragEntered(*remote));
  EXPECT_FALSE(p.panel.dropped(*remote));

  // A name that is not UTF-8 keeps its bytes.
  std::unique_ptr<QMimeData> files(
      fileDrag({QUrl("https://example.com/b.jpg"), QUrl("file:///photos/a%20b.jpg"),
                QUrl("file:///photos/caf%E9.jpg")}));
  // One local file is enough to accept the drag. The web address is then left out, so three URLs
  // give two paths: %20 becomes a space, and %E9 the single byte 0xE9, which a detour through
  // UTF-8 text would not preserve.
  EXPECT_TRUE(p.panel.dragEntered(*files));
  EXPECT_TRUE(p.panel.isDropTargeted());
  EXPECT_TRUE(p.panel.dropped(*files));
  EXPECT_FALSE(p.panel.isDropTargeted());
  EXPECT_TRUE(p.imports.empty()) << "the import starts after the drop has returned";
  qt_test::processPendingEvents();
  ASSERT_EQ(p.imports.size(), 1u);
  EXPECT_EQ(p.imports[0], (std::vector<std::filesystem::path>{"/photos/a b.jpg",
                                                              std::string("/photos/caf\xe9.jpg")}));

  QList<QUrl> many;
  for (int n = 0; n < 10'000; ++n) many << QUrl::fromLocalFile(QString("/p/%1.jpg").arg(n));
  std::unique_ptr<QMimeData> lots(fileDrag(many));
  // A drop is accepted without a dragEntered before it, and all 10,000 files arrive in a single
  // import call.
  EXPECT_TRUE(p.panel.dropped(*lots));
  qt_test::processPendingEvents();
  ASSERT_EQ(p.imports.size(), 2u);
  EXPECT_EQ(p.imports[1].size(), 10'000u);
}

TEST(MediaBinPanel, PixelsMatchTheTheme) {
  using testing::blend;
  using testing::describe;
  using testing::near;
  std::vector<BinPhoto> photos = numberedPhotos(4, {2}, {{1, 3}});
  Panel p(photos, {300, 500});
  Workspace& workspace = *p.fixture.workspace;

  // Grid: badges on their corners.
  QImage image = p.grab();
  const BinGridView* grid = p.panel.grid();
  // The delegate is asked where it draws the badge, so the sampled point follows layout changes.
  // visualRect is in viewport coordinates, hence the mapping from the viewport and not from the
  // grid.
  const BinGridDelegate::Parts used =
      static_cast<BinGridDelegate*>(grid->itemDelegate())
          ->parts(grid->visualRect(p.panel.model().index(1)), p.panel.model().index(1));
  const QPoint usage =
      p.inPanel(grid->viewport(), QPoint(int(used.usage.left()) + 3, int(used.usage.center().y())));
  EXPECT_TRUE(near(image.pixel(usage), Theme::clip)) << describe(image.pixel(usage));
  const BinGridDelegate::Parts offline =
      static_cast<BinGridDelegate*>(grid->itemDelegate())
          ->parts(grid->visualRect(p.panel.model().index(2)), p.panel.model().index(2));
  const QPoint badge = p.inPanel(
      grid->viewport(), QPoint(int(offline.offline.left()) + 3, int(offline.offline.center().y())));
  EXPECT_TRUE(near(image.pixel(badge), Theme::danger)) << describe(image.pixel(badge));

  // List: a selected row with its bar, an odd row.
  p.fixture.preferences.setBinViewMode(BinViewMode::list);
  workspace.editor().setBinSelection({p.fixture.id(0)});
  image = p.grab();
  QWidget* rows = p.panel.list()->view()->viewport();
  const BinListRowLayout layout = p.panel.list()->view()->rowLayout();
  // Near the right end of the name column, where these short names leave the row's background
  // bare.
  const int blank = layout.name.right() - 4;
  const QPoint selected = p.inPanel(rows, QPoint(blank, 2));
  EXPECT_TRUE(near(image.pixel(selected), QColor(63, 50, 33))) << describe(image.pixel(selected));
  // The bar's second column: its first lies under the panel's outline.
  EXPECT_TRUE(near(image.pixel(p.inPanel(rows, QPoint(1, 5))), Theme::accent));
  // Rows count from zero: row 1 starts at rowHeight and has the odd tint, row 2 at twice that and
  // shows the plain panel colour.
  const int rowHeight = p.panel.list()->view()->metrics().rowHeight;
  const QPoint odd = p.inPanel(rows, QPoint(blank, rowHeight + 2));
  EXPECT_TRUE(near(image.pixel(odd), QColor(32, 32, 36))) << describe(image.pixel(odd));
  const QPoint even = p.inPanel(rows, QPoint(blank, 2 * rowHeight + 2));
  EXPECT_TRUE(near(image.pixel(even), Theme::panel)) << describe(image.pixel(even));

  // The drop highlight over the content column.
  std::unique_ptr<QMimeData> files(fileDrag({QUrl::fromLocalFile("/photos/x.jpg")}));
  // No leave or drop follows, so the highlight is still up when the picture is taken.
  p.panel.dragEntered(*files);
  image = p.grab();
  const QPoint inside = p.inPanel(p.panel.content(), QPoint(9, p.panel.content()->height() / 2));
  EXPECT_TRUE(near(image.pixel(inside), blend(Theme::accent, 0.06, Theme::panel)))
      << describe(image.pixel(inside));
  // The same pixel against a fixed colour: the blend above moves along with the theme, while this
  // one notices when the theme's own colours change.
  EXPECT_TRUE(near(image.pixel(inside), QColor(41, 36, 32)));
}

TEST(MediaBinPanel, SizesFollowTheTextSize) {
  // Heights are the base size times the scale, rounded: 26 × 1.25 = 32.5 gives 33, and 22 × 1.1 =
  // 24.2 gives 24.
  for (auto [scale, search, order] :
       {std::tuple{1.0, 26, 22}, std::tuple{1.1, 29, 24}, std::tuple{1.25, 33, 28}}) {
    // Declared before the panel so that the panel is built under this scale and destroyed before
    // the scale guard.
    testing::ScopedTextScale textScale(scale);
    Panel p(numberedPhotos(5, {3}, {{0, 2}}));
    EXPECT_EQ(p.panel.searchField()->height(), search) << scale;
    EXPECT_EQ(p.panel.footer()->height(), search) << scale;
    EXPECT_EQ(p.panel.orderButton()->size(), QSize(order, order)) << scale;
    // A picture to look at, on request.
    if (const char* folder = std::getenv("QUORVALE_BIN_PICTURES")) {
      for (BinViewMode mode : {BinViewMode::grid, BinViewMode::list}) {
        p.fixture.preferences.setBinViewMode(mode);
        p.fixture.workspace->editor().setBinSelection({p.fixture.id(1), p.fixture.id(2)});
        p.panel.resize(mode == BinViewMode::grid ? 330 : 460, 420);
        // Thumbnails arrive later than the rows, so the picture waits until none is pending. A
        // file is then named like "bin-list-1.25.png".
        qt_test::processEventsUntil([&] { return p.fixture.thumbnails.pendingCount() == 0; });
        qt_test::processEventsFor(std::chrono::milliseconds(120));
        p.grab().save(QDir(folder).filePath(
            QString("bin-%1-%2.png").arg(mode == BinViewMode::grid ? "grid" : "list").arg(scale)));
      }
    }
  }
}

}  // namespace media_bin_panel_test
}  // namespace quorvale::app
