/*
 * Drives a real WorkspaceView over four empty widgets and checks how it answers the editor's
 * state. ViewFixture builds the workspace, host, view and window, and each test then sets a flag,
 * a pending removal or a tour step, or calls a divider's callbacks. The results are read back from
 * the sheet host, the alert, the overlay, the preferences or the project. Checks that follow
 * processPendingEvents() allow for reactions that arrive through the event loop.
 */
#include "app/shell/workspace_view.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMainWindow>
#include <QTest>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/split_handle.hpp"
#include "app/shell/panels_layout.hpp"
#include "app/shell/shortcut_sheet.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace workspace_view_test {

using quorvale::testing_support::assetID;
using quorvale::testing_support::timeline;
using testing::WorkspaceFixture;

// A window holding a workspace view over stand-in panels.
struct ViewFixture {
  explicit ViewFixture(Project project = {}) : workspace(std::move(project)) {
    testing::installTheme();
    host = new SheetHost(&window);
    view = new WorkspaceView(*workspace.workspace, *host, new QWidget, new QWidget, new QWidget,
                             new QWidget);
    window.setCentralWidget(view);
    window.resize(1100, 800);
    window.show();
  }
  // takeCentralWidget() hands ownership to the caller, so the view is deleted here, while the host
  // and the workspace it was given still exist.
  ~ViewFixture() { delete window.takeCentralWidget(); }

  // Declared before the window so that it is destroyed after it.
  WorkspaceFixture workspace;
  QMainWindow window;
  SheetHost* host = nullptr;
  WorkspaceView* view = nullptr;
};

// One image is "this image" without a figure, three are counted; the message changes verb and
// pronoun with the number, "uses it" against "use them".
TEST(WorkspaceView, RemovalTexts) {
  EXPECT_EQ(WorkspaceView::removalTitle(1), QStringLiteral("Remove this image from the project?"));
  EXPECT_EQ(WorkspaceView::removalTitle(3), QStringLiteral("Remove 3 images from the project?"));
  EXPECT_TRUE(WorkspaceView::removalMessage(1).startsWith(
      QStringLiteral("1 clip uses it on the timeline;")));
  EXPECT_EQ(WorkspaceView::removalMessage(2),
            QStringLiteral("2 clips use them on the timeline; they will be removed too. The files "
                           "stay on disk. You can undo this."));
}

TEST(WorkspaceView, FlagsOpenTheirSheetAndClosingClearsThem) {
  ViewFixture f;
  EditorState& editor = f.workspace.workspace->editor();
  editor.setShortcutsPresented(true);
  ASSERT_TRUE(f.host->hasSheet());
  EXPECT_NE(qobject_cast<ShortcutSheet*>(f.host->current()), nullptr);
  // Escape goes to the sheet itself, and the flag must follow, or the editor would still call the
  // sheet presented.
  QTest::keyClick(f.host->current(), Qt::Key_Escape);
  EXPECT_FALSE(editor.isShortcutsPresented());
  EXPECT_FALSE(f.host->hasSheet());

  // A flag cleared by code closes its sheet.
  editor.setShortcutsPresented(true);
  ASSERT_TRUE(f.host->hasSheet());
  editor.setShortcutsPresented(false);
  testing::processPendingEvents();
  EXPECT_FALSE(f.host->hasSheet());
}

TEST(WorkspaceView, TheRemovalAlertRemovesOrCancels) {
  // Each outcome gets a fresh fixture, since confirming changes the project.
  for (const bool confirm : {false, true}) {
    ViewFixture f(timeline(3));
    Workspace& w = *f.workspace.workspace;
    w.editor().setPendingAssetRemoval(IDSet{assetID(0), assetID(1)});
    QMessageBox* alert = f.view->removalAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Remove 2 images from the project?"));
    EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("2 clips use them")));
    if (confirm) {
      // The button is found by its visible label; if that label changes, nothing is clicked and
      // the pending removal below stays set.
      for (QAbstractButton* button : alert->buttons())
        if (button->text() == QStringLiteral("Remove")) button->click();
    } else {
      QTest::keyClick(alert, Qt::Key_Escape);
    }
    testing::processPendingEvents();
    EXPECT_FALSE(w.editor().pendingAssetRemoval().has_value());
    // Removing two of the images takes their two clips along, 3 - 2 = 1; cancelling keeps all
    // three.
    EXPECT_EQ(w.project().clips.size(), confirm ? 1u : 3u);
  }
}

TEST(WorkspaceView, DividerDragsStoreUnscaledSizes) {
  // Pinned to 1.0 so that stored and dragged sizes compare one to one, and declared first so that
  // it covers the fixture's whole life.
  const testing::ScopedTextScale scale(1.0);
  ViewFixture f;
  PanelsLayout* panels = f.view->panels();
  Preferences& preferences = f.workspace.workspace->preferences();
  EXPECT_DOUBLE_EQ(panels->geometry().binWidth, 300);
  panels->binHandle()->onDrag(50);
  EXPECT_DOUBLE_EQ(preferences.binWidth(), 350);
  // 300 + 60 = 360; counting from the stored 350 would give 410.
  panels->binHandle()->onDrag(60);  // the same drag: from its origin, not from the new size
  EXPECT_DOUBLE_EQ(preferences.binWidth(), 360);
  // Ends the drag, so its origin does not carry over into a later one.
  panels->binHandle()->onEnd();
  panels->timelineHandle()->onDrag(-100);
  EXPECT_DOUBLE_EQ(preferences.timelineHeight(), 370);
  panels->timelineHandle()->onEnd();
}

TEST(WorkspaceView, TheTourSpotlightsEachPanelOfTheWindow) {
  ViewFixture f;
  auto* overlay = f.view->findChild<TourOverlay*>();
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->isVisible());
  f.workspace.workspace->editor().setTour(TourStep::media);
  testing::processPendingEvents();
  EXPECT_TRUE(overlay->isVisible());
  // A strip 10 high along the top of the bin, in the view's coordinates, which the spotlight must
  // touch. With no bin width the rectangle is empty, intersects nothing and fails the check.
  const QRect bin = f.view->panels()->geometry().binWidth > 0
                        ? QRect(f.view->panels()->mapTo(f.view, QPoint(4, 4)),
                                QSize(static_cast<int>(f.view->panels()->geometry().binWidth), 10))
                        : QRect();
  EXPECT_TRUE(overlay->spotlight().intersects(QRectF(bin)));
  f.workspace.workspace->editor().setTour(std::nullopt);
  testing::processPendingEvents();
  EXPECT_FALSE(overlay->isVisible());
}

}  // namespace workspace_view_test
}  // namespace quorvale::app
