/*
 * Builds real menu bars from flat lists of commands and checks what the finder reports for each.
 * The cases start from one complete bar and alter a copy of it, so each shows the effect of a
 * single difference, such as an extra modifier key or a removed menu. The remaining tests cover a
 * missing bar and the order of the reported titles. Qt widgets need an application object, so the
 * tests that make bars ask for one first.
 */
#include "devmodes/selfcheck/exporting/menu_expectations.hpp"

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QMenu>
#include <functional>
#include <map>

#include "devmodes/selfcheck/harness/test_support.hpp"

namespace quorvale::devmodes::menus {
namespace {

// One command of a fixture bar: the menu it sits in ("Sequence/Frame Rate" for a submenu),
// its title and its shortcut.
struct Item {
  QString menu;
  QString title;
  QKeySequence keys;
};

// Holds each expected command once. The entry under "Sequence/Frame Rate" has to come after one in
// "Sequence", because the builder looks its parent menu up and doesn't create it.
std::vector<Item> completeBar() {
  return {
      {"File", "Export\u2026", QKeySequence(Qt::CTRL | Qt::Key_E)},
      {"File", "Relink Offline Media\u2026", {}},
      {"View", "Clip Inspector", QKeySequence(Qt::CTRL | Qt::Key_1)},
      {"View", "Sequence Inspector", QKeySequence(Qt::CTRL | Qt::Key_2)},
      {"View", "Audio Inspector", QKeySequence(Qt::CTRL | Qt::Key_3)},
      {"View", "Overlays Inspector", QKeySequence(Qt::CTRL | Qt::Key_4)},
      {"Clip", "Rotate 90\u00B0 Left", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketLeft)},
      {"Clip", "Rotate 90\u00B0 Right", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketRight)},
      {"Clip", "Alternate Motion on All Clips", {}},
      {"Clip", "Randomise Motion on All Clips", {}},
      {"Clip", "Reset Clip Settings", {}},
      {"Clip", "Flip Horizontal", {}},
      {"Clip", "Burn-in", {}},
      {"Clip", "Watermark", {}},
      {"Sequence", "Sequence Settings", {}},
      {"Sequence", "Fit to Duration\u2026", {}},
      {"Sequence", "Apply Default Duration to All Clips", {}},
      {"Sequence", "Fit Clips to Audio", {}},
      {"Sequence", "Match First Image", {}},
      {"Sequence", "Swap Width and Height", {}},
      {"Sequence/Frame Rate", "Keep Frame Counts", {}},
  };
}

// Makes each menu the first time an item names it and reuses it afterwards, so the bar's menus
// appear in the order of the list.
void build(QMenuBar& bar, const std::vector<Item>& items) {
  std::map<QString, QMenu*> menus;
  const auto menuFor = [&](const QString& path) {
    // A reference into the map, so assigning to it below also stores the new menu. A std::map
    // never moves its entries, which keeps the reference valid.
    QMenu*& menu = menus[path];
    if (menu != nullptr) return menu;
    // Splits at the last slash: "Sequence/Frame Rate" becomes the parent "Sequence" and the
    // submenu title "Frame Rate". A path with no slash gives -1 and is a top-level menu.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
      menu = bar.addMenu(path);
    } else {
      // Throws when the parent hasn't been made yet, so a badly ordered fixture fails loudly.
      QMenu* parent = menus.at(path.left(slash));
      menu = parent->addMenu(path.mid(slash + 1));
    }
    return menu;
  };
  for (const Item& item : items) {
    QAction* action = menuFor(item.menu)->addAction(item.title);
    action->setShortcut(item.keys);
    // Separators are actions too, without a title, so the finder is also shown to cope with
    // entries that are no commands.
    menuFor(item.menu)->addSeparator();
  }
}

// Matches by the start of the path, so removing "Sequence" takes "Sequence/Frame Rate" with it.
// That is why "Keep Frame Counts" is among the missing titles in that case.
std::vector<Item> without(std::vector<Item> items, const QString& menu) {
  std::erase_if(items, [&](const Item& item) { return item.menu.startsWith(menu); });
  return items;
}

// Works on its own copy of the list. A title that no item has changes nothing.
std::vector<Item> changed(std::vector<Item> items, const QString& title,
                          const std::function<void(Item&)>& change) {
  for (Item& item : items)
    if (item.title == title) change(item);
  return items;
}

TEST(MenuExpectations, FixtureBarsFindWhatTheyLack) {
  selfcheck::testing::application();
  const QString exportTitle = "Export\u2026";
  // The first Export item loses its shortcut and a second one, in another menu, carries it. One
  // match among items of the same title must be enough, wherever it sits.
  std::vector<Item> twoExports =
      changed(completeBar(), exportTitle, [](Item& item) { item.keys = {}; });
  twoExports.push_back({"Edit", exportTitle, QKeySequence(Qt::CTRL | Qt::Key_E)});
  std::vector<Item> twoBurnIns =
      changed(completeBar(), "Burn-in", [](Item& item) { item.menu = "View"; });
  twoBurnIns.push_back({"Clip", "Burn-in", {}});

  struct Case {
    const char* name;
    std::vector<Item> items;
    MenuFindings expected;
  };
  const std::vector<Case> cases{
      {"complete", completeBar(), {{}, {}, true}},
      {"shift added to the export shortcut",
       changed(completeBar(), exportTitle,
               [](Item& item) { item.keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E); }),
       {{exportTitle}, {}, true}},
      {"the shortcut on another title",
       changed(completeBar(), exportTitle, [](Item& item) { item.title = "Export"; }),
       {{exportTitle}, {}, true}},
      {"three full stops",
       changed(completeBar(), "Fit to Duration\u2026",
               [](Item& item) { item.title = "Fit to Duration..."; }),
       {{}, {"Fit to Duration\u2026"}, true}},
      {"the title in two menus, the shortcut on one of them", twoExports, {{}, {}, true}},
      {"the same title in two menus", twoBurnIns, {{}, {}, true}},
      {"no Sequence menu",
       without(completeBar(), "Sequence"),
       {{},
        {"Sequence Settings", "Fit to Duration\u2026", "Apply Default Duration to All Clips",
         "Fit Clips to Audio", "Match First Image", "Swap Width and Height", "Keep Frame Counts"},
        false}},
  };
  for (const Case& c : cases) {
    // A new bar for each case, so no menus are left over from the one before.
    QMenuBar bar;
    build(bar, c.items);
    EXPECT_EQ(findMenuCommands(&bar), c.expected) << c.name;
  }
}

// Compares with the complete lists, order included, so a command added to them later is covered
// here without a change.
TEST(MenuExpectations, NoBarLacksEverything) {
  const MenuFindings found = findMenuCommands(nullptr);
  EXPECT_EQ(found.missingShortcuts, shortcutTitles(expectedCommandShortcuts()));
  EXPECT_EQ(found.missingTitles, expectedCommandTitles());
  EXPECT_FALSE(found.hasSequenceMenu);
}

// Covers both ends, nothing expected and nothing found, and then a partial match. B comes before A
// on purpose: a sorted result would fail.
TEST(MenuExpectations, MissingTitlesKeepTheExpectedOrder) {
  EXPECT_TRUE(missingTitles({}, {"A"}).empty());
  EXPECT_EQ(missingTitles({"B", "A", "C"}, {}), (std::vector<QString>{"B", "A", "C"}));
  EXPECT_EQ(missingTitles({"B", "A", "C"}, {"A"}), (std::vector<QString>{"B", "C"}));
}

}  // namespace
}  // namespace quorvale::devmodes::menus
