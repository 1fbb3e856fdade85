// The panels of a real document window worked from the keyboard: Tab reaches every panel, the
// keys choose several photos and clips, the active panel is where the focus is, and the fields
// show what an undo left.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/keys/key_router.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/settings/preferences.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/document_window_keys_fixture.hpp"
#include "app/shell/document_window_root.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale::app {
namespace keyboard_panels_test {

namespace fs = std::filesystem;
using quorvale::testing_support::clipID;

class KeyboardPanels : public testing::DocumentWindowKeysTest {
 protected:
  KeyboardPanels() : DocumentWindowKeysTest(5) {}

  QString focusName() const {
    QWidget* f = focus();
    if (f == nullptr) return QStringLiteral("(nothing)");
    return f->objectName().isEmpty() ? f->accessibleName() : f->objectName();
  }
  void typeText(const QString& text) {
    QTest::keyClicks(focus(), text);
    QCoreApplication::processEvents();
  }
  // The places of the selected photos in the bin, or of the selected clips.
  std::vector<int> selectedPlaces(WorkspacePanel panel) const {
    std::vector<int> places;
    if (panel == WorkspacePanel::bin) {
      const auto shown = workspace->visibleBinAssets();
      for (std::size_t i = 0; i < shown.size(); ++i)
        if (workspace->editor().binSelection().contains(shown[i].id))
          places.push_back(static_cast<int>(i));
    } else {
      const auto ids = workspace->clipIDs();
      for (std::size_t i = 0; i < ids.size(); ++i)
        if (workspace->editor().selection().contains(ids[i])) places.push_back(static_cast<int>(i));
    }
    return places;
  }
};

// From the bin's search field Tab walks the window in reading order: the bin's photos, its
// thumbnail size, then on through the monitor and the inspector to the timeline. Each panel the
// focus enters becomes the active one.
TEST_F(KeyboardPanels, TabFromTheSearchFieldReachesTheGridAndTheTimeline) {
  ASSERT_NE(workspace, nullptr);
  auto* search = named<QLineEdit>(QStringLiteral("bin.search.field"));
  ASSERT_NE(search, nullptr);
  search->setFocus(Qt::TabFocusReason);
  QStringList reached;
  std::map<QString, WorkspacePanel> activeAt;
  for (int i = 0;
       i < 200 && focus() != nullptr && !reached.contains(QStringLiteral("bin.search.field"));
       ++i) {
    press(Qt::Key_Tab);
    reached << focusName();
    activeAt[focusName()] = workspace->editor().activePanel();
  }
  const QString all = reached.join(QLatin1String(", "));
  const auto place = [&](const QString& name) { return reached.indexOf(name); };
  for (const QString& stop : {QStringLiteral("bin.grid"), QStringLiteral("bin.thumbnailSize"),
                              QStringLiteral("TimelineCanvasView")})
    EXPECT_GE(place(stop), 0) << stop.toStdString() << " not in " << all.toStdString();
  EXPECT_LT(place(QStringLiteral("bin.grid")), place(QStringLiteral("bin.thumbnailSize")));
  // The panels in reading order, the timeline's title bar before its lanes.
  EXPECT_LT(place(QStringLiteral("bin.thumbnailSize")), place(QStringLiteral("inspector.tabs")));
  EXPECT_LT(place(QStringLiteral("inspector.tabs")), place(QStringLiteral("timeline.zoomToFit")));
  EXPECT_LT(place(QStringLiteral("timeline.zoomToFit")),
            place(QStringLiteral("TimelineCanvasView")))
      << all.toStdString();
  EXPECT_EQ(activeAt[QStringLiteral("bin.grid")], WorkspacePanel::bin);
  EXPECT_EQ(activeAt[QStringLiteral("TimelineCanvasView")], WorkspacePanel::timeline);

  // The thumbnail size takes the arrows from there.
  auto* size = named(QStringLiteral("bin.thumbnailSize"));
  ASSERT_NE(size, nullptr);
  size->setFocus(Qt::TabFocusReason);
  const double before = workspace->preferences().binThumbnailSize();
  press(before < Preferences::maxBinThumbnailSize ? Qt::Key_Right : Qt::Key_Left);
  EXPECT_NE(workspace->preferences().binThumbnailSize(), before);
}

// Shift+Ctrl+arrows extend the selection from its anchor and Ctrl+Space takes the item the keys
// are on out or back in, in the bin and on the timeline alike; each item the keys come to is
// scrolled into a view that shows three of the five.
TEST_F(KeyboardPanels, ExtendAndToggleSelectionKeepingTheItemInView) {
  ASSERT_NE(workspace, nullptr);
  workspace->preferences().setBinViewMode(BinViewMode::list);
  QCoreApplication::processEvents();
  auto* list = named<QAbstractItemView>(QStringLiteral("bin.list"));
  ASSERT_NE(list, nullptr);
  const int row = list->visualRect(list->model()->index(0, 0)).height();
  ASSERT_GT(row, 0);
  list->setFixedHeight(list->height() - list->viewport()->height() + 3 * row + row / 2);
  QCoreApplication::processEvents();

  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers shiftCtrl = Qt::ControlModifier | Qt::ShiftModifier;
  struct Step {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    std::vector<int> selected;
    int cursor;  // the item the keys are on
  };
  const std::vector<Step> steps{
      {ctrl, Qt::Key_Right, {0}, 0},
      {shiftCtrl, Qt::Key_Right, {0, 1}, 1},
      {shiftCtrl, Qt::Key_Right, {0, 1, 2}, 2},
      {shiftCtrl, Qt::Key_Right, {0, 1, 2, 3}, 3},
      {shiftCtrl, Qt::Key_Right, {0, 1, 2, 3, 4}, 4},
      {shiftCtrl, Qt::Key_Right, {0, 1, 2, 3, 4}, 4},  // at the end
      {ctrl, Qt::Key_Space, {0, 1, 2, 3}, 4},
      {ctrl, Qt::Key_Space, {0, 1, 2, 3, 4}, 4},
      {shiftCtrl, Qt::Key_Left, {3, 4}, 3},  // from the last toggled, the anchor now
      {ctrl, Qt::Key_Space, {4}, 3},
      {ctrl, Qt::Key_Left, {3}, 3},
  };
  for (const WorkspacePanel panel : {WorkspacePanel::bin, WorkspacePanel::timeline}) {
    SCOPED_TRACE(panel == WorkspacePanel::bin ? "bin" : "timeline");
    if (panel == WorkspacePanel::bin) {
      named(QStringLiteral("bin.list"))->setFocus(Qt::TabFocusReason);
      list->verticalScrollBar()->setValue(0);
    } else {
      named(QStringLiteral("TimelineCanvasView"))->setFocus(Qt::TabFocusReason);
      // Zoomed in so that three of the five clips show.
      const double width = workspace->editor().timelineViewportWidth();
      ASSERT_GT(width, 0);
      TimelineLayout layout = workspace->editor().layout();
      layout.pixelsPerFrame = width / (3.5 * 30);
      layout.scrollX = 0.0;
      workspace->editor().setLayout(workspace->clampedLayout(layout));
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(workspace->editor().activePanel(), panel);
    for (const Step& s : steps) {
      SCOPED_TRACE(QKeySequence(QKeyCombination(s.modifiers, s.key)).toString().toStdString());
      press(s.key, s.modifiers);
      EXPECT_EQ(selectedPlaces(panel), s.selected);
      EXPECT_EQ(workspace->project().clips.size(), 5u);
      if (panel == WorkspacePanel::bin) {
        const QRect item = list->visualRect(list->model()->index(s.cursor, 0));
        EXPECT_TRUE(list->viewport()->rect().contains(item))
            << item.top() << "…" << item.bottom() << " in " << list->viewport()->height();
      } else {
        const double x =
            workspace->editor().layout().xOfFrame(workspace->index().startFrame(s.cursor));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, workspace->editor().timelineViewportWidth());
      }
    }
  }
  // The clips keep their order: moving them is Alt's now.
  EXPECT_EQ(testing_support::order(workspace->project()), (std::vector<int>{0, 1, 2, 3, 4}));
  press(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(testing_support::order(workspace->project()), (std::vector<int>{0, 1, 2, 4, 3}));
}

// Return in the bin adds its photo and leaves the keys, and the active panel, in the bin; Return
// in its search field hands the keys to what was found; Escape there clears the search.
TEST_F(KeyboardPanels, TheKeysAndTheActivePanelStayInTheBin) {
  ASSERT_NE(workspace, nullptr);
  auto* grid = named(QStringLiteral("bin.grid"));
  ASSERT_NE(grid, nullptr);
  grid->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(workspace->editor().activePanel(), WorkspacePanel::bin);
  press(Qt::Key_Right, Qt::ControlModifier);
  press(Qt::Key_Return);
  EXPECT_EQ(workspace->project().clips.size(), 6u);
  EXPECT_EQ(focus(), grid);
  EXPECT_EQ(workspace->editor().activePanel(), WorkspacePanel::bin);
  press(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(selectedPlaces(WorkspacePanel::bin), std::vector<int>{1});

  auto* search = named<QLineEdit>(QStringLiteral("bin.search.field"));
  ASSERT_NE(search, nullptr);
  search->setFocus(Qt::TabFocusReason);
  typeText(QStringLiteral("photo"));
  press(Qt::Key_Return);
  EXPECT_EQ(focus(), grid) << focusName().toStdString();
  EXPECT_EQ(workspace->editor().binSearch(), "photo");
  EXPECT_EQ(workspace->editor().activePanel(), WorkspacePanel::bin);

  search->setFocus(Qt::TabFocusReason);
  press(Qt::Key_Escape);
  EXPECT_EQ(workspace->editor().binSearch(), "");
  EXPECT_EQ(search->text(), QString());
  EXPECT_EQ(focus(), search);
}

// Undo takes a typed caption away from the field that has the focus, too.
TEST_F(KeyboardPanels, UndoOfACaptionClearsTheField) {
  ASSERT_NE(workspace, nullptr);
  workspace->selectClips({clipID(0)});
  workspace->showInspectorTab(InspectorTab::clip);
  QCoreApplication::processEvents();
  auto* field = named<QPlainTextEdit>(QStringLiteral("inspector.field.Caption text"));
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->isVisible(); }));
  field->setFocus(Qt::TabFocusReason);
  typeText(QStringLiteral("Hi"));
  ASSERT_EQ(workspace->project().clips[0].caption.value_or(Caption{}).text, "Hi");
  QAction* undo = nullptr;
  for (QAction* menu : window->menuBar()->actions())
    if (menu->menu() != nullptr && withoutMnemonic(menu->text()) == QStringLiteral("Edit"))
      for (QAction* item : menu->menu()->actions())
        if (shownTitle(*item).startsWith(QStringLiteral("Undo"))) undo = item;
  ASSERT_NE(undo, nullptr);
  undo->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(workspace->project().clips[0].caption.value_or(Caption{}).text, "");
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(field->toPlainText(), QString());
}

// Ctrl+3 makes the inspector the active panel and hands it the keys, its tab bar ringed.
TEST_F(KeyboardPanels, AnInspectorsKeyShowsWhereTheKeysWent) {
  ASSERT_NE(workspace, nullptr);
  named(QStringLiteral("TimelineCanvasView"))->setFocus(Qt::TabFocusReason);
  press(Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(workspace->editor().inspectorTabs().tab(), InspectorTab::audio);
  EXPECT_EQ(workspace->editor().activePanel(), WorkspacePanel::inspector);
  ASSERT_NE(focus(), nullptr);
  EXPECT_EQ(focus()->objectName(), QStringLiteral("inspector.tabs"));
  EXPECT_TRUE(showsFocusRing(focus()));
}

}  // namespace keyboard_panels_test
}  // namespace quorvale::app
