/*
 * Tests the menus through a real menu bar, from the exact text and keys of the items to what
 * triggering them does. Bar builds a window with its own File and Edit menus, installs the
 * commands into it and finds actions by their shown titles. Most tests set up a project, wrap it
 * in a workspace fixture, build a Bar on that fixture and then read enabled and checked states or
 * compare the project, undo stack and editor afterwards. The fixture comes before the Bar in each
 * test, so the Bar is destroyed while its workspace still exists.
 */
#include "app/shell/app_commands.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/keys/key_chord_bridge.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/onboarding/key_caps.hpp"
#include "app/shell/shortcut_sheet.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/editor/shortcut_catalog.hpp"

namespace quorvale::app {
namespace app_commands_test {

using testing::clipID;
using testing::timeline;
using testing::WorkspaceFixture;

// Tests name items by title alone, without the marked letter or the key after the tab: "Import…"
// finds the item whose text is "&Import…", a tab and "Ctrl+I".
QString titleOf(const QAction* action) {
  return shownTitle(*action);
}

// A document window's own File and Edit menus, as the window builds them, and its bar.
struct Bar {
  // A null fixture leaves the commands without a workspace, which is a state of its own to test.
  // The preferences are passed separately because they are needed in that case too.
  explicit Bar(WorkspaceFixture* fixture, Preferences& preferences)
      : commands(window, preferences) {
    // The menus are filled before the commands are installed, because the File groups go in
    // between these items: Import after Open Recent, and Relink and Export after Save As.
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    for (const char* title : {"New", "Open\u2026"}) file->addAction(QString::fromUtf8(title));
    file->addMenu(QStringLiteral("Open Recent"));
    file->addSeparator();
    for (const char* title : {"Close", "Save", "Save As\u2026"}) file->addAction(title);
    file->addSeparator();
    file->addAction(QStringLiteral("Quit"));
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("Edit"));
    edit->addAction(QStringLiteral("Undo"));
    edit->addAction(QStringLiteral("Redo"));
    // Installation comes before the workspace is set, so the items exist first and then have to
    // take up the workspace's state.
    commands.install(*window.menuBar(), *file, *edit);
    if (fixture) commands.setWorkspace(fixture->workspace.get());
  }

  // The action at a path of titles ("Clip", "Fit", "Fill").
  QAction* at(const QStringList& path) const {
    // Goes down one level for each title. A title that is not found ends the search with null, and
    // an empty path gives null as well. The result can be an item or the action that holds a
    // submenu, whose menu the tick test then reads.
    QList<QAction*> actions = window.menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& title : path) {
      found = nullptr;
      for (QAction* a : actions) {
        // Separators are skipped before titles are compared. There is no early exit, so of two
        // items with the same title the last one is returned.
        if (!a->isSeparator() && titleOf(a) == title) found = a;
      }
      if (!found) return nullptr;
      if (found->menu()) actions = found->menu()->actions();
    }
    return found;
  }

  // A failed ASSERT returns from this helper alone and the calling test goes on. Triggering a
  // disabled QAction does nothing, so the paths that tests expect to act have to be enabled.
  void trigger(const QStringList& path) const {
    QAction* action = at(path);
    ASSERT_NE(action, nullptr) << path.join(QLatin1String(" > ")).toStdString();
    action->trigger();
  }

  bool enabled(const QStringList& path) const {
    QAction* action = at(path);
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. A
    // missing item is reported and then counts as disabled.
    EXPECT_NE(action, nullptr) << path.join(QLatin1String(" > ")).toStdString();
    return action && action->isEnabled();
  }

  // Declared before the commands, which are constructed with it. Members are destroyed in reverse
  // order, so the commands go before the window they refer to.
  QMainWindow window;
  AppCommands commands;
};

// Writes a menu as indented lines: a dash for a separator, an arrow after a submenu's title, and
// two more spaces for each level below it. The raw text is kept, so the marked letters and the key
// after the tab are compared too.
void walk(const QMenu& menu, const QString& indent, QStringList& out) {
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) {
      out << indent + QStringLiteral("-");
    } else if (a->menu()) {
      out << indent + a->text() + QStringLiteral(" \u25B8");
      walk(*a->menu(), indent + QStringLiteral("  "), out);
    } else {
      QString line = indent + a->text();
      // The brackets show the shortcut that the action itself holds, apart from the key in its
      // text. Cut has brackets and no key text, while Delete shows Backspace without brackets
      // because its action holds no shortcut.
      if (!a->shortcut().isEmpty()) line += QStringLiteral(" [") + a->shortcut().toString() + "]";
      out << line;
    }
  }
}

// The fixture has an empty timeline and no soundtrack, which fixes the titles that follow the
// state: Sort Timeline, Choose Soundtrack and Play.
TEST(AppCommands, TheBarHoldsEveryCommandOnceInOrderWithItsPrimaryChord) {
  WorkspaceFixture f;
  Bar bar(&f, f.preferences);
  QStringList titles;
  for (QAction* a : bar.window.menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles.join(QLatin1Char(',')),
            QStringLiteral("&File,&Edit,&View,&Clip,&Sequence,&Playback,&Window,&Help"));

  QStringList lines;
  for (QAction* a : bar.window.menuBar()->actions()) {
    if (shownTitle(*a) == QStringLiteral("Window")) continue;  // lists the open windows
    lines << a->text();
    walk(*a->menu(), QStringLiteral("  "), lines);
  }
  // The raw string holds real tabs between title and key, and typographic signs in the shown keys:
  // Zoom Out shows a minus sign in its text and a plain hyphen in the brackets. An editor that
  // turns tabs into spaces would break the comparison.
  const QString expected = QString::fromUtf8(R"(&File
  &New	Ctrl+N [Ctrl+N]
  &Open…	Ctrl+O [Ctrl+O]
  Open &Recent ▸
  -
  &Import…	Ctrl+I [Ctrl+I]
  -
  &Close [Ctrl+W]
  &Save	Ctrl+S [Ctrl+S]
  Save &As…
  -
  Relink Offline &Media…
  &Export…	Ctrl+E [Ctrl+E]
  Export &Frame…	Ctrl+Shift+E [Ctrl+Shift+E]
  -
  &Quit [Ctrl+Q]
&Edit
  &Undo	Ctrl+Z [Ctrl+Z]
  &Redo	Ctrl+Shift+Z [Ctrl+Shift+Z]
  -
  &Cut [Ctrl+X]
  C&opy [Ctrl+C]
  &Paste [Ctrl+V]
  -
  &Delete	Backspace
  Dup&licate	Ctrl+Shift+D [Ctrl+Shift+D]
  -
  &Select All	Ctrl+A [Ctrl+A]
  Deselect &All	Ctrl+Shift+A [Ctrl+Shift+A]
  S&elect Previous	Ctrl+← [Ctrl+Left]
  Select &Next	Ctrl+→ [Ctrl+Right]
  Extend Selection &to Previous	Ctrl+Shift+← [Ctrl+Shift+Left]
  E&xtend Selection to Next	Ctrl+Shift+→ [Ctrl+Shift+Right]
  Add or Re&move from Selection	Ctrl+Space [Ctrl+Space]
  -
  Pre&ferences… [Ctrl+,]
&View
  &Clip Inspector	Ctrl+1 [Ctrl+1]
  &Sequence Inspector	Ctrl+2 [Ctrl+2]
  &Audio Inspector	Ctrl+3 [Ctrl+3]
  &Overlays Inspector	Ctrl+4 [Ctrl+4]
  &Next Panel	F6
  &Previous Panel	Shift+F6
  -
  &Zoom In	Ctrl+= [Ctrl+=]
  Zoo&m Out	Ctrl+− [Ctrl+-]
  Zoom &to Fit	\
  -
  Show &Frame Numbers
  Snap P&layhead to Cuts
  Media &Bin ▸
    &As Grid
    As &List
  Mon&itor Zoom ▸
    &Fit in Window
    &100% (Actual Pixels)
  Playback &Quality ▸
    &Auto (Match Monitor)
    &Full Resolution
    &Half Resolution
    &Quarter Resolution
  Show Safe Area &Guides
  -
  T&ext Size ▸
    &Small
    &Medium
    &Large
&Clip
  &Add to Timeline	Return
  &Set Duration…
  &Move Clip Earlier	Alt+← [Alt+Left]
  Move &Clip Later	Alt+→ [Alt+Right]
  -
  &Fit ▸
    &Sequence Default
    -
    &Fit
    F&ill
    S&tretch
  &Rotate 90° Left	Ctrl+Alt+[ [Ctrl+Alt+[]
  Rotate &90° Right	Ctrl+Alt+] [Ctrl+Alt+]]
  Flip Hori&zontal
  Flip &Vertical
  -
  M&otion ▸
    &None
    &Zoom In
    Zoom &Out
    &Pan Left
    Pan &Right
    Pan &Up
    Pan &Down
  A&lternate Motion on All Clips
  Ra&ndomise Motion on All Clips
  Loo&k ▸
    &None
    &Mono
    N&oir
    &Sepia
    &Chrome
    &Fade
    &Instant
    &Process
    &Transfer
    Ton&al
  R&eset Colour
  Remove Ca&ption
  Reset Clip Settin&gs
  -
  Appl&y Default Transition	Ctrl+D [Ctrl+D]
  Apply Defa&ult Transition to All Cuts
  Remove &Transition
  -
  Sort T&imeline ▸
    &By Name
    By &Date Taken
    By Date &Modified
    By &File Size
  Reverse Or&der
  S&huffle
&Sequence
  &Sequence Settings
  &Canvas ▸
    &1080p 16:9 (1920 × 1080)
    &4K UHD (3840 × 2160)
    &720p (1280 × 720)
    &Vertical 9:16 (1080 × 1920)
    &Square 1:1 (1080 × 1080)
    &Portrait 4:5 (1080 × 1350)
    &Classic 4:3 (1440 × 1080)
    Photo &3:2 (1620 × 1080)
    -
    &Match First Image
    Swap &Width and Height
  &Frame Rate ▸
    &12 fps
    15 &fps
    &23.976 fps
    2&4 fps
    2&5 fps
    29.&97 fps
    &30 fps
    4&8 fps
    5&0 fps
    59.94 f&ps
    &60 fps
    -
    &Keep Frame Counts
    Keep &Durations
  -
  &Apply Default Duration to All Clips
  Fit &to Duration…
  -
  C&hoose Soundtrack…
  &Remove Soundtrack
  &Mute Soundtrack
  &Loop Soundtrack
  F&it Clips to Audio
  -
  &Burn-in
  &Watermark
&Playback
  &Play	Space
  Play &Reverse	J
  &Stop	K
  Play &Forward	L
  -
  Step &Back	←
  S&tep Forward	→
  Step Back &10 Frames	Shift+←
  St&ep Forward 10 Frames	Shift+→
  Previous &Cut	↑
  &Next Cut	↓
  &Go to Start	Home
  G&o to End	End
  -
  &Loop Playback
&Help
  &Welcome to Quorvale…
  &Take the Tour
  -
  &Keyboard Shortcuts	Ctrl+/ [Ctrl+/]
  -
  &Open Sample Project
  -
  &About Quorvale)");
  // Compared as one string, so an added, missing or moved item fails here even if each single item
  // is right.
  EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), expected.toStdString());

  // Each catalog id once, with its primary chord; no key sequence twice.
  std::map<ShortcutID, int> seen;
  // insert reports false in second when the sequence is already there, which is how a key bound to
  // two items is caught.
  std::set<QString> sequences;
  // A std::function captured by reference, so that the lambda can call itself for submenus.
  std::function<void(const QMenu&)> collect = [&](const QMenu& menu) {
    for (QAction* a : menu.actions()) {
      if (a->menu()) collect(*a->menu());
      if (!a->shortcut().isEmpty()) {
        EXPECT_TRUE(sequences.insert(a->shortcut().toString()).second) << a->text().toStdString();
      }
      // A shortcut, or the text after the tab of a key the router serves.
      const QString tabText = a->text().section(QLatin1Char('\t'), 1);
      for (const Shortcut& s : ShortcutCatalog::all()) {
        // With a shortcut on the action, the key sequences are compared. Without one, the key text
        // must be non-empty and equal the chord's description, so an item that shows no key at all
        // matches nothing.
        const bool shown = a->shortcut().isEmpty() ? !tabText.isEmpty() && tabText.toStdString() ==
                                                                               s.chord.description()
                                                   : a->shortcut() == keySequence(s.chord);
        if (shown) ++seen[s.id];
      }
    }
  };
  for (QAction* a : bar.window.menuBar()->actions()) collect(*a->menu());
  // Looking up an id that was not seen adds it with a count of 0, so a catalog command missing
  // from the menus fails just like one shown twice.
  for (const Shortcut& s : ShortcutCatalog::all()) {
    EXPECT_EQ(seen[s.id], 1) << s.chord.description();
  }
}

// One row of an enabling table: the titles that lead to an item and whether it should be enabled.
struct Enabling {
  QStringList path;
  bool enabled;
};

// Every row is checked even after one fails, and the state name in the message tells which setup
// the row belongs to.
void expectEnabling(const Bar& bar, const std::vector<Enabling>& table, const char* state) {
  for (const auto& row : table) {
    EXPECT_EQ(bar.enabled(row.path), row.enabled)
        << state << ": " << row.path.join(QLatin1String(" > ")).toStdString();
  }
}

// The letter an item's text marks, or none.
std::optional<QChar> markedLetter(const QString& text) {
  // Stops one short of the end, since a mark needs a letter after it. A trailing & therefore marks
  // nothing, and an empty text never enters the loop.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    // Lowered because a letter chooses an item whatever its case, so &Fit and &fade would clash.
    if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toLower();
    // A doubled & stands for a plain one and is stepped over as a pair. In "A&&B &C" the pair at 1
    // and 2 is skipped, and the mark at 5 gives c.
    ++i;
  }
  return std::nullopt;
}

void expectLettersOfTheirOwn(const QMenu& menu, const QString& path) {
  // A new set for each menu, so letters may repeat between a menu and its submenu: F marks the Fit
  // submenu under Clip and again the Fit item inside it.
  QSet<QChar> taken;
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) continue;
    const QString where = path + QStringLiteral(" > ") + shownTitle(*a);
    const std::optional<QChar> letter = markedLetter(a->text());
    // An expectation and not a stop, so the remaining items are still checked. The test below then
    // keeps an item without a letter from being read.
    EXPECT_TRUE(letter.has_value()) << where.toStdString();
    if (letter) {
      EXPECT_FALSE(taken.contains(*letter)) << where.toStdString();
      taken.insert(*letter);
    }
    if (a->menu()) expectLettersOfTheirOwn(*a->menu(), where);
  }
}

// Every item of every menu and submenu can be chosen with a letter, none shared in its menu.
TEST(AppCommands, EveryItemOfEveryMenuHasALetterOfItsOwn) {
  WorkspaceFixture f(timeline(3));
  Bar bar(&f, f.preferences);
  // Starts from the menus, so the letters of the bar's own titles are not compared here. The first
  // test fixes those by their exact text.
  for (QAction* a : bar.window.menuBar()->actions()) expectLettersOfTheirOwn(*a->menu(), a->text());
}

// The text after an item's tab, the key the menu shows.
QString shownKey(const QAction& action) {
  // Empty when the text has no tab, as for Cut, whose key is bound but not spelled out in its
  // text.
  const qsizetype tab = action.text().indexOf(u'\t');
  return tab < 0 ? QString() : action.text().mid(tab + 1);
}

// Every item bound to a key of the catalog shows that key as the keyboard shortcut sheet's key
// caps spell it: "Ctrl+←", never "Ctrl+Left"; "Ctrl+−", never "Ctrl+-". Every key on the sheet
// is some item's, as the sheet says.
TEST(AppCommands, EveryCatalogKeyReadsAsTheShortcutSheetSpellsIt) {
  testing::installTheme();
  WorkspaceFixture f(timeline(3));
  Bar bar(&f, f.preferences);
  // Keyed by description because both sides can produce one: the chords on the key caps and the
  // chord read back from a menu item.
  std::map<std::string, QString> onTheSheet;  // by the chord's description
  ShortcutSheet sheet;
  for (const KeyCaps* caps : sheet.findChildren<KeyCaps*>())
    for (const KeyChord& chord : caps->chords())
      onTheSheet[chord.description()] = KeyCaps::capText(chord);
  // Without this check an empty sheet would let the rest pass, since both loops would have nothing
  // to compare.
  ASSERT_FALSE(onTheSheet.empty());

  std::set<std::string> inTheMenus;
  std::vector<const QMenu*> menus;
  for (QAction* a : bar.window.menuBar()->actions()) menus.push_back(a->menu());
  // Walks the menus with a list of those still to visit instead of recursion. The order does not
  // matter, because the results go into a set.
  while (!menus.empty()) {
    const QMenu* menu = menus.back();
    menus.pop_back();
    for (QAction* item : menu->actions()) {
      if (item->menu()) menus.push_back(item->menu());
      const auto chord = keyChord(*item);
      // Items without a key are passed over, and below so are items whose key is not on the sheet.
      if (!chord) continue;
      const auto onSheet = onTheSheet.find(chord->description());
      if (onSheet == onTheSheet.end()) continue;
      inTheMenus.insert(onSheet->first);
      EXPECT_EQ(shownKey(*item), onSheet->second) << shownTitle(*item).toStdString();
    }
  }
  // The check in the other direction: each key on the sheet must have been found on at least one
  // item, so the sheet cannot list a key that the menus lack.
  for (const auto& [chord, text] : onTheSheet)
    EXPECT_TRUE(inTheMenus.contains(chord)) << text.toStdString();
}

// Covers the three kinds of item without a workspace: those disabled by their condition, those
// that change shared preferences, and those that stay enabled but do nothing.
TEST(AppCommands, WithoutAWorkspaceOnlyTheSharedAndTextItemsAct) {
  Preferences preferences{std::filesystem::path{}};
  // Widgets need an application object before they are created, so it stands ahead of the Bar. It
  // is also destroyed after it.
  qt_test::TestApplication application;
  Bar bar(nullptr, preferences);
  // Fill and Swap Width and Height are disabled through their submenus, and Swap's own condition
  // is always. Cut, Copy, Paste and Select All stay enabled because they can serve a text field.
  expectEnabling(bar,
                 {{{"File", "Import\u2026"}, false},
                  {{"File", "Relink Offline Media\u2026"}, false},
                  {{"File", "Export\u2026"}, false},
                  {{"File", "Export Frame\u2026"}, false},
                  {{"Edit", "Delete"}, false},
                  {{"Edit", "Duplicate"}, false},
                  {{"Edit", "Deselect All"}, false},
                  {{"Edit", "Cut"}, true},
                  {{"Edit", "Copy"}, true},
                  {{"Edit", "Paste"}, true},
                  {{"Edit", "Select All"}, true},
                  {{"Clip", "Add to Timeline"}, false},
                  {{"Clip", "Fit", "Fill"}, false},
                  {{"Clip", "Shuffle"}, false},
                  {{"Sequence", "Sequence Settings"}, false},
                  {{"Sequence", "Canvas", "Swap Width and Height"}, false},
                  {{"Sequence", "Burn-in"}, false},
                  {{"View", "Clip Inspector"}, false},
                  {{"View", "Monitor Zoom"}, false},
                  {{"View", "Zoom In"}, true},
                  {{"View", "Text Size", "Large"}, true},
                  {{"Playback", "Play"}, true},
                  {{"Help", "Take the Tour"}, false}},
                 "no workspace");
  // The ticks are asked for with a null workspace too. Monitor Zoom falls back to fit and ticks
  // that choice, while the inspector and canvas conditions answer false.
  EXPECT_TRUE(bar.at({"View", "Monitor Zoom", "Fit in Window"})->isChecked());
  EXPECT_FALSE(bar.at({"View", "Sequence Inspector"})->isChecked());
  EXPECT_FALSE(bar.at({"Sequence", "Canvas", "1080p 16:9 (1920 \u00D7 1080)"})->isChecked());
  // The shared settings still change; the rest do nothing.
  bar.trigger({"View", "Text Size", "Large"});
  EXPECT_EQ(preferences.textSize(), TextSize::large);
  EXPECT_TRUE(bar.at({"View", "Text Size", "Large"})->isChecked());
  bar.trigger({"View", "Snap Playhead to Cuts"});
  // Takes the branch that writes the preference directly. Snapping starts on, so one trigger turns
  // it off.
  EXPECT_FALSE(preferences.snapping());
  // This and the next trigger have no result to compare. They check that an enabled item runs
  // through with a null workspace.
  bar.trigger({"View", "Zoom In"});
  bar.trigger({"Playback", "Play Forward"});
}

// Each case builds a project, a selection and an active panel, and then reads a few items that
// this state is meant to tell apart.
TEST(AppCommands, ClipAndSequenceItemsFollowTheWindowsState) {
  struct Case {
    const char* state;
    std::uint32_t clips;
    std::vector<std::uint32_t> selected;
    // The clip whose outgoing transition is selected. Like the selected clips it counts from 1,
    // and the loop subtracts 1 for clipID and for the index into the project.
    std::optional<std::uint32_t> transition;
    bool binActiveWithTwo = false;
    bool soundtrack = false;
    std::vector<Enabling> table;
  };
  // With only a transition selected, Flip Horizontal is enabled through the inspected clip, while
  // Set Duration and Duplicate, which ask for selected clips, are not. With a soundtrack and no
  // clips, Mute is enabled and Fit Clips to Audio is not.
  const std::vector<Case> cases{
      {"one clip selected",
       1,
       {1},
       {},
       false,
       false,
       {{{"Clip", "Fit"}, true},
        {{"Clip", "Fit", "Fill"}, true},
        {{"Clip", "Rotate 90\u00B0 Left"}, true},
        {{"Clip", "Set Duration\u2026"}, true},
        {{"Clip", "Remove Caption"}, false},
        {{"Clip", "Apply Default Transition"}, false},
        {{"Clip", "Sort Timeline"}, false},
        {{"Clip", "Sort Timeline", "By Name"}, false},
        {{"Clip", "Shuffle"}, false},
        {{"Edit", "Delete"}, true},
        {{"Edit", "Duplicate"}, true},
        {{"File", "Export\u2026"}, true}}},
      {"only a transition",
       3,
       {},
       1,
       false,
       false,
       {{{"Clip", "Flip Horizontal"}, true},
        {{"Clip", "Set Duration\u2026"}, false},
        {{"Clip", "Remove Transition"}, true},
        {{"Edit", "Delete"}, true},
        {{"Edit", "Duplicate"}, false}}},
      {"bin active with two items",
       3,
       {},
       {},
       true,
       false,
       {{{"Edit", "Delete"}, true},
        {{"Clip", "Add to Timeline"}, true},
        {{"Clip", "Fit"}, false},
        {{"Clip", "Alternate Motion on All Clips"}, true}}},
      {"no soundtrack",
       2,
       {},
       {},
       false,
       false,
       {{{"Sequence", "Choose Soundtrack\u2026"}, true},
        {{"Sequence", "Remove Soundtrack"}, false},
        {{"Sequence", "Mute Soundtrack"}, false},
        {{"Sequence", "Loop Soundtrack"}, false},
        {{"Sequence", "Fit Clips to Audio"}, false},
        {{"Edit", "Delete"}, false}}},
      {"soundtrack, empty timeline",
       0,
       {},
       {},
       false,
       true,
       {{{"Sequence", "Replace Soundtrack\u2026"}, true},
        {{"Sequence", "Mute Soundtrack"}, true},
        {{"Sequence", "Loop Soundtrack"}, true},
        {{"Sequence", "Fit Clips to Audio"}, false},
        {{"Sequence", "Apply Default Duration to All Clips"}, false},
        {{"File", "Export\u2026"}, false},
        {{"File", "Export Frame\u2026"}, false}}},
  };
  for (const Case& c : cases) {
    Project project = timeline(c.clips, 30);
    // The transition has to be in the project before the fixture takes it over. The editor's
    // selection further down refers to it by the clip it leaves.
    if (c.transition) {
      project.clips.modify(*c.transition - 1, [](Clip& clip) {
        clip.transitionOut =
            Transition{.kind = TransitionKind::crossDissolve, .durationFrames = 10};
      });
    }
    if (c.soundtrack)
      project.soundtrack = Soundtrack{.path = "/Music/song.m4a", .durationSeconds = 20};
    WorkspaceFixture f(std::move(project));
    Bar bar(&f, f.preferences);
    IDSet selection;
    for (auto n : c.selected) selection.insert(clipID(n - 1));
    f.workspace->editor().setSelection(selection);
    if (c.transition) f.workspace->editor().setSelectedTransitionClipID(clipID(*c.transition - 1));
    if (c.binActiveWithTwo) {
      f.workspace->editor().setBinSelection({testing::assetID(1), testing::assetID(2)});
      f.workspace->editor().setActivePanel(WorkspacePanel::bin);
    }
    expectEnabling(bar, c.table, c.state);
    if (c.binActiveWithTwo) {
      // The bin selection stays as it was and only the active panel changes, so this pins down the
      // panel part of Delete's condition.
      f.workspace->editor().setActivePanel(WorkspacePanel::timeline);
      EXPECT_FALSE(bar.enabled({"Edit", "Delete"})) << "bin selection, timeline active";
    }
  }
}

// Each case triggers one item on three clips of 30 frames and checks the undo stack: one step with
// the expected name, or none when the edit changes nothing.
TEST(AppCommands, EachEditLeavesItsNamedStepOrNone) {
  struct Case {
    const char* what;
    // Changes the project before the workspace exists, so the preparation leaves no undo step and
    // the count afterwards belongs to the triggered item.
    std::function<void(Project&)> prepare;
    std::vector<std::uint32_t> selected;
    std::optional<std::uint32_t> transition;
    QStringList path;
    QString undo;  // empty: no step
    // Optional, for cases where the name of the undo step is evidence enough. The loop skips an
    // empty one.
    std::function<void(const Project&)> check;
  };
  // Counts clips from 0, unlike the selected list, which counts from 1: onClip(1, ...) changes the
  // clip that selected calls 2.
  auto onClip = [](std::size_t i, std::function<void(Clip&)> change) {
    return [i, change](Project& p) { p.clips.modify(i, change); };
  };
  const std::vector<Case> cases{
      {"motion from amount 0",
       onClip(0, [](Clip& c) { c.motion.amount = 0.0; }),
       {1},
       {},
       {"Clip", "Motion", "Zoom In"},
       "Change Motion",
       [](const Project& p) {
         EXPECT_EQ(p.clips[0].motion.preset, MotionPreset::zoomIn);
         // A preset chosen at amount 0 would show no motion, so the amount is expected to rise to
         // 0.5. The next two cases fix the limits of this: 0.3 is kept, and None leaves 0 alone.
         EXPECT_EQ(p.clips[0].motion.amount.value(), 0.5);
       }},
      {"motion keeps 0.3",
       onClip(0, [](Clip& c) { c.motion.amount = 0.3; }),
       {1},
       {},
       {"Clip", "Motion", "Pan Left"},
       "Change Motion",
       [](const Project& p) { EXPECT_DOUBLE_EQ(p.clips[0].motion.amount.value(), 0.3); }},
      {"None keeps 0",
       onClip(0,
              [](Clip& c) {
                c.motion.amount = 0.0;
                c.motion.preset = MotionPreset::zoomOut;
              }),
       {1},
       {},
       {"Clip", "Motion", "None"},
       "Change Motion",
       [](const Project& p) { EXPECT_EQ(p.clips[0].motion.amount.value(), 0.0); }},
      {"mixed flips become all",
       onClip(1, [](Clip& c) { c.transform.flipHorizontal = true; }),
       {1, 2, 3},
       {},
       {"Clip", "Flip Horizontal"},
       "Flip Horizontal",
       [](const Project& p) {
         // One clip of three starts flipped. If each clip were simply inverted, that one would end
         // up unflipped and fail here.
         for (const Clip& c : p.clips) EXPECT_TRUE(c.transform.flipHorizontal);
       }},
      {"all flipped become none",
       [](Project& p) {
         for (std::size_t i = 0; i < 3; ++i)
           p.clips.modify(i, [](Clip& c) { c.transform.flipVertical = true; });
       },
       {1, 2, 3},
       {},
       {"Clip", "Flip Vertical"},
       "Flip Vertical",
       [](const Project& p) {
         for (const Clip& c : p.clips) EXPECT_FALSE(c.transform.flipVertical);
       }},
      {"a selected transition edits the clip it leaves",
       onClip(1,
              [](Clip& c) {
                // Transition 2 belongs to the clip at index 1, while clip 1, at index 0, is
                // selected as well. The check expects the look on index 1 and none on index 0, so
                // the selected transition decides.
                c.transitionOut =
                    Transition{.kind = TransitionKind::crossDissolve, .durationFrames = 10};
              }),
       {1},
       2,
       {"Clip", "Look", "Sepia"},
       "Change Look",
       [](const Project& p) {
         EXPECT_EQ(p.clips[1].adjust.look, Look::sepia);
         EXPECT_EQ(p.clips[0].adjust.look, Look::none);
       }},
      {"fill on filled clips",
       onClip(0, [](Clip& c) { c.fit = FitMode::fill; }),
       {1},
       {},
       {"Clip", "Fit", "Fill"},
       "",
       {}},
      {"sequence default on default clips",
       {},
       {1},
       {},
       {"Clip", "Fit", "Sequence Default"},
       "",
       {}},
      {"sequence default clears fill",
       onClip(0, [](Clip& c) { c.fit = FitMode::fill; }),
       {1},
       {},
       {"Clip", "Fit", "Sequence Default"},
       "Change Fit",
       [](const Project& p) { EXPECT_FALSE(p.clips[0].fit.has_value()); }},
      {"reset clip settings",
       onClip(0, [](Clip& c) { c.adjust.look = Look::noir; }),
       {1},
       {},
       {"Clip", "Reset Clip Settings"},
       "Reset Clip Settings",
       {}},
      {"rotate left", {}, {1}, {}, {"Clip", "Rotate 90\u00B0 Left"}, "Rotate Left", {}},
      {"default transition",
       {},
       {1},
       {},
       {"Clip", "Apply Default Transition"},
       "Apply Cross Dissolve",
       {}},
      {"sort",
       [](Project& p) {
         // Puts the clips in reverse order so that sorting has something to change. After the sort
         // the clip with id 0 must be first again.
         std::vector<Clip> clips(p.clips.begin(), p.clips.end());
         std::reverse(clips.begin(), clips.end());
         p.clips.assign(std::move(clips));
       },
       {},
       {},
       {"Clip", "Sort Timeline", "By Name"},
       "Sort by Name",
       [](const Project& p) { EXPECT_EQ(p.clips[0].id, clipID(0)); }},
      {"reverse", {}, {}, {}, {"Clip", "Reverse Order"}, "Reverse Order", {}},
      {"4K preset",
       {},
       {},
       {},
       {"Sequence", "Canvas", "4K UHD (3840 \u00D7 2160)"},
       "Use 4K UHD",
       [](const Project& p) {
         // The undo name, Use 4K UHD, carries the name of the preset but not the size shown in the
         // menu title.
         EXPECT_EQ(p.sequence.size(), (PixelSize{3840, 2160}));
       }},
      {"the ticked preset again",
       {},
       {},
       {},
       {"Sequence", "Canvas", "1080p 16:9 (1920 \u00D7 1080)"},
       "",
       {}},
      {"swap",
       {},
       {},
       {},
       {"Sequence", "Canvas", "Swap Width and Height"},
       "Swap Orientation",
       [](const Project& p) {
         EXPECT_EQ(p.sequence.size(), (PixelSize{1080, 1920}));
       }},
      {"swap a square canvas",
       [](Project& p) {
         // With equal sides a swap gives the same canvas, so no undo step is expected.
         p.sequence.setSize({1080, 1080});
       },
       {},
       {},
       {"Sequence", "Canvas", "Swap Width and Height"},
       "",
       {}},
      {"loop off",
       [](Project& p) {
         // The loop starts on, so the one trigger turns it off, and the name of the undo step
         // follows that direction.
         p.soundtrack = Soundtrack{.path = "/Music/a.m4a", .durationSeconds = 9, .loop = true};
       },
       {},
       {},
       {"Sequence", "Loop Soundtrack"},
       "Don't Loop Soundtrack",
       [](const Project& p) { EXPECT_FALSE(p.soundtrack->loop); }},
      {"burn-in off",
       [](Project& p) { p.overlay.burnIn = WorkspaceInspectorEdits::newBurnIn(); },
       {},
       {},
       {"Sequence", "Burn-in"},
       "Remove Burn-in",
       [](const Project& p) { EXPECT_FALSE(p.overlay.burnIn.has_value()); }},
      {"delete", {}, {1, 2}, {}, {"Edit", "Delete"}, "Delete 2 Clips", {}},
      {"duplicate", {}, {1}, {}, {"Edit", "Duplicate"}, "Duplicate Clip", {}},
  };
  for (const Case& c : cases) {
    Project project = timeline(3, 30);
    if (c.prepare) c.prepare(project);
    // The Bar is built new for each case, so neither selection nor undo steps carry over from one
    // case to the next.
    WorkspaceFixture f(project);
    Bar bar(&f, f.preferences);
    IDSet selection;
    for (auto n : c.selected) selection.insert(clipID(n - 1));
    f.workspace->editor().setSelection(selection);
    if (c.transition) f.workspace->editor().setSelectedTransitionClipID(clipID(*c.transition - 1));
    // Runs after the selection is set, because the item's enabled state depends on it and a
    // disabled action would not act.
    bar.trigger(c.path);
    // An empty expected name stands for no step, so the count and the text have to agree: 0 with
    // an empty text, or 1 with the name.
    EXPECT_EQ(f.undo.count(), c.undo.isEmpty() ? 0 : 1) << c.what;
    EXPECT_EQ(f.undo.undoText().toStdString(), c.undo.toStdString()) << c.what;
    // Reads the project back from the document, since the local one is just the starting state
    // handed to the fixture.
    if (c.check) c.check(f.document.project());
  }
}

TEST(AppCommands, TicksFollowTheSequenceAndTheRetimeChoice) {
  struct Case {
    PixelSize size;
    FrameRate rate;
    QString tickedCanvas;  // empty: none
    QString tickedRate;
  };
  // The first case matches on both sides. The second has a size outside the presets, with
  // 30000/1001 ticking 29.97 fps, and the third has a known size and a rate of 20 that is not in
  // the list.
  for (const Case& c : std::vector<Case>{
           {{1920, 1080}, StandardRates::fps23_976, "1080p 16:9 (1920 \u00D7 1080)", "23.976 fps"},
           {{1000, 1000}, FrameRate(30000, 1001), "", "29.97 fps"},
           {{1080, 1920}, FrameRate(20, 1), "Vertical 9:16 (1080 \u00D7 1920)", ""}}) {
    Project project = timeline(2, 30);
    project.sequence.setSize(c.size);
    project.sequence.frameRate = c.rate;
    WorkspaceFixture f(project);
    Bar bar(&f, f.preferences);
    for (const QString& sub : {QStringLiteral("Canvas"), QStringLiteral("Frame Rate")}) {
      QStringList ticked;
      for (QAction* a : bar.at({"Sequence", sub})->menu()->actions()) {
        // The two Keep items share the Frame Rate submenu, and one of them is ticked whatever the
        // rate is, so they are left out.
        if (a->isChecked() && !titleOf(a).startsWith(QStringLiteral("Keep"))) ticked << titleOf(a);
      }
      // Joining the titles also catches an extra tick: two ticked items give a text with a comma
      // that matches neither expectation.
      EXPECT_EQ(ticked.join(','), sub == "Canvas" ? c.tickedCanvas : c.tickedRate);
    }
  }
  WorkspaceFixture f(timeline(2, 30));
  Bar bar(&f, f.preferences);
  EXPECT_TRUE(bar.at({"Sequence", "Frame Rate", "Keep Durations"})->isChecked());
  // Nothing has been chosen yet, although Keep Durations is already ticked: the tick shows the
  // mode in effect.
  EXPECT_FALSE(f.workspace->editor().retimeMode().has_value());
  // Choosing the ticked item does not clear it. It stores the choice, which retimeMode then
  // returns.
  bar.trigger({"Sequence", "Frame Rate", "Keep Durations"});
  EXPECT_EQ(f.workspace->editor().retimeMode(), RetimeMode::durations);
  EXPECT_TRUE(bar.at({"Sequence", "Frame Rate", "Keep Durations"})->isChecked());
  bar.trigger({"Sequence", "Frame Rate", "Keep Frame Counts"});
  EXPECT_FALSE(bar.at({"Sequence", "Frame Rate", "Keep Durations"})->isChecked());
  EXPECT_TRUE(bar.at({"Sequence", "Frame Rate", "Keep Frame Counts"})->isChecked());
}

// Runs on three clips of 30 frames, so the frames go from 0 to 89.
TEST(AppCommands, PlaybackItemsShuttleAndSeekLikeTheirKeys) {
  WorkspaceFixture f(timeline(3, 30));
  Bar bar(&f, f.preferences);
  std::vector<double> rates;
  for (int i = 0; i < 5; ++i) {
    bar.trigger({"Playback", "Play Forward"});
    rates.push_back(f.workspace->playback().rate());
  }
  // Each press doubles the forward rate up to 8, and the fifth press stays there.
  EXPECT_EQ(rates, (std::vector<double>{1, 2, 4, 8, 8}));
  // Titles are matched as they read now, so finding Pause proves that the title has changed.
  EXPECT_NE(bar.at({"Playback", "Pause"}), nullptr);
  bar.trigger({"Playback", "Play Reverse"});
  // Reversing from a rate of 8 goes straight to -1 and does not slow down step by step.
  EXPECT_EQ(f.workspace->playback().rate(), -1);
  bar.trigger({"Playback", "Pause"});
  EXPECT_EQ(f.workspace->playback().rate(), 0);
  EXPECT_NE(bar.at({"Playback", "Play"}), nullptr);
  bar.trigger({"Playback", "Go to End"});
  EXPECT_EQ(f.workspace->editor().playheadFrame(), 89);
  bar.trigger({"Playback", "Step Forward 10 Frames"});
  // Ten frames past the last one would be 99, so the playhead is held at 89. Step Back at frame 0
  // is held in the same way below.
  EXPECT_EQ(f.workspace->editor().playheadFrame(), 89);
  bar.trigger({"Playback", "Go to Start"});
  bar.trigger({"Playback", "Step Back"});
  EXPECT_EQ(f.workspace->editor().playheadFrame(), 0);

  WorkspaceFixture empty;
  Bar emptyBar(&empty, empty.preferences);
  emptyBar.trigger({"Playback", "Go to End"});
  // With no frames there is no last frame to go to, and the playhead has to stay at 0 and not
  // become -1.
  EXPECT_EQ(empty.workspace->editor().playheadFrame(), 0);
}

TEST(AppCommands, ViewAndHelpItemsChangeTheWindowsState) {
  WorkspaceFixture f(timeline(3, 30));
  Bar bar(&f, f.preferences);
  // Key presses reach menu shortcuts only in an active window, so the test shows the window and
  // waits until it is active before it sends keys.
  bar.window.show();
  bar.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&bar.window));
  // Visited out of menu order. After each key all four items are read, so the tick must have left
  // the previous inspector as well as reached the new one.
  const std::vector<std::pair<int, QString>> keys{{Qt::Key_1, "Clip Inspector"},
                                                  {Qt::Key_3, "Audio Inspector"},
                                                  {Qt::Key_4, "Overlays Inspector"},
                                                  {Qt::Key_2, "Sequence Inspector"}};
  for (const auto& [key, title] : keys) {
    QTest::keyClick(&bar.window, Qt::Key(key), Qt::ControlModifier);
    for (const char* each :
         {"Clip Inspector", "Sequence Inspector", "Audio Inspector", "Overlays Inspector"}) {
      EXPECT_EQ(bar.at({"View", each})->isChecked(), title == each) << title.toStdString();
    }
  }
  // Triggered twice because a checkable action flips its own tick when triggered. The tick has to
  // follow the tab that is shown, which is still this one.
  bar.trigger({"View", "Audio Inspector"});
  bar.trigger({"View", "Audio Inspector"});
  EXPECT_TRUE(bar.at({"View", "Audio Inspector"})->isChecked());
  EXPECT_EQ(f.workspace->editor().activePanel(), WorkspacePanel::inspector);

  // Taken before the change, since the fixture may already have rendered. The new render can
  // arrive later, so the events are processed until the count grows.
  const int renders = f.renderCount();
  bar.trigger({"View", "Playback Quality", "Half Resolution"});
  EXPECT_EQ(f.preferences.monitorQuality(), MonitorQuality::half);
  EXPECT_TRUE(qt_test::processEventsUntil([&] { return f.renderCount() > renders; }));

  // Starts playback so that the rate of 0 checked after the tour begins shows that the tour
  // stopped it.
  f.workspace->playback().play(1);
  // The tour starts from a clean layout, not from where the last one left its callout.
  WelcomeFlow::of(*f.workspace).tourLayout().latest = TourLayoutRecord::Entry{};
  bar.trigger({"Help", "Take the Tour"});
  EXPECT_EQ(f.workspace->playback().rate(), 0);
  EXPECT_EQ(f.workspace->editor().tour(), TourStep::media);
  EXPECT_FALSE(WelcomeFlow::of(*f.workspace).tourLayout().latest.has_value());
  bar.trigger({"Help", "Keyboard Shortcuts"});
  EXPECT_TRUE(f.workspace->editor().isShortcutsPresented());
  bar.trigger({"File", "Export\u2026"});
  EXPECT_TRUE(f.workspace->editor().isExportPresented());
}

// The first half has a text field focused and a clip selected, and the commands must reach the
// text alone. The second half takes the focus away and triggers the same items again.
TEST(AppCommands, AFocusedTextFieldTakesTheEditingCommands) {
  WorkspaceFixture f(timeline(3, 30));
  Bar bar(&f, f.preferences);
  // The window becomes the parent and owner of the field, so the test does not delete it.
  auto* field = new QLineEdit(QStringLiteral("caption"), &bar.window);
  bar.window.setCentralWidget(field);
  bar.window.show();
  bar.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&bar.window));
  f.workspace->editor().setSelection({clipID(1)});
  field->setFocus();
  // Clears any selected text, so the selection found after Ctrl+A can only come from that key.
  field->deselect();

  QTest::keyClick(&bar.window, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(field->selectedText(), QStringLiteral("caption"));
  QTest::keyClick(&bar.window, Qt::Key_C, Qt::ControlModifier);
  // Moves the cursor to the end without selecting, so the paste adds to the text instead of
  // replacing the selected word: caption becomes captioncaption.
  field->end(false);
  QTest::keyClick(&bar.window, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->text(), QStringLiteral("captioncaption"));
  // Select All would have selected all three clips. The single selected clip shows that the field
  // took the key.
  EXPECT_EQ(f.workspace->editor().selection(), (IDSet{clipID(1)}));

  field->clearFocus();
  // Focus goes to the window itself, which is no text field, so the editing commands find nothing
  // to act on.
  bar.window.setFocus();
  const Project before = f.document.project();
  // Cut is the one to watch: a clip is still selected, and neither the project nor the selection
  // may change.
  for (const char* title : {"Cut", "Copy", "Paste"}) bar.trigger({"Edit", title});
  EXPECT_EQ(f.document.project(), before);
  EXPECT_EQ(f.workspace->editor().selection(), (IDSet{clipID(1)}));
  bar.trigger({"Edit", "Select All"});
  // The same Select All item now falls through to the workspace and selects all three clips.
  EXPECT_EQ(f.workspace->editor().selection().size(), 3u);
}

}  // namespace app_commands_test
}  // namespace quorvale::app
