// The document window worked from the keyboard alone: keys sent to the focused widgets of a
// real window, as a person without a mouse would press them.

// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
#include "app/workspace/photo_timeline_test_support.hpp"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include "app/inspector/inspector_tab_bar.hpp"
#include "app/keys/focus_keys.hpp"
#include "app/keys/key_router.hpp"
#include "app/kit/accessibility_event_recorder.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/settings/preferences.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/document_window_keys_fixture.hpp"
#include "app/shell/document_window_root.hpp"
#include "app/shell/main_window.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale::app {
namespace keyboard_reach_test {

namespace fs = std::filesystem;
using quorvale::testing_support::clipID;
using quorvale::testing_support::order;

class KeyboardReach : public testing::DocumentWindowKeysTest {
 protected:
  KeyboardReach() : DocumentWindowKeysTest(3) {}

  // A key as the window system delivers it: to the window holding the keyboard, shortcuts
  // first, then on to its open menu or its focused widget.
  void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* popup = QApplication::activePopupWidget();
    // A desktop gives the window the keyboard back when its menu closes; the offscreen window
    // system leaves it with the closed menu.
    if (popup == nullptr && QApplication::activeWindow() != window)
      QApplication::setActiveWindow(window);
    QTest::keyClick((popup != nullptr ? popup : window)->windowHandle(), key, modifiers);
    QCoreApplication::processEvents();
  }
  // Return held down on the window: pressed, then `repeats` presses marked as repeats.
  void holdReturn(int repeats) {
    QWindow* to = window->windowHandle();
    for (int i = 0; i <= repeats; ++i) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                      i > 0);
      QCoreApplication::sendEvent(to, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(to, &release);
    QCoreApplication::processEvents();
  }
  QMenu* menuTitled(const QString& title) const {
    for (QAction* a : window->menuBar()->actions())
      if (withoutMnemonic(a->text()) == title) return a->menu();
    return nullptr;
  }
  // Opens a menu of the bar with Alt and its letter, then chooses an item with the item's.
  void chooseFromMenu(const QString& menuTitle, const QString& itemTitle) {
    QAction* title = nullptr;
    for (QAction* a : window->menuBar()->actions())
      if (withoutMnemonic(a->text()) == menuTitle) title = a;
    ASSERT_NE(title, nullptr) << menuTitle.toStdString();
    const QKeyCombination open = QKeySequence::mnemonic(title->text())[0];
    press(open.key(), Qt::AltModifier);
    QMenu* menu = title->menu();
    ASSERT_EQ(QApplication::activePopupWidget(), menu) << menuTitle.toStdString();
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && shownTitle(*a) == itemTitle) item = a;
    ASSERT_NE(item, nullptr) << itemTitle.toStdString();
    ASSERT_TRUE(item->isEnabled()) << itemTitle.toStdString();
    QTest::keyClick(menu, QKeySequence::mnemonic(item->text())[0].key());
    QCoreApplication::processEvents();
  }
  // The sheet the window shows, once the keys have reached it.
  QDialog* shownSheet() const {
    QDialog* sheet = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      const SheetHost* host = SheetHost::of(window);
      sheet = host != nullptr ? host->current() : nullptr;
      return sheet != nullptr && sheet->isVisible() && sheet->isAncestorOf(focus());
    }));
    return sheet;
  }
  // Waits for the sheet to go; the window system then hands the window its activation back
  // (the offscreen one leaves it with the closed sheet).
  bool sheetClosed() const {
    if (!QTest::qWaitFor([&] { return SheetHost::of(window)->current() == nullptr; })) return false;
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
  }
  // The panel canvas the keys start from, reached by F6 from the bin.
  void focusTimeline() {
    named("TimelineCanvasView")->setFocus(Qt::ShortcutFocusReason);
    workspace->editor().setActivePanel(WorkspacePanel::timeline);
  }
};

TEST_F(KeyboardReach, AFocusedControlKeepsItsKeysAndTheTimelineServesTheRest) {
  ASSERT_NE(workspace, nullptr);
  focusTimeline();
  press(Qt::Key_Right);
  EXPECT_EQ(workspace->editor().playheadFrame(), 1);

  // The snapping switch takes Space: the setting flips and nothing plays.
  auto* snap = named<QAbstractButton>(QStringLiteral("timeline.snapping"));
  ASSERT_NE(snap, nullptr);
  const bool snapping = Preferences::shared().snapping();
  snap->setFocus(Qt::TabFocusReason);
  press(Qt::Key_Space);
  EXPECT_NE(Preferences::shared().snapping(), snapping);
  EXPECT_EQ(workspace->playback().rate(), 0);
  // Keys it doesn't work with do nothing while a control has the focus.
  press(Qt::Key_L);
  EXPECT_EQ(workspace->playback().rate(), 0);

  // The zoom slider takes the arrows: the zoom moves and the playhead stays.
  auto* slider = named<QSlider>(QStringLiteral("timeline.zoomSlider"));
  ASSERT_NE(slider, nullptr);
  slider->setFocus(Qt::TabFocusReason);
  const int zoom = slider->value();
  press(slider->value() < slider->maximum() ? Qt::Key_Right : Qt::Key_Left);
  EXPECT_NE(slider->value(), zoom);
  EXPECT_EQ(workspace->editor().playheadFrame(), 1);

  // The inspector's tab bar takes the arrows too.
  auto* tabs = named(QStringLiteral("inspector.tabs"));
  ASSERT_NE(tabs, nullptr);
  tabs->setFocus(Qt::TabFocusReason);
  const InspectorTab before = workspace->editor().inspectorTabs().tab();
  press(before == InspectorTab::overlays ? Qt::Key_Left : Qt::Key_Right);
  EXPECT_NE(workspace->editor().inspectorTabs().tab(), before);
  EXPECT_EQ(workspace->editor().playheadFrame(), 1);

  // Back on the canvas, the same keys are the transport's again.
  focusTimeline();
  press(Qt::Key_Space);
  EXPECT_NE(workspace->playback().rate(), 0);
}

TEST_F(KeyboardReach, F6WalksThePanelsWithTheirRingAndShiftF10OpensTheTimelinesMenu) {
  ASSERT_NE(workspace, nullptr);
  focusTimeline();
  struct Step {
    WorkspacePanel panel;
    QString focusName;  // the widget the panel hands the focus to
  };
  const std::vector<Step> forwards{
      {WorkspacePanel::bin, QStringLiteral("bin.grid")},
      {WorkspacePanel::monitor, QStringLiteral("MonitorCanvasView")},
      {WorkspacePanel::inspector, QStringLiteral("inspector.tabs")},
      {WorkspacePanel::timeline, QStringLiteral("TimelineCanvasView")},
  };
  for (const Step& step : forwards) {
    press(Qt::Key_F6);
    EXPECT_EQ(workspace->editor().activePanel(), step.panel);
    ASSERT_NE(focus(), nullptr);
    EXPECT_EQ(focus()->objectName(), step.focusName);
  }
  press(Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_EQ(workspace->editor().activePanel(), WorkspacePanel::inspector);
  press(Qt::Key_F6);
  EXPECT_EQ(focus()->objectName(), QStringLiteral("TimelineCanvasView"));

  // Shift+F10 on the timeline: its menu, about the selected clip.
  workspace->selectClips({clipID(1)});
  press(Qt::Key_F10, Qt::ShiftModifier);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->objectName(), QStringLiteral("TimelineContextMenu"));
  bool aboutTheClip = false;
  for (QAction* action : popup->actions())
    aboutTheClip = aboutTheClip || shownTitle(*action) == QStringLiteral("Duplicate Clip");
  EXPECT_TRUE(aboutTheClip);
  popup->close();
}

TEST_F(KeyboardReach, CtrlArrowsWalkAndMoveTheSelectionAndReturnAddsTheBinsPhotos) {
  ASSERT_NE(workspace, nullptr);
  focusTimeline();
  struct Case {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    std::vector<int> selected;  // clips, by number
    std::vector<int> order;
  };
  // From nothing selected, the playhead on clip 0.
  const std::vector<Case> cases{
      {Qt::ControlModifier, Qt::Key_Right, {0}, {0, 1, 2}},
      {Qt::ControlModifier, Qt::Key_Right, {1}, {0, 1, 2}},
      {Qt::AltModifier, Qt::Key_Right, {1}, {0, 2, 1}},
      {Qt::AltModifier, Qt::Key_Right, {1}, {0, 2, 1}},  // at the end
      {Qt::AltModifier, Qt::Key_Left, {1}, {0, 1, 2}},
      {Qt::AltModifier, Qt::Key_Left, {1}, {1, 0, 2}},
      {Qt::ControlModifier, Qt::Key_Left, {1}, {1, 0, 2}},  // clip 1 is first now
      {Qt::ControlModifier, Qt::Key_Right, {0}, {1, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
    press(c.key, c.modifiers);
    std::vector<int> selected;
    const std::vector<int> now = order(workspace->project());
    for (std::size_t i = 0; i < now.size(); ++i)
      if (workspace->editor().selection().contains(workspace->project().clips[i].id))
        selected.push_back(now[i]);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(now, c.order);
  }

  // In the bin the same keys walk its photos, and Return adds the chosen one at the end.
  press(Qt::Key_F6);
  ASSERT_EQ(workspace->editor().activePanel(), WorkspacePanel::bin);
  press(Qt::Key_Right, Qt::ControlModifier);
  press(Qt::Key_Right, Qt::ControlModifier);
  const auto shown = workspace->visibleBinAssets();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(workspace->editor().binSelection(), IDSet{shown[1].id});
  press(Qt::Key_Return);
  ASSERT_EQ(workspace->project().clips.size(), 4u);
  EXPECT_EQ(workspace->project().clips[3].assetID, shown[1].id);
}

TEST_F(KeyboardReach, TabReachesTheControlsInsideThePanels) {
  ASSERT_NE(workspace, nullptr);
  focusTimeline();
  QStringList reached;
  for (int i = 0; i < 300 && focus() != nullptr; ++i) {
    press(Qt::Key_Tab);
    if (focus() != nullptr)
      reached << (focus()->objectName().isEmpty() ? focus()->accessibleName()
                                                  : focus()->objectName());
  }
  for (const QString& stop :
       {QStringLiteral("transport.play"), QStringLiteral("bin.order"),
        QStringLiteral("Monitor zoom"), QStringLiteral("Playback quality"),
        QStringLiteral("timeline.zoomSlider"), QStringLiteral("inspector.tabs")})
    EXPECT_TRUE(reached.contains(stop))
        << stop.toStdString() << " not in " << reached.join(QLatin1String(", ")).toStdString();
}

TEST_F(KeyboardReach, AltWithALetterAndF10OpenTheMenus) {
  ASSERT_NE(workspace, nullptr);
  focusTimeline();
  QMenuBar* bar = window->menuBar();
  QMenu* file = bar->actions().front()->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(bar->actions().front()->text(), QStringLiteral("&File"));

  press(Qt::Key_F10);
  EXPECT_EQ(QApplication::activePopupWidget(), file);
  QTest::keyClick(file, Qt::Key_Escape);
  QTest::keyClick(bar, Qt::Key_Escape);
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activePopupWidget(), nullptr);

  focusTimeline();
  QMenu* view = nullptr;
  for (QAction* title : bar->actions())
    if (withoutMnemonic(title->text()) == QStringLiteral("View")) view = title->menu();
  ASSERT_NE(view, nullptr);
  press(Qt::Key_V, Qt::AltModifier);
  EXPECT_EQ(QApplication::activePopupWidget(), view);
  view->close();
}

// Escape from the menus hands the keys back: the letters typed next reach the field that had
// them, rather than the bar, whose letters would open a menu and run one of its items.
TEST_F(KeyboardReach, EscapeFromTheMenusGivesTheKeysBackToTheFieldThatHadThem) {
  ASSERT_NE(workspace, nullptr);
  auto* field = named<QLineEdit>(QStringLiteral("bin.search.field"));
  ASSERT_NE(field, nullptr);
  struct Case {
    const char* name;
    std::vector<QKeyCombination> open;
  };
  const Case cases[] = {
      {"Alt+E", {Qt::ALT | Qt::Key_E}},
      {"F10", {QKeyCombination(Qt::Key_F10)}},
      {"Alt+E, then the next menu", {Qt::ALT | Qt::Key_E, QKeyCombination(Qt::Key_Right)}},
      {"F10, then the next menu", {QKeyCombination(Qt::Key_F10), QKeyCombination(Qt::Key_Right)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    field->clear();
    field->setFocus(Qt::TabFocusReason);
    const int steps = window->undoStack().count();
    for (const QKeyCombination key : c.open) type(key.key(), key.keyboardModifiers());
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    type(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(focus(), field);
    type(Qt::Key_S);
    type(Qt::Key_A);
    EXPECT_EQ(field->text(), QStringLiteral("sa"));
    EXPECT_EQ(window->undoStack().count(), steps);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }
  field->clear();
}

// In a menu opened from the keyboard the arrows walk the bar's menus; the playhead stays.
TEST_F(KeyboardReach, TheArrowsInAnOpenMenuOpenTheNextMenuAndLeaveThePlayhead) {
  ASSERT_NE(workspace, nullptr);
  struct Case {
    const char* name;
    QKeyCombination open;
    Qt::Key arrow;
    QString opens;
  };
  const Case cases[] = {
      {"Alt+V, then →", Qt::ALT | Qt::Key_V, Qt::Key_Right, QStringLiteral("Clip")},
      {"Alt+V, then ←", Qt::ALT | Qt::Key_V, Qt::Key_Left, QStringLiteral("Edit")},
      {"F10, then →", QKeyCombination(Qt::Key_F10), Qt::Key_Right, QStringLiteral("Edit")},
      {"F10, then ←", QKeyCombination(Qt::Key_F10), Qt::Key_Left, QStringLiteral("Help")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    focusTimeline();
    workspace->seek(10);
    type(c.open.key(), c.open.keyboardModifiers());
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    type(c.arrow);
    EXPECT_EQ(QApplication::activePopupWidget(), menuTitled(c.opens));
    EXPECT_EQ(workspace->editor().playheadFrame(), 10);
    type(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
}

// Return held down on a focused button presses it once, as Space does: Play starts and stays.
TEST_F(KeyboardReach, ReturnHeldOnAFocusedButtonPressesItOnce) {
  ASSERT_NE(workspace, nullptr);
  auto* play = named<QAbstractButton>(QStringLiteral("transport.play"));
  ASSERT_NE(play, nullptr);
  play->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(focus(), play);
  holdReturn(5);
  EXPECT_TRUE(workspace->playback().isPlaying());
}

// The context menus take letters as the menu bar's menus do: Shift+F10, then the letter.
TEST_F(KeyboardReach, AContextMenusItemsRunByTheirLetters) {
  ASSERT_NE(workspace, nullptr);
  focusTimeline();
  workspace->selectClips({clipID(1)});
  press(Qt::Key_F10, Qt::ShiftModifier);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  QTest::keyClick(popup, Qt::Key_D);  // Duplicate Clip
  QCoreApplication::processEvents();
  EXPECT_EQ(workspace->project().clips.size(), 4u);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // The bin's menu, about the photo the keys chose.
  press(Qt::Key_F6);
  ASSERT_EQ(workspace->editor().activePanel(), WorkspacePanel::bin);
  press(Qt::Key_Right, Qt::ControlModifier);
  ASSERT_EQ(workspace->editor().binSelection().size(), 1u);
  press(Qt::Key_F10, Qt::ShiftModifier);
  popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  QTest::keyClick(popup, Qt::Key_A);  // Add to Timeline
  QCoreApplication::processEvents();
  EXPECT_EQ(workspace->project().clips.size(), 5u);
}

// The export sheet opened with its key hands its first setting the focus, with the ring, so the
// keys are seen to go there.
TEST_F(KeyboardReach, TheExportSheetOpenedByItsKeyShowsTheRingOnItsPreset) {
  ASSERT_NE(workspace, nullptr);
  focusTimeline();
  press(Qt::Key_E, Qt::ControlModifier);
  QDialog* sheet = shownSheet();
  ASSERT_NE(sheet, nullptr);
  auto* preset = sheet->findChild<InspectorMenu*>(QStringLiteral("Export preset"));
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(focus(), preset);
  EXPECT_TRUE(showsFocusRing(preset));
  press(Qt::Key_Escape);
  EXPECT_TRUE(sheetClosed());
}

// The duration sheets open from the menus by their letters, on their field with its text
// chosen: what is typed replaces the length shown.
TEST_F(KeyboardReach, TheDurationSheetsOpenFromTheMenusOnTheirLengthReadyToBeTyped) {
  ASSERT_NE(workspace, nullptr);
  focusTimeline();
  workspace->selectClips({clipID(1)});
  chooseFromMenu(QStringLiteral("Clip"), QStringLiteral("Set Duration\u2026"));
  QDialog* sheet = shownSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->objectName(), QStringLiteral("setDurationSheet"));
  QTest::keyClicks(focus(), QStringLiteral("3f"));
  auto* field = qobject_cast<QLineEdit*>(focus());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), QStringLiteral("3f"));
  press(Qt::Key_Return);
  ASSERT_TRUE(sheetClosed());
  EXPECT_EQ(workspace->project().clips[1].durationFrames.value(), 3);

  chooseFromMenu(QStringLiteral("Sequence"), QStringLiteral("Fit to Duration\u2026"));
  sheet = shownSheet();
  ASSERT_NE(sheet, nullptr);
  field = qobject_cast<QLineEdit*>(focus());
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, QStringLiteral("9"));
  EXPECT_EQ(field->text(), QStringLiteral("9"));
  press(Qt::Key_Escape);
  EXPECT_TRUE(sheetClosed());
}

// An export worked with the keys alone: Return exports, the save panel takes a name and
// Return, and each page the sheet turns to gives the keys to its own button, ringed: Cancel
// Export while it runs, Done once it has finished.
TEST_F(KeyboardReach, EachPageOfAnExportHandsTheKeysToItsOwnButton) {
  ASSERT_NE(workspace, nullptr);
  fixtures::ScratchFolder photos;
  window->document().replaceProject(app::testing::photoTimeline(photos, 2, 12));
  QCoreApplication::processEvents();
  focusTimeline();

  press(Qt::Key_E, Qt::ControlModifier);
  QDialog* sheet = shownSheet();
  ASSERT_NE(sheet, nullptr);
  press(Qt::Key_Return);
  QFileDialog* panel = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    panel = qobject_cast<QFileDialog*>(SheetHost::of(window)->front());
    return panel != nullptr && panel->isVisible() && panel->isAncestorOf(focus());
  }));
  const fs::path movie = photos / "movie.mp4";
  auto* name = qobject_cast<QLineEdit*>(focus());
  ASSERT_NE(name, nullptr);
  name->setText(QString::fromStdString(movie.string()));
  press(Qt::Key_Return);

  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return fs::exists(movie) && !workspace->exportSession().isBusy(); }, 20000));
  QCoreApplication::processEvents();
  if (QApplication::activeWindow() != sheet) QApplication::setActiveWindow(sheet);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isAncestorOf(focus()); }));
  ASSERT_NE(focus(), nullptr);
  EXPECT_EQ(focus()->objectName(), QStringLiteral("Done")) << focus()->metaObject()->className();
  EXPECT_TRUE(showsFocusRing(focus()));
  press(Qt::Key_Return);
  EXPECT_TRUE(sheetClosed());
}

// Ctrl+1 to Ctrl+4 put the keys on the inspector's tabs, ringed, where the tab just shown is
// what a reader hears; the arrows go on from it.
TEST_F(KeyboardReach, AnInspectorTabsKeyPutsTheKeysOnTheTabShown) {
  ASSERT_NE(workspace, nullptr);
  auto* tabs = window->findChild<InspectorTabBar*>();
  ASSERT_NE(tabs, nullptr);
  app::testing::AccessibleEventRecorder recorder;
  for (const auto& [key, tab] :
       {std::pair{Qt::Key_3, InspectorTab::audio}, std::pair{Qt::Key_1, InspectorTab::clip}}) {
    focusTimeline();
    recorder.clear();
    press(key, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace->editor().inspectorTabs().tab(), tab);
    EXPECT_EQ(focus(), tabs);
    EXPECT_TRUE(showsFocusRing(tabs));
    const auto heard = recorder.of(QStringLiteral("focus"));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().object, tabs->button(tab));
    EXPECT_EQ(heard.back().name, tabs->button(tab)->text());
  }
  press(Qt::Key_Right);
  EXPECT_EQ(workspace->editor().inspectorTabs().tab(), InspectorTab::sequence);
}

}  // namespace keyboard_reach_test
}  // namespace quorvale::app
