#include "app/bin/bin_accessible.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <filesystem>

#include "app/bin/bin_grid.hpp"
#include "app/bin/bin_list.hpp"
#include "app/bin/bin_test_support.hpp"
#include "app/bin/media_bin_panel.hpp"

namespace quorvale::app {
namespace {

using testing::BinFixture;

struct Bin {
  Bin()
      : fixture({{.name = "Sunrise 001.jpg", .width = 1920, .height = 1080},
                 {.name = "Sunrise 002.jpg", .width = 4000, .height = 3000},
                 {.name = "Dusk.png", .width = 800, .height = 600}}),
        panel(*fixture.workspace, {}) {
    panel.resize(320, 560);
    testing::showActive(panel);
    qt_test::processPendingEvents();
  }
  static QAccessibleInterface* face(QWidget* view) {
    return QAccessible::queryAccessibleInterface(view);
  }
  static std::vector<std::string> heard(QWidget* view) {
    std::vector<std::string> lines;
    QAccessibleInterface* list = face(view);
    for (int i = 0; i < list->childCount(); ++i) {
      QAccessibleInterface* item = list->child(i);
      std::string line = item->text(QAccessible::Name).toStdString();
      if (const QString value = item->text(QAccessible::Value); !value.isEmpty())
        line += " = " + value.toStdString();
      if (item->state().selected) line += " [selected]";
      lines.push_back(line);
    }
    return lines;
  }

  BinFixture fixture;
  MediaBinPanel panel;
};

// Each photo is an item of the grid and of the list with its name and selected state, and
// the items follow the bin as photos are selected and filtered out.
TEST(BinAccessibility, ThePhotosAreItemsOfTheGridAndTheList) {
  Bin bin;
  BinGridView* grid = bin.panel.grid();
  BinListView* list = bin.panel.list()->view();
  EXPECT_EQ(Bin::face(grid)->role(), QAccessible::List);
  EXPECT_EQ(Bin::face(grid)->text(QAccessible::Name), QStringLiteral("Media grid"));
  EXPECT_EQ(Bin::heard(grid),
            (std::vector<std::string>{"Sunrise 001.jpg", "Sunrise 002.jpg", "Dusk.png"}));
  bin.fixture.workspace->selectBinAsset(bin.fixture.id(1), SelectionLogic::Modifier::none);
  EXPECT_EQ(Bin::heard(grid),
            (std::vector<std::string>{"Sunrise 001.jpg", "Sunrise 002.jpg = Selected [selected]",
                                      "Dusk.png"}));
  EXPECT_EQ(Bin::heard(list),
            (std::vector<std::string>{"Sunrise 001.jpg, 1920 by 1080", "Not used",
                                      "Sunrise 002.jpg, 4000 by 3000 [selected]",
                                      "Not used [selected]", "Dusk.png, 800 by 600", "Not used"}));

  // An element keeps its photo while others go.
  QAccessibleInterface* second = Bin::face(grid)->child(1);
  bin.fixture.workspace->editor().setBinSearch("002");
  qt_test::processPendingEvents();
  EXPECT_EQ(Bin::face(grid)->childCount(), 1);
  EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("Sunrise 002.jpg"));
  EXPECT_EQ(Bin::face(grid)->indexOfChild(second), 0);
  const QRect shown = second->rect();
  EXPECT_EQ(shown.size(), grid->visualRect(grid->model()->index(0, 0)).size());
  EXPECT_TRUE(grid->rect().contains(grid->mapFromGlobal(shown.center())));
}

// The list is a table of the photos, a row each, with the columns it shows: a reader hears a
// photo's size, date and uses as it moves along the row, and the column each is in.
TEST(BinAccessibility, TheListIsATableOfTheColumnsItShows) {
  Bin bin;
  BinListView* list = bin.panel.list()->view();
  const auto table = [&] { return Bin::face(list)->tableInterface(); };
  EXPECT_EQ(Bin::face(list)->role(), QAccessible::Table);
  EXPECT_EQ(Bin::face(bin.panel.grid())->tableInterface(), nullptr);
  ASSERT_NE(table(), nullptr);
  EXPECT_EQ(table()->columnCount(), 2);  // narrow: Name and Uses
  EXPECT_EQ(table()->rowCount(), 3);

  bin.fixture.preferences.setBinViewMode(BinViewMode::list);
  bin.panel.resize(700, 560);
  qt_test::processPendingEvents();
  ASSERT_TRUE(list->columns().size && list->columns().date);
  ASSERT_EQ(table()->columnCount(), 4);
  EXPECT_EQ(table()->columnDescription(1), QStringLiteral("Size"));
  EXPECT_EQ(table()->columnDescription(3), QStringLiteral("Uses"));
  bin.fixture.workspace->selectBinAsset(bin.fixture.id(2), SelectionLogic::Modifier::none);
  EXPECT_EQ(table()->selectedRows(), QList<int>{2});
  QAccessibleInterface* dusk = table()->cellAt(2, 0);
  ASSERT_NE(dusk, nullptr);
  EXPECT_EQ(dusk->text(QAccessible::Name), QStringLiteral("Dusk.png, 800 by 600"));
  EXPECT_TRUE(dusk->state().selected);
  QAccessibleInterface* date = table()->cellAt(2, 2);
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->text(QAccessible::Name), QStringLiteral("No date"));  // the third has none
  QAccessibleTableCellInterface* cell = table()->cellAt(1, 3)->tableCellInterface();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->rowIndex(), 1);
  EXPECT_EQ(cell->columnIndex(), 3);
  EXPECT_EQ(cell->table(), Bin::face(list));
  // Pressing any cell of a row selects its photo.
  table()->cellAt(0, 1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  qt_test::processPendingEvents();
  EXPECT_EQ(bin.fixture.workspace->editor().binSelection(), IDSet{bin.fixture.id(0)});
}

// A photo whose file is missing shows OFFLINE in the grid and the list, and its element says
// so.
TEST(BinAccessibility, AnOfflinePhotoSaysSo) {
  Bin bin;
  std::filesystem::remove(bin.fixture.workspace->project().assets[0].path);
  bin.fixture.workspace->refreshMissingAssets();
  qt_test::processPendingEvents();
  ASSERT_FALSE(bin.fixture.workspace->missingAssetIDs().empty());
  for (QWidget* view :
       std::initializer_list<QWidget*>{bin.panel.grid(), bin.panel.list()->view()}) {
    QAccessibleInterface* first = Bin::face(view)->child(0);
    EXPECT_TRUE(first->text(QAccessible::Description).startsWith(QStringLiteral("Offline. ")))
        << first->text(QAccessible::Description).toStdString();
  }
}

// Press selects the photo as a click does; the accessible focus is the bin's anchor while the
// view has the keyboard focus.
TEST(BinAccessibility, PressSelectsAndTheFocusFollowsTheAnchor) {
  Bin bin;
  BinGridView* grid = bin.panel.grid();
  QAccessibleInterface* dusk = Bin::face(grid)->child(2);
  QAccessibleActionInterface* actions = dusk->actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  actions->doAction(QAccessibleActionInterface::pressAction());
  qt_test::processPendingEvents();
  EXPECT_EQ(bin.fixture.workspace->editor().binSelection(), IDSet{bin.fixture.id(2)});
  EXPECT_TRUE(dusk->state().selected);

  grid->setFocus();
  qt_test::processPendingEvents();
  ASSERT_TRUE(grid->hasFocus());
  EXPECT_EQ(Bin::face(grid)->focusChild(), dusk);
  EXPECT_TRUE(dusk->state().focused);
  bin.fixture.workspace->selectBinAsset(bin.fixture.id(0), SelectionLogic::Modifier::none);
  EXPECT_EQ(Bin::face(grid)->focusChild(), Bin::face(grid)->child(0));
  EXPECT_FALSE(dusk->state().focused);
}

}  // namespace
}  // namespace quorvale::app
