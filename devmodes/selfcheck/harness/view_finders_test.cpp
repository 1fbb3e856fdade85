/*
 * Checks the view and menu finders on small widget trees, and the one-line window descriptions
 * from window_lines.hpp. Each test first obtains the shared application object, because Qt widgets
 * cannot be created without one. Expected lists mostly hold the very pointers created in the test,
 * so order and identity are checked together. The classes declared here use Q_OBJECT in a source
 * file, which is why the generated moc file is included at the end.
 */
#include "devmodes/selfcheck/harness/view_finders.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "devmodes/selfcheck/harness/test_support.hpp"
#include "devmodes/selfcheck/harness/window_lines.hpp"

namespace quorvale::selfcheck {
namespace {

// Stand-ins for the panels' view classes: a canvas and a subclass of it.
class StandInCanvas : public QWidget {
  Q_OBJECT
};
// Q_OBJECT gives the subclass a meta-object of its own, so `qobject_cast` can tell it from its
// base when only the subclass is searched for.
class StandInSpecialCanvas : public StandInCanvas {
  Q_OBJECT
};

TEST(ViewFinders, WalkTheTreeRootFirstInPreOrderAcceptingSubclasses) {
  testing::application();
  StandInCanvas root;
  root.setObjectName(QStringLiteral("root"));
  // A plain widget between two canvases shows that the walk goes on through objects that do not
  // match.
  auto* panel = new QWidget(&root);
  auto* inner = new StandInSpecialCanvas;
  inner->setObjectName(QStringLiteral("inner"));
  inner->setParent(panel);
  auto* label = new QLabel(inner);
  (void)label;
  auto* later = new StandInCanvas;
  later->setObjectName(QStringLiteral("later"));
  later->setParent(&root);

  QStringList names;
  for (StandInCanvas* canvas : viewsOf<StandInCanvas>(&root)) names << canvas->objectName();
  // "inner" lies one level deeper than "later" yet comes first, because the panel's subtree is
  // finished before the next child; a breadth-first walk would swap them.
  EXPECT_EQ(names, (QStringList{"root", "inner", "later"}));
  EXPECT_EQ(viewsOf<StandInSpecialCanvas>(&root), (QList<StandInSpecialCanvas*>{inner}));
  EXPECT_TRUE(viewsOf<StandInCanvas>(nullptr).isEmpty());
  EXPECT_TRUE(viewsOf<QScrollArea>(&root).isEmpty());
}

TEST(ViewFinders, TheFirstEditableFieldIsFoundAlsoInsideASpinBox) {
  testing::application();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* readOnly = new QLineEdit;
  readOnly->setReadOnly(true);
  auto* spin = new QSpinBox;
  auto* search = new QLineEdit;
  auto* scroll = new QScrollArea;
  // Adding to the layout makes each widget a child of the window, so the order of these calls is
  // the order in which the fields are found.
  layout->addWidget(readOnly);
  layout->addWidget(spin);
  layout->addWidget(search);
  layout->addWidget(scroll);

  const QList<QLineEdit*> fields = lineEdits(&window);
  // Three fields are expected from two explicit line edits, the third being the one the spin box
  // creates. The assertion stops the test here on another count, as the indexing below relies on
  // it.
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0], readOnly);
  EXPECT_EQ(fields[2], search);
  EXPECT_EQ(editableTextView(fields), fields[1]);  // the spin box's own line edit
  EXPECT_EQ(editableTextView({readOnly}), nullptr);
  EXPECT_EQ(editableTextView({}), nullptr);
  EXPECT_EQ(scrollAreas(&window), (QList<QAbstractScrollArea*>{scroll}));
}

TEST(ViewFinders, MenuItemsListEachActionFollowedByItsMenu) {
  testing::application();
  QMenuBar bar;
  QMenu* file = bar.addMenu(QStringLiteral("File"));
  QAction* open = file->addAction(QStringLiteral("Open…"));
  QMenu* recent = file->addMenu(QStringLiteral("Open Recent"));
  QAction* one = recent->addAction(QStringLiteral("a.quorvale"));
  QAction* quit = file->addAction(QStringLiteral("Quit"));
  QMenu* view = bar.addMenu(QStringLiteral("View"));
  QAction* zoom = view->addAction(QStringLiteral("Zoom In"));

  const QList<QAction*> expected = {file->menuAction(), open, recent->menuAction(), one, quit,
                                    view->menuAction(), zoom};
  EXPECT_EQ(menuItems(&bar), expected);
  // Starting from a menu lists its contents without the menu's own action, unlike the bar's
  // listing, where "Open Recent" precedes its entry.
  EXPECT_EQ(menuItems(recent), (QList<QAction*>{one}));
  // The cast selects an overload; a bare `nullptr` would fit both the menu bar and the menu.
  EXPECT_TRUE(menuItems(static_cast<QMenuBar*>(nullptr)).isEmpty());
}

// Titles of a flattened list, to compare with a table.
QStringList titlesOf(const QList<QAction*>& actions) {
  QStringList titles;
  for (const QAction* action : actions) titles.append(action->text());
  return titles;
}

TEST(ViewFinders, FlatteningPutsEachItemBeforeItsWholeSubmenu) {
  testing::application();
  QMenu a(QStringLiteral("A"));
  QMenu* b = a.addMenu(QStringLiteral("B"));
  b->addAction(QStringLiteral("B1"));
  b->addAction(QStringLiteral("B2"));
  a.addAction(QStringLiteral("C"));
  QMenu emptyMenu(QStringLiteral("Empty"));
  QMenu twice(QStringLiteral("Twice"));
  // Two actions share a title so that dropping duplicates by text would show up as a missing
  // entry.
  QAction* first = twice.addAction(QStringLiteral("Same"));
  QAction* separator = twice.addSeparator();
  QAction* hidden = twice.addAction(QStringLiteral("Hidden"));
  hidden->setVisible(false);
  QAction* second = twice.addAction(QStringLiteral("Same"));

  struct Case {
    const char* name;
    QList<QAction*> input;
    QStringList titles;
  };
  const std::vector<Case> cases{
      {"nothing", {}, {}},
      {"nested", {a.menuAction()}, {"A", "B", "B1", "B2", "C"}},
      {"an empty submenu", {emptyMenu.menuAction()}, {"Empty"}},
      {"equal titles, a separator and a hidden item",
       {twice.menuAction()},
       {"Twice", "Same", "", "Hidden", "Same"}},
  };
  // Titles alone cannot tell the two "Same" actions apart, so the pointer comparison after this
  // loop settles which comes first.
  for (const Case& c : cases) EXPECT_EQ(titlesOf(flattenMenuItems(c.input)), c.titles) << c.name;
  EXPECT_EQ(flattenMenuItems({twice.menuAction()}),
            (QList<QAction*>{twice.menuAction(), first, separator, hidden, second}));
}

TEST(WindowLines, NameTheClassWithoutNamespaceTheTitleAndTheState) {
  testing::application();
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Untitled — Quorvale"));
  // The same window is described before and after `show()`, so the state must be read at the time
  // of the call.
  EXPECT_EQ(windowVisibilityLine(window), "QMainWindow “Untitled — Quorvale” visible=false");
  window.show();
  EXPECT_EQ(windowVisibilityLine(window), "QMainWindow “Untitled — Quorvale” visible=true");
  EXPECT_EQ(windowSheetLine(window, nullptr), "QMainWindow “Untitled — Quorvale” sheet=none");
  // The sheet is neither shown nor titled; its class name alone appears in the line, without the
  // enclosing namespaces.
  StandInCanvas sheet;
  EXPECT_EQ(windowSheetLine(window, &sheet),
            "QMainWindow “Untitled — Quorvale” sheet=StandInCanvas");
  EXPECT_EQ(shortClassName(sheet), "StandInCanvas");
  EXPECT_EQ(modalWindowText(nullptr), "nil");
  // Just the beginning is compared, which leaves the rest of the window's description open.
  EXPECT_TRUE(modalWindowText(&window).starts_with("Optional(QMainWindow("));
}

}  // namespace
}  // namespace quorvale::selfcheck

#include "view_finders_test.moc"
