// Every item of a real document window's menu bar, tried one by one in a state where nearly
// all of them are enabled: each must do something a user can see. And the other ways to the
// same commands (single keys, context menus, panel buttons) must do what their menu item does.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "app/bin/bin_context_menu.hpp"
#include "app/bin/media_bin_panel.hpp"
#include "app/keys/key_chord_bridge.hpp"
#include "app/keys/key_router.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/panels/monitor_controls.hpp"
#include "app/panels/program_monitor_panel.hpp"
#include "app/panels/timeline_canvas_view.hpp"
#include "app/panels/timeline_metrics.hpp"
#include "app/panels/timeline_panel.hpp"
#include "app/panels/timeline_view.hpp"
#include "app/panels/transport_bar.hpp"
#include "app/panels/transport_buttons.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/settings/preferences.hpp"
#include "app/shell/app_commands.hpp"
#include "app/shell/command_bar.hpp"
#include "app/shell/document_controller.hpp"
#include "app/shell/document_window_root.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/workspace_view.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace.hpp"
#include "core/editor/shortcut_catalog.hpp"
#include "core/platform/system/environment_override.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale::app {
namespace app_commands_every_item_test {

namespace fs = std::filesystem;
using testing_support::assetID;
using testing_support::clipID;

// Paths built in leafItems and titles matched in itemOf both go through this helper, so a path
// spelled in a test has to match what shownTitle returns, not the raw action text, which can carry
// a tab and a key.
QString titleOf(const QAction* action) {
  return shownTitle(*action);
}

// What a command can change that a user sees, short of windows.
struct Observed {
  Project project;
  int undoIndex = 0;
  IDSet selection;
  IDSet binSelection;
  std::optional<Uuid> transition;
  WorkspacePanel activePanel = WorkspacePanel::timeline;
  std::int64_t playhead = 0;
  double rate = 0;
  InspectorTabPolicy tabs;
  MonitorZoom monitorZoom = MonitorZoom::fit;
  std::optional<RetimeMode> retimeMode;
  std::optional<TourStep> tour;
  TimelineLayout layout;
  std::optional<IDSet> durationEdit;
  std::optional<IDSet> pendingRemoval;
  bool showFrameNumbers = false;
  bool snapping = false;
  BinViewMode binViewMode = BinViewMode::grid;
  MonitorQuality quality = MonitorQuality::auto_;
  bool guides = false;
  TextSize textSize = TextSize::medium;
  bool loop = false;
  bool makingSample = false;
  // Held as a kind from kindOf, not as a pointer, so two runs that each open a fresh window of the
  // same class and object name still compare equal.
  QString activeWindow;
  bool minimized = false;
  QString clipboard;
  QString field;

  // The defaulted comparison takes in each field of the struct. A new field therefore also has to
  // be filled in observe(), and put back in restore() if a command can change it, or the check
  // against the baseline fails after that command.
  bool operator==(const Observed&) const = default;
};

// A visible window and what it is, for comparing two ways to one command.
struct Shown {
  // Empties itself when the widget is destroyed, which restore() relies on: closing one window can
  // take another in its list along with it.
  QPointer<QWidget> widget;
  QString kind;
};

// Gives "class/objectName". A null window gives an empty string, which is what
// Observed::activeWindow holds while no window of the program is active.
QString kindOf(const QWidget* window) {
  if (!window) return {};
  return QString::fromUtf8(window->metaObject()->className()) + QLatin1Char('/') +
         window->objectName();
}

// A window shows something: a text, a button with a title, a list or a field.
bool hasContent(const QWidget& window) {
  // The search goes through the whole widget tree below the window. isVisibleTo leaves out
  // children hidden inside it, such as pages that are not showing, so their texts do not count as
  // content.
  for (const QWidget* child : window.findChildren<QWidget*>()) {
    if (!child->isVisibleTo(&window)) continue;
    if (const auto* label = qobject_cast<const QLabel*>(child); label && !label->text().isEmpty())
      return true;
    if (const auto* button = qobject_cast<const QAbstractButton*>(child);
        button && !button->text().isEmpty())
      return true;
    // A list or a field counts even when it is empty; labels and buttons need a text.
    if (qobject_cast<const QAbstractItemView*>(child) || qobject_cast<const QLineEdit*>(child))
      return true;
  }
  return false;
}

// Six 4000 × 3000 photos whose names, dates and sizes all order them 0, 1, 2…
Project richProject() {
  Project project = testing_support::timeline(6, 30);
  std::vector<MediaAsset> assets(project.assets.begin(), project.assets.end());
  // Each value grows with n: sizes run from 1000 to 1005, dates taken from 1000000 to 1000005
  // seconds and dates modified from 2000000 to 2000005, so no two photos tie in a sort by one of
  // these.
  for (std::size_t n = 0; n < assets.size(); ++n) {
    assets[n].pixelWidth = 4000;
    assets[n].pixelHeight = 3000;
    assets[n].fileSize = static_cast<std::int64_t>(1000 + n);
    assets[n].dateTaken = Date::fromUnixSeconds(1e6 + static_cast<double>(n));
    assets[n].dateModified = Date::fromUnixSeconds(2e6 + static_cast<double>(n));
  }
  project.assets.assign(std::move(assets));
  // The timeline runs backwards, so that each sort moves clips.
  std::vector<Clip> clips(project.clips.begin(), project.clips.end());
  std::reverse(clips.begin(), clips.end());
  // The first clip has a setting of every kind; the second has none.
  Clip& first = clips[0];
  // The caption and the outgoing transition give Remove Caption and Remove Transition something to
  // act on; the first test requires both items to be enabled.
  first.fit = FitMode::fill;
  first.motion.preset = MotionPreset::zoomIn;
  first.adjust.look = Look::mono;
  first.adjust.exposure = 0.4;
  first.caption = Caption{.text = "Morning"};
  first.transitionOut = Transition{.kind = TransitionKind::crossDissolve, .durationFrames = 10};
  // `first` refers into this vector, so its settings must all be written before the vector is
  // moved into the project.
  project.clips.assign(std::move(clips));
  project.sequence.defaultClipFrames = 45;
  project.soundtrack = Soundtrack{.path = "/Music/song.m4a", .durationSeconds = 20};
  return project;
}

// Holds one real document window in a known state. SetUp records that state as `baseline`, run()
// carries out a command and reports what differs from a given snapshot, and restore() brings the
// window back so the next command starts from the same place. Tests that run several commands must
// call restore() between them.
class EveryCommandTest : public ::testing::Test {
 protected:
  // The member initialisers have already run here, so the temporary folder, the data directory
  // override and the controller exist before the shared preferences are replaced. The first
  // document is opened later, in SetUp, and so comes after the replacement.
  EveryCommandTest() {
    auto preferences =
        std::make_unique<Preferences>(root() / "preferences.json", std::chrono::milliseconds(0));
    // Marks onboarding as done, the precondition that the Help > Welcome test asserts before it
    // triggers its item.
    preferences->setHasCompletedOnboarding(true);
    Preferences::replaceShared(std::move(preferences));
    // A router installed earlier is reused and `router` stays null; the destructor's delete is
    // then a no-op and leaves that router in place.
    if (!KeyRouter::installed()) router = &KeyRouter::install({});
  }
  ~EveryCommandTest() override {
    // Clearing a QUndoStack also returns it to its clean state, so no window still holds undoable
    // edits when the controller is deleted.
    for (MainWindow* each : controller->windows()) each->undoStack().clear();
    // The controller goes before the preferences are replaced, because a window's commands keep a
    // reference to the Preferences object they were given.
    delete controller;
    delete router;
    Preferences::replaceShared(nullptr);
  }

  fs::path root() const { return folder.path().toStdString(); }

  // The order matters: the workspace appears some time after the window is shown, and the timeline
  // follows the project edit with a delay, so each is waited for before the selection and the
  // playhead are set on it.
  void SetUp() override {
    window = controller->newDocument();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return workspace() != nullptr; }));
    // The baseline is taken after this edit, so an undo step it leaves lies below
    // baseline.undoIndex and restore() goes back to the filled project, not to an empty one.
    window->document().edit("Fill", [](Project& p) { p = richProject(); });
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return workspace()->timeline().count == 6; }));
    // A plain text field for the Edit menu's Cut, Copy and Paste to act on; prepare() fills and
    // focuses it. The window owns it as its parent.
    field = new QLineEdit(window);
    field->setObjectName(QStringLiteral("test.field"));
    field->setGeometry(0, 0, 80, 20);
    field->show();
    Workspace& w = *workspace();
    w.zoomIn();
    w.editor().setSelection({clipID(5), clipID(4)});
    w.editor().setBinSelection({assetID(2)});
    w.editor().setActivePanel(WorkspacePanel::timeline);
    // Frame 40 lies away from the start, so Go to Start and Step Back have somewhere to move the
    // playhead.
    w.seek(40);
    // Events still queued from the steps above run first; otherwise their late changes would show
    // up as the effect of the first command tried.
    qt_test::processPendingEvents();
    baseline = observe();
    baselineWindows = visibleWindows();
  }

  Workspace* workspace() const {
    // Read from the central widget on each call, since it is null until the workspace has been set
    // up. The cast is unchecked and relies on the central widget being a DocumentWindowRoot.
    return static_cast<DocumentWindowRoot*>(window->centralWidget())->workspace();
  }

  // Copies values out of the workspace, preferences, window and clipboard, so an earlier snapshot
  // does not change with them. It needs a workspace to exist. The designated initialisers must
  // keep the order in which Observed declares its fields.
  Observed observe() const {
    Workspace& w = *workspace();
    const EditorState& e = w.editor();
    const Preferences& p = w.preferences();
    return {.project = w.project(),
            .undoIndex = window->undoStack().index(),
            .selection = e.selection(),
            .binSelection = e.binSelection(),
            .transition = e.selectedTransitionClipID(),
            .activePanel = e.activePanel(),
            .playhead = e.playheadFrame(),
            .rate = w.playback().rate(),
            .tabs = e.inspectorTabs(),
            .monitorZoom = e.monitorZoom(),
            .retimeMode = e.retimeMode(),
            .tour = e.tour(),
            .layout = e.layout(),
            .durationEdit = e.durationEditClipIDs(),
            .pendingRemoval = e.pendingAssetRemoval(),
            .showFrameNumbers = p.showFrameNumbers(),
            .snapping = p.snapping(),
            .binViewMode = p.binViewMode(),
            .quality = p.monitorQuality(),
            .guides = p.showSafeAreaGuides(),
            .textSize = p.textSize(),
            .loop = p.loopPlayback(),
            .makingSample = WelcomeFlow::of(w).isMakingSample(),
            .activeWindow = kindOf(QApplication::activeWindow()),
            .minimized = window->isMinimized(),
            .clipboard = QGuiApplication::clipboard()->text(),
            .field = field->text()};
  }

  // Popup menus are left out, so an open menu does not pass for a window that a command has
  // brought up.
  static std::set<QWidget*> visibleWindows() {
    std::set<QWidget*> shown;
    for (QWidget* each : QApplication::topLevelWidgets())
      if (each->isVisible() && !qobject_cast<QMenu*>(each)) shown.insert(each);
    return shown;
  }

  // The windows that appeared since the baseline, with what they are.
  std::vector<Shown> newWindows() const {
    // Compares by widget address: a second window of a kind already open at the baseline still
    // counts as new.
    std::vector<Shown> shown;
    for (QWidget* each : visibleWindows())
      if (!baselineWindows.contains(each)) shown.push_back({each, kindOf(each)});
    return shown;
  }

  // Puts the window back as the baseline found it: windows and sheets closed, steps undone,
  // the editor's and the shared settings' values restored.
  void restore() {
    // The order below is deliberate: pending work ends first, then extra windows close, then the
    // project is undone, and the editor's values come last because they refer to clips and assets
    // of the restored project.
    Workspace& w = *workspace();
    // The sample project arrives later, perhaps in a window of its own.
    ASSERT_TRUE(qt_test::processEventsUntil([&] { return !WelcomeFlow::of(w).isMakingSample(); },
                                            std::chrono::seconds(120)));
    qt_test::processPendingEvents();
    // Closing a window can bring up another or take effect only once events run, so the list is
    // read afresh for up to five rounds. What is still open after that fails the check below.
    for (int round = 0; round < 5 && !newWindows().empty(); ++round) {
      for (const Shown& each : newWindows()) {
        if (!each.widget) continue;
        if (auto* dialog = qobject_cast<QDialog*>(each.widget.data()))
          dialog->reject();
        else if (auto* other = qobject_cast<MainWindow*>(each.widget.data()))
          other->undoStack().clear(), other->close();
        else
          each.widget->close();
      }
      qt_test::processPendingEvents();
    }
    EXPECT_TRUE(newWindows().empty());
    // A minimised window has to be shown again before it can become active, which the wait below
    // requires.
    if (window->isMinimized()) window->showNormal();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    while (window->undoStack().index() > baseline.undoIndex) window->undoStack().undo();
    while (window->undoStack().index() < baseline.undoIndex) window->undoStack().redo();
    w.playback().stop();
    EditorState& e = w.editor();
    e.setTour(std::nullopt);
    e.setInspectorTabs(baseline.tabs);
    e.setMonitorZoom(baseline.monitorZoom);
    e.setRetimeMode(baseline.retimeMode);
    e.setDurationEditClipIDs(std::nullopt);
    e.setPendingAssetRemoval(std::nullopt);
    // Set after the undo loops: following a Delete, clips 4 and 5 are back in the project by the
    // time they are selected again.
    e.setSelection(baseline.selection);
    e.setSelectedTransitionClipID(baseline.transition);
    e.setBinSelection(baseline.binSelection);
    e.setActivePanel(baseline.activePanel);
    Preferences& p = w.preferences();
    p.setShowFrameNumbers(baseline.showFrameNumbers);
    p.setSnapping(baseline.snapping);
    p.setBinViewMode(baseline.binViewMode);
    p.setMonitorQuality(baseline.quality);
    p.setShowSafeAreaGuides(baseline.guides);
    p.setTextSize(baseline.textSize);
    p.setLoopPlayback(baseline.loop);
    w.seek(baseline.playhead);
    qt_test::processPendingEvents();
    // The layout is set after the events queued by the seek have run, so a scroll or zoom they
    // cause is overwritten by the baseline's layout.
    e.setLayout(baseline.layout);
    field->setText(baseline.field);
    QGuiApplication::clipboard()->setText(baseline.clipboard);
    // Takes the focus off the text field that prepare() may have focused, so the next command or
    // key press starts from the window and not from text editing.
    window->setFocus();
    qt_test::processPendingEvents();
  }

  // The leaf items of the bar as a user finds them, with their paths.
  std::vector<std::pair<QString, QAction*>> leafItems() const {
    // Walks the bar recursively. `top` is true for the menus of the bar itself: a ticked item
    // there is kept, since triggering a toggle still changes it, except in Window. Inside submenus
    // ticked items are skipped, so a caller looking for one by path gets nothing.
    std::vector<std::pair<QString, QAction*>> items;
    std::function<void(QMenu&, const QString&, bool)> collect = [&](QMenu& menu,
                                                                    const QString& path, bool top) {
      // Sent as if the user had opened the menu, so that items filled in or updated on opening are
      // there before the actions are read.
      emit menu.aboutToShow();
      for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        const QString here = path + QStringLiteral(" > ") + titleOf(action);
        // A submenu adds a step to the path and is not an item itself, which gives paths such as
        // "View > Media Bin > As List".
        if (action->menu()) {
          collect(*action->menu(), here, false);
          continue;
        }
        // A choice already in force (a ticked size, rate, zoom or window) is left alone.
        if (action->isChecked() && (!top || path == QStringLiteral("Window"))) continue;
        items.emplace_back(here, action);
      }
    };
    for (QAction* menu : window->menuBar()->actions()) collect(*menu->menu(), titleOf(menu), true);
    return items;
  }

  // The bar's item at a path ("Help > About Quorvale").
  QAction* item(const QString& path) const {
    for (const auto& [each, action] : leafItems())
      if (each == path) return action;
    // Null when the path is misspelled, but also when the item is a ticked choice that leafItems
    // leaves out.
    return nullptr;
  }

  // The window's child of that name once it shows; none if it never does.
  template <class Child>
  Child* shownChild(const QString& name) const {
    Child* child = nullptr;
    qt_test::processEventsUntil([&] {
      child = window->findChild<Child*>(name);
      return child != nullptr && child->isVisible();
    });
    // Tested again because the wait can also end by running out of time, perhaps with a child that
    // exists but is still hidden.
    return child != nullptr && child->isVisible() ? child : nullptr;
  }

  // What a command needs beyond the baseline to do its work.
  void prepare(const QString& path) {
    // Stop has an effect only while something plays. Callers take their `before` snapshot after
    // prepare(), so starting playback here does not count as the command's own effect.
    if (path == QStringLiteral("Playback > Stop")) workspace()->playback().play(1);
    // The whole timeline, so that a shuffle hardly ever draws the order it had.
    if (path == QStringLiteral("Clip > Shuffle")) workspace()->editor().setSelection({});
    if (path.startsWith(QStringLiteral("Edit > ")) &&
        (path.endsWith(QStringLiteral("Cut")) || path.endsWith(QStringLiteral("Copy")) ||
         path.endsWith(QStringLiteral("Paste")))) {
      // The two texts differ so that each command shows: Copy turns the clipboard into "typed",
      // Paste turns the field into "from the clipboard", and Cut changes both.
      QGuiApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
      field->setText(QStringLiteral("typed"));
      field->setFocus();
      field->selectAll();
    }
  }

  // Runs `command`, waits for it to show, and says what changed; a window or sheet that
  // appeared must show content.
  std::pair<Observed, std::vector<QString>> run(const std::function<void()>& command,
                                                const Observed& before, const QString& what) {
    // The wait ends at the first difference from `before` or the first new window, and the events
    // still pending then run, so the rest of the command's work is in the result. A command
    // without effect uses up the two seconds and returns a snapshot equal to `before`; the caller
    // judges that.
    command();
    qt_test::processEventsUntil([&] { return observe() != before || !newWindows().empty(); },
                                std::chrono::seconds(2));
    qt_test::processPendingEvents();
    std::vector<QString> kinds;
    for (const Shown& each : newWindows()) {
      kinds.push_back(each.kind);
      EXPECT_TRUE(hasContent(*each.widget))
          << what.toStdString() << " shows an empty " << each.kind.toStdString();
    }
    return {observe(), kinds};
  }

  // Declared ahead of `data` and `controller`, whose initialisers call root(). Members are
  // destroyed in reverse order, so the folder outlasts the environment override that points into
  // it.
  QTemporaryDir folder;
  // The sample project's pictures go to the test's own folder.
  fixtures::EnvironmentOverride data{"XDG_DATA_HOME", (root() / "data").c_str()};
  DocumentController* controller = new DocumentController(RecentProjects(root() / "recent.json"));
  KeyRouter* router = nullptr;
  MainWindow* window = nullptr;
  QLineEdit* field = nullptr;
  Observed baseline;
  std::set<QWidget*> baselineWindows;
};

TEST_F(EveryCommandTest, EveryEnabledMenuItemHasAnEffectOfItsKind) {
  // Commands whose result is drawn by chance may leave things as they were; they get tries.
  const std::set<QString> byChance{QStringLiteral("Clip > Shuffle"),
                                   QStringLiteral("Clip > Randomise Motion on All Clips")};
  std::vector<QString> tried;
  for (const auto& [path, action] : leafItems()) {
    // Brings the enabled states up to date with what the previous command and restore() left
    // behind, just before isEnabled is read.
    window->commands().refresh();
    if (!action->isEnabled()) continue;
    tried.push_back(path);
    bool effect = false;
    // Stops at the first attempt that shows an effect. A uniform shuffle of six clips keeps their
    // order once in 720 draws, so five failures in a row point to a command that does nothing.
    for (int attempt = 0; attempt < (byChance.contains(path) ? 5 : 1) && !effect; ++attempt) {
      prepare(path);
      const Observed before = observe();
      const auto [after, kinds] = run([&] { action->trigger(); }, before, path);
      effect = after != before || !kinds.empty();
      // A changed project is one undo step, named.
      if (after.project != before.project && !path.startsWith(QStringLiteral("Edit > Undo"))) {
        // With the index at 3 before, the command must leave it at 4; two pushes for one command
        // would give 5. Undo is exempt because it moves the index back, and it is matched by
        // prefix so that text after the word does not matter.
        const int steps = before.undoIndex;
        EXPECT_EQ(window->undoStack().index(), steps + 1) << path.toStdString();
        EXPECT_FALSE(window->undoStack().undoText().isEmpty()) << path.toStdString();
      }
      if (path == QStringLiteral("Help > About Quorvale")) {
        EXPECT_EQ(kinds.size(), 1u);
      }
      restore();
      // Catches a leftover at the item that caused it, where it would otherwise distort the
      // results of the items after it.
      EXPECT_TRUE(observe() == baseline) << "not restored after " << path.toStdString();
    }
    EXPECT_TRUE(effect) << path.toStdString() << " did nothing";
  }
  // The state enables nearly every item; the few it does not are the ones asking for another.
  for (const char* expected :
       {"File > Import…", "File > Relink Offline Media…", "File > Export Frame…",
        "Clip > Remove Caption", "Clip > Remove Transition", "Sequence > Fit Clips to Audio",
        "Help > Welcome to Quorvale…", "Help > About Quorvale", "Edit > Cut"}) {
    // The loop above passes over disabled items silently, so this list makes sure that these items
    // really were tried.
    EXPECT_NE(std::find(tried.begin(), tried.end(), QString::fromUtf8(expected)), tried.end())
        << expected;
  }
}

// What a command did, with new clips counted rather than named (a copy gets a fresh id).
struct Outcome {
  QString step;
  std::vector<Uuid> clipAssets;
  std::vector<std::int64_t> durations;
  std::size_t selected = 0;
  // The snapshot with its project and selection emptied, since both hold clip ids that differ from
  // one run to the next when a command makes clips.
  Observed rest;
  std::vector<QString> windows;

  bool operator==(const Outcome&) const = default;
};

// The clips are read before the project is emptied, and the selection's size before the selection
// is. Duplicating two clips twice gives different ids but the same assets in the same order, the
// same durations and the same number selected, so the two outcomes match.
Outcome outcomeOf(std::pair<Observed, std::vector<QString>> result, const QString& step) {
  Outcome outcome;
  outcome.step = step;
  outcome.rest = std::move(result.first);
  outcome.windows = std::move(result.second);
  for (const Clip& clip : outcome.rest.project.clips) {
    outcome.clipAssets.push_back(clip.assetID);
    outcome.durations.push_back(clip.durationFrames);
  }
  outcome.selected = outcome.rest.selection.size();
  outcome.rest.project = {};
  outcome.rest.selection = {};
  return outcome;
}

QAction* itemOf(QMenu& menu, const QString& title) {
  // Lets the menu fill or update itself before the search. Titles must match exactly here, unlike
  // in contextItem, which matches a prefix.
  emit menu.aboutToShow();
  for (QAction* action : menu.actions())
    if (titleOf(action) == title) return action;
  return nullptr;
}

TEST_F(EveryCommandTest, KeysContextMenusAndPanelButtonsDoWhatTheirMenuItemDoes) {
  std::map<QString, QAction*> items;
  for (const auto& [path, action] : leafItems()) items[path] = action;
  // Takes a full path or the end of one. The " > " in front of the ending keeps "By Name" from
  // matching inside a longer title; if several paths fit, the first in the map's sorted order is
  // returned.
  auto menuItem = [&](const QString& ending) -> QAction* {
    for (const auto& [path, action] : items)
      if (path == ending || path.endsWith(QStringLiteral(" > ") + ending)) return action;
    return nullptr;
  };

  struct Route {
    // Also handed to prepare(), whose cases compare full paths, so a route that needs preparing
    // must give the whole path here.
    QString menuItem;  // the item's path, or its end
    QString way;
    std::function<void()> run;
  };
  std::vector<Route> routes;

  // Every single key the router serves, pressed in the window.
  for (const Shortcut& shortcut : ShortcutCatalog::all()) {
    if (!shortcut.isPlainKey() || !workspaceCommand(shortcut.id)) continue;
    const QString keyText = QString::fromStdString(shortcut.chord.description());
    QString path;
    for (const auto& [each, action] : items)
      if (action->text().section(QLatin1Char('\t'), 1) == keyText) path = each;
    ASSERT_FALSE(path.isEmpty()) << "no item shows " << keyText.toStdString();
    const QKeyCombination key = keySequence(shortcut.chord)[0];
    routes.push_back({path, QStringLiteral("the key ") + keyText, [this, key] {
                        QTest::keyClick(window, key.key(), key.keyboardModifiers());
                      }});
  }

  Workspace& w = *workspace();
  // Builds the menu anew each time the route runs, so it reflects the state at that moment, and
  // keeps it alive until the action has been triggered. ASSERT_NE and FAIL leave just this lambda;
  // the test goes on and reports the failure.
  auto contextItem = [this](std::function<QMenu*()> make, QString prefix) {
    return [this, make, prefix] {
      std::unique_ptr<QMenu> menu(make());
      ASSERT_NE(menu, nullptr);
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && withoutMnemonic(action->text()).startsWith(prefix)) {
          action->trigger();
          return;
        }
      }
      FAIL() << "no context item " << prefix.toStdString();
    };
  };
  // Copied by value, because the routes run after edits and undos that may replace the workspace's
  // asset list. It is the asset SetUp selects in the bin, so the bin's menu and the menu bar work
  // on the same photo.
  const MediaAsset photo = *std::find_if(w.assets().begin(), w.assets().end(),
                                         [](const MediaAsset& a) { return a.id == assetID(2); });
  const auto binMenu = [this, photo] {
    return BinContextMenu::make(*workspace(), photo, BinServices{}, window);
  };
  routes.push_back({QStringLiteral("Clip > Add to Timeline"), QStringLiteral("the bin's menu"),
                    contextItem(binMenu, QStringLiteral("Add to Timeline"))});
  routes.push_back({QStringLiteral("File > Relink Offline Media…"),
                    QStringLiteral("the bin's menu"),
                    contextItem(binMenu, QStringLiteral("Relink All Offline Media"))});

  auto* canvas = window->findChild<TimelinePanel*>()->timelineView()->canvas();
  const TimelineMetrics metrics = TimelineMetrics::forSize(TextSize::medium);
  const auto clipMenu = [this, canvas, metrics] {
    // The x of frame 15 is worked out from the layout at each call, since commands can zoom or
    // scroll; the y is the middle of the clip lane.
    const double x = workspace()->editor().layout().xOfFrame(15);
    return canvas->makeContextMenu(QPoint(
        static_cast<int>(x), static_cast<int>(metrics.clipLaneTop + metrics.clipLaneHeight / 2)));
  };
  for (const auto& [item, prefix] :
       {std::pair{"Edit > Duplicate", "Duplicate 2 Clips"},
        std::pair{"Edit > Delete", "Delete 2 Clips"},
        std::pair{"Clip > Set Duration…", "Set Duration…"},
        std::pair{"Clip > Apply Default Transition", "Apply Default Transition"},
        std::pair{"Clip > Remove Transition", "Remove Transition"}}) {
    routes.push_back({item, "the timeline's menu", contextItem(clipMenu, prefix)});
  }
  const auto backgroundMenu = [canvas] { return canvas->makeContextMenu(QPoint(5, 5)); };
  routes.push_back({"Edit > Select All", "the timeline's menu",
                    contextItem(backgroundMenu, "Select All Clips")});

  auto* monitor = window->findChild<ProgramMonitorPanel*>();
  // This menu is built once and its actions are triggered later, so each route's lambda shares
  // ownership of it to keep the actions alive.
  auto more = std::make_shared<QMenu>();
  MonitorControls::addMoreItems(*more, &w, std::make_shared<MonitorActions>(monitor->actions()));
  for (const auto& [item, title] :
       {std::pair{"Playback > Loop Playback", "Loop Playback"},
        std::pair{"View > Show Safe Area Guides", "Safe Area Guides"},
        std::pair{"File > Export Frame…", "Export Frame…"},
        std::pair{"View > Monitor Zoom > 100% (Actual Pixels)", "100% (Actual Pixels)"},
        std::pair{"View > Playback Quality > Half Resolution", "Half Resolution"}}) {
    QAction* action = itemOf(*more, QString::fromUtf8(title));
    ASSERT_NE(action, nullptr) << title;
    routes.push_back({item, "the monitor's More menu", [action, more] { action->trigger(); }});
  }

  auto* transport = window->findChild<TransportBar*>();
  const auto& buttons = transport->iconButtons(transport->chosenRow());
  // Paired with the buttons by position: the names must follow the row's button order, and a
  // further button in the row would need a further entry here.
  const char* transportItems[] = {"Playback > Go to Start", "Playback > Step Back",
                                  "Playback > Step Forward", "Playback > Go to End"};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    QAbstractButton* button = buttons[i];
    routes.push_back({transportItems[i], "the transport bar", [button] { button->click(); }});
  }
  QAbstractButton* play = transport->playButton(transport->chosenRow());
  routes.push_back({"Playback > Play", "the transport bar", [play] { play->click(); }});

  auto* panel = window->findChild<TimelinePanel*>();
  using ToolButton = std::pair<const char*, QAbstractButton*>;
  for (const auto& [item, button] :
       {ToolButton{"View > Snap Playhead to Cuts", panel->snapButton()},
        ToolButton{"View > Zoom In", panel->zoomInButton()},
        ToolButton{"View > Zoom Out", panel->zoomOutButton()},
        ToolButton{"View > Zoom to Fit", panel->zoomToFitButton()}}) {
    routes.push_back({item, "the timeline's toolbar", [button] { button->click(); }});
  }

  auto* bin = window->findChild<MediaBinPanel*>();
  routes.push_back({QStringLiteral("View > Media Bin > As List"),
                    QStringLiteral("the bin's header"), [bin] { bin->listButton()->click(); }});
  routes.push_back({QStringLiteral("File > Import…"), QStringLiteral("the bin's header"),
                    [bin] { bin->importButton()->click(); }});

  auto* bar = window->findChild<CommandBar*>();
  routes.push_back({"File > Import…", "the command bar", [bar] { bar->importButton()->click(); }});
  routes.push_back({"File > Export…", "the command bar", [bar] { bar->exportButton()->click(); }});
  for (const char* title :
       {"By Name", "By Date Taken", "By Date Modified", "By File Size", "Reverse Order"}) {
    // Gives just the title, which menuItem finds as the end of a path, so the route does not
    // depend on which submenu holds the sort items.
    routes.push_back({title, "the command bar's sort menu", [bar, title] {
                        QAction* action = itemOf(*bar->sortMenu(), QString::fromUtf8(title));
                        ASSERT_NE(action, nullptr) << title;
                        action->trigger();
                      }});
  }

  for (const Route& route : routes) {
    QAction* action = menuItem(route.menuItem);
    ASSERT_NE(action, nullptr) << route.menuItem.toStdString();
    const std::string what = route.menuItem.toStdString() + " by " + route.way.toStdString();
    prepare(route.menuItem);
    // Serves both runs: restore() followed by the same prepare() brings the window back to this
    // state before the second way is tried.
    const Observed before = observe();
    const auto menuResult = run([action] { action->trigger(); }, before, route.menuItem);
    EXPECT_TRUE(menuResult.first != before || !menuResult.second.empty())
        << what << ": the item did nothing";
    // The undo text has to be read before restore(), which undoes the step it names.
    Outcome byMenu = outcomeOf(menuResult, window->undoStack().undoText());
    restore();
    prepare(route.menuItem);
    const auto otherResult = run(route.run, before, route.way);
    Outcome byOther = outcomeOf(otherResult, window->undoStack().undoText());
    restore();
    // Covers Play, where the rate is set afterwards, as well as Stop, where it was set by
    // prepare(). The layout is dropped with the playhead because the view can scroll along during
    // playback.
    if (before.rate != 0 || byMenu.rest.rate != 0 || byOther.rest.rate != 0) {
      // Playing before or after, the playhead moves on for as long as each run takes; where it
      // stops is not compared.
      for (Outcome* each : {&byMenu, &byOther}) {
        each->rest.playhead = 0;
        each->rest.layout = {};
      }
    }
    EXPECT_TRUE(byOther == byMenu) << what;
  }
}

TEST_F(EveryCommandTest, HelpWelcomeShowsTheFirstWelcomePageOnALaterLaunch) {
  ASSERT_TRUE(Preferences::shared().hasCompletedOnboarding());
  QAction* welcome = item(QStringLiteral("Help > Welcome to Quorvale…"));
  ASSERT_NE(welcome, nullptr);
  // The page may appear after the trigger returns, so shownChild waits for its title by object
  // name; the model is then checked for null before its page is read.
  welcome->trigger();
  const QLabel* title = shownChild<QLabel>(QStringLiteral("welcome.title"));
  ASSERT_NE(title, nullptr) << "no welcome page";
  ASSERT_NE(WelcomeFlow::of(*workspace()).model(), nullptr);
  EXPECT_EQ(WelcomeFlow::of(*workspace()).model()->page(), WelcomePage::intent);
  EXPECT_FALSE(title->text().isEmpty());
  restore();
}

TEST_F(EveryCommandTest, AboutNamesTheVersionTheBuildDeclares) {
  // The expected version is read from the build's own file when the test runs, so a new version
  // number needs no change here.
  QFile lists(QStringLiteral(QUORVALE_TEST_DATA_DIR "/../CMakeLists.txt"));
  ASSERT_TRUE(lists.open(QIODevice::ReadOnly));
  // Captures digits and dots only: "project(Quorvale VERSION 1.2.3 ..." gives "1.2.3", and the box
  // must then read exactly "Quorvale 1.2.3".
  const auto declared = QRegularExpression(QStringLiteral(R"(project\(Quorvale VERSION ([0-9.]+))"))
                            .match(QString::fromUtf8(lists.readAll()));
  ASSERT_TRUE(declared.hasMatch());
  QAction* about = item(QStringLiteral("Help > About Quorvale"));
  ASSERT_NE(about, nullptr);
  about->trigger();
  const QMessageBox* box = shownChild<QMessageBox>(QStringLiteral("aboutBox"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("Quorvale ") + declared.captured(1));
  restore();
}

}  // namespace app_commands_every_item_test
}  // namespace quorvale::app
