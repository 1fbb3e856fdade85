// Clicks, drags and double clicks on the grid and the list, as synthesized mouse events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>

#include "app/bin/bin_grid.hpp"
#include "app/bin/bin_list.hpp"
#include "app/bin/bin_test_support.hpp"
#include "app/workspace/asset_drag_payload.hpp"

namespace quorvale::app {
namespace {

using testing::BinFixture;
using testing::numberedPhotos;

// Delivers the event synchronously, so a test can check its effects as soon as this returns.
// `button` is the one that caused the event and `buttons` the set held afterwards; a move has no
// causing button, so callers pass Qt::NoButton for it.
void send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons,
                    modifiers);
  QApplication::sendEvent(widget, &event);
}

// The release reports no buttons held, because Qt's button state describes the moment after the
// event. Events go to the viewport, which is the widget that receives the mouse in an item view.
void click(QWidget* viewport, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  send(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
  send(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
}

// Both layouts behave alike; each test runs over both.
class BinItemViewTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the layout: true is the grid, false the list. The grid is its own host,
  // while the list's view sits inside a BinList under the header, so `host` is what gets sized and
  // shown and `view` is what the tests drive. The timeline starts as the active panel so that a
  // test can tell whether a gesture moved activity to the bin.
  explicit BinItemViewTest(std::vector<testing::BinPhoto> photos = numberedPhotos(8))
      : fixture(photos), model(*fixture.workspace) {
    if (GetParam()) {
      auto* grid = new BinGridView(model, {});
      host.reset(grid);
      view = grid;
    } else {
      auto* list = new BinList(model, {});
      host.reset(list);
      view = list->view();
    }
    host->resize(420, 400);
    host->show();
    fixture.workspace->editor().setActivePanel(WorkspacePanel::timeline);
  }

  // Takes a row, not a photo number. The two coincide in the starting order, so centre(2) hits
  // photo 2; after a change of order or search, go through model.rowOf().
  QPoint centre(int row) const { return view->visualRect(model.index(row)).center(); }
  IDSet ids(std::initializer_list<int> numbers) const {
    IDSet set;
    for (int n : numbers) set.insert(fixture.id(n));
    return set;
  }
  const IDSet& selection() const { return fixture.workspace->editor().binSelection(); }

  // Declaration order matters: members are destroyed in reverse, so the host and its view go
  // before the model they refer to, and the model before the workspace.
  BinFixture fixture;
  BinItemModel model;
  std::unique_ptr<QWidget> host;
  // Not owned; it is the host itself or a child of it.
  BinItemView* view = nullptr;
};

// Each click builds on the selection left by the one before, so the steps can't be reordered.
TEST_P(BinItemViewTest, ClicksSelectWithControlTogglingAndShiftExtending) {
  QWidget* viewport = view->viewport();
  click(viewport, centre(2));
  EXPECT_EQ(selection(), ids({2}));
  EXPECT_EQ(fixture.workspace->editor().activePanel(), WorkspacePanel::bin);
  // Extends from the last plain click: 2 to 5 takes in 3 and 4 as well.
  click(viewport, centre(5), Qt::ShiftModifier);
  EXPECT_EQ(selection(), ids({2, 3, 4, 5}));
  click(viewport, centre(3), Qt::ControlModifier);
  EXPECT_EQ(selection(), ids({2, 4, 5}));
  // Ctrl wins over Shift.
  click(viewport, centre(7), Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(selection(), ids({2, 4, 5, 7}));
  click(viewport, centre(1));
  EXPECT_EQ(selection(), ids({1}));
  // Empty space: with a modifier the selection stays, without it clears.
  const QPoint empty(view->viewport()->width() - 30, view->viewport()->height() - 5);
  // Guards the premise that eight photos leave the bottom right corner vacant in both layouts;
  // otherwise the next clicks would hit an item.
  ASSERT_FALSE(view->indexAt(empty).isValid());
  click(viewport, empty, Qt::ShiftModifier);
  EXPECT_EQ(selection(), ids({1}));
  click(viewport, empty);
  EXPECT_TRUE(selection().empty());
  // Selecting is no edit, so none of the clicks above may leave an undo step.
  EXPECT_TRUE(fixture.undo.count() == 0);
}

TEST_P(BinItemViewTest, DragsCarryTheItemOrTheVisibleSelectionAndChangeNothing) {
  std::vector<Uuid> carried;
  int drags = 0;
  // Stands in for QDrag, which would run its own event loop. The launcher receives ownership of
  // the mime data, hence the delete.
  view->dragLauncher = [&](QMimeData* mime) {
    ++drags;
    EXPECT_EQ(mime->formats(), QStringList{QString::fromLatin1(assetIDsMimeType)});
    carried = draggedAssetIDs(*mime);
    delete mime;
  };
  // Presses, moves one pixel, then moves past the platform's drag distance, so the threshold is
  // tested from both sides in one gesture.
  auto drag = [&](int row) {
    QWidget* viewport = view->viewport();
    const QPoint from = centre(row);
    const QPoint to = from + QPoint(QApplication::startDragDistance() + 4, 0);
    const int before = drags;
    send(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::NoModifier);
    send(viewport, QEvent::MouseMove, from + QPoint(1, 0), Qt::LeftButton, Qt::NoModifier,
         Qt::NoButton);
    EXPECT_EQ(drags, before) << "a move within the drag distance is no drag";
    send(viewport, QEvent::MouseMove, to, Qt::LeftButton, Qt::NoModifier, Qt::NoButton);
    send(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::NoModifier);
  };
  EditorState& editor = fixture.workspace->editor();
  // Set directly rather than by clicks, so that the timeline stays the active panel and the later
  // checks on it mean something.
  editor.setBinSelection(ids({6, 1, 4}));
  // Row 3 is outside the selection, so it travels alone and the selection survives the drag.
  drag(3);
  EXPECT_EQ(carried, std::vector<Uuid>{fixture.id(3)});
  EXPECT_EQ(selection(), ids({6, 1, 4}));
  EXPECT_EQ(editor.activePanel(), WorkspacePanel::timeline);
  fixture.preferences.setBinAscending(false);
  // Descending order moves photo 6 to another row, so its row is looked up. The payload follows
  // the visible order, 6, 4, 1, not the order in which the set was written.
  drag(model.rowOf(fixture.id(6)));
  EXPECT_EQ(carried, (std::vector<Uuid>{fixture.id(6), fixture.id(4), fixture.id(1)}));
  editor.setBinSearch("photo 1");
  // Search "photo 1" leaves photo 1 alone visible of the three selected.
  ASSERT_EQ(model.rowCount(), 1);
  drag(0);
  EXPECT_EQ(carried, std::vector<Uuid>{fixture.id(1)});
  EXPECT_EQ(drags, 3);
  // The search hides photos 4 and 6 from the drag but doesn't drop them from the selection.
  EXPECT_EQ(selection(), ids({6, 1, 4}));
  EXPECT_EQ(editor.activePanel(), WorkspacePanel::timeline);
}

// Sends the sequence Qt delivers for a real double click, in which the second press arrives as
// MouseButtonDblClick. The first click only selects, so one step is expected in all.
TEST_P(BinItemViewTest, DoubleClickAddsOneClipAsOneStep) {
  QWidget* viewport = view->viewport();
  const QPoint at = centre(4);
  send(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
  send(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier);
  send(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::NoModifier);
  send(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier);
  EXPECT_EQ(fixture.steps(), std::vector<std::string>{"Add Clip"});
  const Project& project = fixture.workspace->project();
  ASSERT_EQ(project.clips.size(), 1u);
  EXPECT_EQ(project.clips[0].assetID, fixture.id(4));
  // A double click on empty space adds nothing.
  const QPoint empty(viewport->width() - 30, viewport->height() - 5);
  send(viewport, QEvent::MouseButtonDblClick, empty, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(fixture.undo.count(), 1);
}

TEST_P(BinItemViewTest, LeavesKeysToTheKeyRouterAndTakesFocusOnClick) {
  EXPECT_EQ(view->focusPolicy(), Qt::StrongFocus);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(view, &key);
  // A QKeyEvent starts out accepted, so false here means that the view declined it and it can
  // travel on.
  EXPECT_FALSE(key.isAccepted());
  EXPECT_TRUE(selection().empty());
}

TEST_P(BinItemViewTest, SelectionChangesRepaintOnlyTheRowsTheyTouch) {
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  fixture.workspace->editor().setBinSelection(ids({1, 3}));
  // One signal for each touched row, not one range from 1 to 3 that would repaint row 2 too.
  ASSERT_EQ(changed.count(), 2);
  std::set<int> rows;
  for (const auto& args : changed) rows.insert(args[0].toModelIndex().row());
  EXPECT_EQ(rows, (std::set<int>{1, 3}));
  changed.clear();
  fixture.workspace->editor().setBinSelection(ids({3}));
  // Going from {1, 3} to {3} changes row 1 only; row 3 stays selected and must not be announced.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
  // The list is computed again only for what orders or filters it.
  const std::int64_t computed = model.recomputeCount();
  fixture.workspace->editor().setBinSelection({});
  fixture.preferences.setBinThumbnailSize(150);
  EXPECT_EQ(model.recomputeCount(), computed);
  fixture.preferences.setBinAscending(false);
  EXPECT_EQ(model.recomputeCount(), computed + 1);
}

// The generator turns the bool into a readable suffix, so a failure names the layout.
INSTANTIATE_TEST_SUITE_P(Layouts, BinItemViewTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "grid" : "list";
                         });

}  // namespace
}  // namespace quorvale::app
