/*
 * Sends key presses to a small window and reads their effect from the workspace behind it:
 * playback rate, playhead, clips and tour step. The router is installed once per process, so its
 * workspace lookup goes through a static pointer that the window under test sets when built and
 * clears when destroyed. The chord tests need no window: they turn key events and menu actions
 * into chords, and turn chords into shortcuts or menu text and back.
 */
#include "app/workspace/key_router.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "app/workspace/key_chord_bridge.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/editor/shortcut_catalog.hpp"

namespace quorvale::app {
namespace {

using testing::timeline;
using testing::WorkspaceFixture;

// One document window with a button (focusable, not editable) and a text field, routed to
// the fixture's workspace by the router the test run installs once.
struct RoutedWindow {
  // The layout hands the button and the field to the window, which deletes them with itself. The
  // button takes the focus last, so a test starts with a focused widget that doesn't edit text.
  RoutedWindow() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(button);
    layout->addWidget(field);
    window.show();
    routed() = this;
    KeyRouterOptions options;
    // Captures nothing and asks for the current window at each key, so the lookup first installed
    // also serves the windows of later tests.
    options.workspaceFor = [](QWidget* w) -> Workspace* {
      RoutedWindow* current = routed();
      // Only the routed window itself has a workspace; a dialog or any other window gets null.
      return current != nullptr && w == &current->window ? current->f.workspace.get() : nullptr;
    };
    KeyRouter::install(std::move(options));
    button->setFocus();
  }
  // The body runs before the members are destroyed, so the router can't reach a workspace that is
  // being torn down.
  ~RoutedWindow() { routed() = nullptr; }

  // Returned by reference, so that the constructor and the destructor can assign the one pointer.
  static RoutedWindow*& routed() {
    static RoutedWindow* current = nullptr;
    return current;
  }

  // Without a target the key goes to the window's own focus widget, which is known even when the
  // window isn't the active one.
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* to = nullptr) {
    QTest::keyClick(to != nullptr ? to : window.focusWidget(), key, modifiers);
  }

  // Three clips of 30 frames each: they start at frames 0, 30 and 60, and the last frame is 89.
  WorkspaceFixture f{timeline(3, 30)};
  QWidget window;
  QPushButton* button = new QPushButton("Play");
  QLineEdit* field = new QLineEdit;
};

// Space would normally press the focused button. Here it goes to playback instead, from rate 0 to
// 1 and back to 0.
TEST(KeyRouter, SpaceTogglesPlaybackButTypesIntoAFocusedField) {
  RoutedWindow r;
  r.key(Qt::Key_Space);
  EXPECT_EQ(r.f.workspace->playback().rate(), 1);
  r.key(Qt::Key_Space);
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);

  r.field->setFocus();
  r.key(Qt::Key_Space, Qt::NoModifier, r.field);
  r.key(Qt::Key_L, Qt::NoModifier, r.field);
  // Both keys arrived as text, and the rate checked next shows that neither was also taken as a
  // command.
  EXPECT_EQ(r.field->text(), " l");
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);

  // A read-only field can't take text, so it no longer holds the keys back and L plays.
  r.field->setReadOnly(true);
  r.key(Qt::Key_L, Qt::NoModifier, r.field);
  EXPECT_EQ(r.f.workspace->playback().rate(), 1);
}

TEST(KeyRouter, CommandsByKey) {
  // A key with its modifiers, then the playhead and the playback rate expected after it.
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::int64_t playhead;
    double rate;
  };
  // From frame 45, stopped.
  const std::vector<Case> cases{
      {Qt::Key_Right, Qt::NoModifier, 46, 0},
      {Qt::Key_Left, Qt::NoModifier, 44, 0},
      {Qt::Key_Right, Qt::ShiftModifier, 55, 0},
      {Qt::Key_Left, Qt::ShiftModifier, 35, 0},
      {Qt::Key_Up, Qt::NoModifier, 30, 0},
      {Qt::Key_Down, Qt::NoModifier, 60, 0},
      {Qt::Key_Home, Qt::NoModifier, 0, 0},
      {Qt::Key_End, Qt::NoModifier, 89, 0},
      {Qt::Key_L, Qt::NoModifier, 45, 1},
      {Qt::Key_J, Qt::NoModifier, 45, -1},
      {Qt::Key_Right, Qt::KeypadModifier, 46, 0},
      // Ctrl belongs to the menus; a key in no shortcut passes.
      {Qt::Key_L, Qt::ControlModifier, 45, 0},
      {Qt::Key_Q, Qt::NoModifier, 45, 0},
  };
  // Each case has its own window and workspace, so a rate set by L or J can't leak into the next
  // one. Frame 45 lies inside the middle clip, which tells the steps apart: Up goes back to that
  // clip's start at 30, Down on to the next start at 60.
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
    RoutedWindow r;
    r.f.workspace->seek(45);
    r.key(c.key, c.modifiers);
    EXPECT_EQ(r.f.workspace->editor().playheadFrame(), c.playhead);
    EXPECT_EQ(r.f.workspace->playback().rate(), c.rate);
  }
}

// Both delete keys are tried, each on a fresh selection: 3 clips become 2 with Backspace, then 1
// with Delete.
TEST(KeyRouter, BackspaceDeletesTheSelectedClip) {
  RoutedWindow r;
  r.f.workspace->selectClips({testing::clipID(1)});
  r.key(Qt::Key_Backspace);
  EXPECT_EQ(r.f.workspace->timeline().count, 2);
  r.f.workspace->selectClips({testing::clipID(0)});
  r.key(Qt::Key_Delete);
  EXPECT_EQ(r.f.workspace->timeline().count, 1);
}

TEST(KeyRouter, KeysPassWhileASheetShows) {
  RoutedWindow r;
  auto* host = new SheetHost(&r.window);
  // A guarded pointer, which turns null by itself if the dialog is deleted when it closes.
  QPointer<QDialog> sheet = new QDialog;
  host->present(sheet);
  // Sent to the button by name, because presenting the sheet may have moved the focus.
  r.key(Qt::Key_Space, Qt::NoModifier, r.button);
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);
  // Keys in the sheet's own window have no workspace either.
  QTest::keyClick(sheet, Qt::Key_Space);
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);
  // An alert in front of the sheet holds the keys too, until both have gone.
  QPointer<QDialog> alert = new QDialog;
  host->presentInFront(alert);
  // The sheet closes first while the alert stays, so the next press proves that the alert alone is
  // enough to hold the keys.
  sheet->reject();
  r.key(Qt::Key_Space, Qt::NoModifier, r.button);
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);
  alert->reject();
  r.key(Qt::Key_Space, Qt::NoModifier, r.button);
  EXPECT_EQ(r.f.workspace->playback().rate(), 1);
}

// Follows the steps media, timeline, program and back. The playhead staying at 0 shows that the
// arrows moved the tour and didn't step a frame as well.
TEST(KeyRouter, TourKeysWhileTheTourRuns) {
  RoutedWindow r;
  EditorState& editor = r.f.workspace->editor();
  editor.setTour(TourStep::media);
  r.key(Qt::Key_Left);  // nothing before the first step
  EXPECT_EQ(editor.tour(), TourStep::media);
  r.key(Qt::Key_Right);
  EXPECT_EQ(editor.tour(), TourStep::timeline);
  r.key(Qt::Key_Enter, Qt::KeypadModifier);  // keypad Enter is Return
  EXPECT_EQ(editor.tour(), TourStep::program);
  r.key(Qt::Key_Left);
  EXPECT_EQ(editor.tour(), TourStep::timeline);
  EXPECT_EQ(editor.playheadFrame(), 0);

  // Shift+→ is no tour key: it steps ten frames.
  r.key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(editor.tour(), TourStep::timeline);
  EXPECT_EQ(editor.playheadFrame(), 10);

  // A focused field takes the arrows.
  r.field->setFocus();
  // Setting the text leaves the cursor behind it, at 2, so one Left puts it at 1.
  r.field->setText("ab");
  r.key(Qt::Key_Left, Qt::NoModifier, r.field);
  EXPECT_EQ(r.field->cursorPosition(), 1);
  EXPECT_EQ(editor.tour(), TourStep::timeline);

  r.button->setFocus();
  r.key(Qt::Key_Escape);
  EXPECT_FALSE(editor.tour().has_value());
  EXPECT_TRUE(r.f.preferences.hasSeenTour());

  // Cleared again, so that the flag checked at the end can only come from going past the last
  // step, not from the Escape above.
  r.f.preferences.setHasSeenTour(false);
  editor.setTour(TourStep::export_);
  r.key(Qt::Key_Right);
  EXPECT_FALSE(editor.tour().has_value());
  EXPECT_TRUE(r.f.preferences.hasSeenTour());
}

// The window has already installed the router. The second call has no workspace lookup, and Space
// still reaching the workspace shows that the first one's options stay in force. Two filters would
// toggle twice and end at rate 0.
TEST(KeyRouter, InstallingTwiceInstallsOneFilter) {
  RoutedWindow r;
  KeyRouter& first = *KeyRouter::installed();
  KeyRouter& second = KeyRouter::install({});
  EXPECT_EQ(&first, &second);
  r.key(Qt::Key_Space);
  EXPECT_EQ(r.f.workspace->playback().rate(), 1);  // one toggle, not two
}

TEST(KeyChordBridge, ChordsOfEventsAndActions) {
  const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers, QString text = {}) {
    return keyChord(QKeyEvent(QEvent::KeyPress, key, modifiers, text));
  };
  // The keypad flag is dropped, and Enter counts as Return.
  EXPECT_EQ(press(Qt::Key_Enter, Qt::KeypadModifier), KeyChord(KeyKind::returnKey));
  // The letter is stored in lower case with Shift kept beside it, so "A" and Shift+A aren't two
  // different chords.
  EXPECT_EQ(press(Qt::Key_A, Qt::ShiftModifier, "A"), KeyChord(U'a', KeyModifiers::shift));
  // The modifiers map as Ctrl to command, Alt to option and Meta to control.
  EXPECT_EQ(press(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
            KeyChord(U's', KeyModifiers::command | KeyModifiers::option | KeyModifiers::control));
  EXPECT_EQ(press(Qt::Key_Backslash, Qt::NoModifier, "\\"), KeyChord(U'\\'));
  // No chord comes from a function key, a dead key, or an event whose text is more than one
  // character.
  EXPECT_FALSE(press(Qt::Key_F5, Qt::NoModifier).has_value());
  EXPECT_FALSE(press(Qt::Key_Dead_Acute, Qt::NoModifier).has_value());
  EXPECT_FALSE(press(Qt::Key_E, Qt::NoModifier, QStringLiteral("´e")).has_value());

  QAction save(QStringLiteral("Save As…"));
  save.setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
  EXPECT_EQ(keyChord(save), KeyChord::command(U's', KeyModifiers::shift));
  EXPECT_TRUE(systemReservedChords().contains(*keyChord(save)));
  QAction play(QStringLiteral("Play\tSpace"));
  // This action has no shortcut set, so the chord is read from the text after the tab.
  EXPECT_EQ(keyChord(play), KeyChord(KeyKind::space));
  QAction none(QStringLiteral("About"));
  EXPECT_FALSE(keyChord(none).has_value());

  // Round trip from chord to key sequence and back, with a shifted letter, a shifted arrow, a
  // named key and a symbol.
  for (const KeyChord& chord : {KeyChord::command(U'a', KeyModifiers::shift),
                                KeyChord(KeyKind::leftArrow, KeyModifiers::shift),
                                KeyChord(KeyKind::forwardDelete), KeyChord(U'\\')}) {
    QAction action;
    action.setShortcut(keySequence(chord));
    EXPECT_EQ(keyChord(action), chord) << chord.description();
  }
  // Pins the size of the set, so adding or removing a reserved chord means changing this number
  // too.
  EXPECT_EQ(systemReservedChords().size(), 8u);
}

// A single-key menu item carries no shortcut, only the chord's text after the tab; every
// plain chord of the catalog, named keys and the minus sign included, reads back from it.
TEST(KeyChordBridge, SingleKeyItemsReadBackFromTheirShownText) {
  for (const Shortcut& shortcut : ShortcutCatalog::all()) {
    // Chords with a command modifier are real menu shortcuts and don't depend on the shown text.
    if (!shortcut.isPlainKey()) continue;
    for (const KeyChord& chord : shortcut.allChords()) {
      QAction action(QStringLiteral("Item\t") + QString::fromStdString(chord.description()));
      EXPECT_EQ(keyChord(action), chord) << chord.description();
    }
  }
  for (const KeyChord& chord :
       {KeyChord(KeyKind::home), KeyChord(KeyKind::end, KeyModifiers::shift),
        KeyChord(KeyKind::upArrow), KeyChord(U'-'), KeyChord(U'+'), KeyChord(KeyKind::escape)}) {
    QAction action(QStringLiteral("Item\t") + QString::fromStdString(chord.description()));
    EXPECT_EQ(keyChord(action), chord) << chord.description();
  }
  // Text after the tab that names no known key gives no chord, not a partial one.
  QAction unreadable(QStringLiteral("Item\tF13 F14"));
  EXPECT_FALSE(keyChord(unreadable).has_value());
}

}  // namespace
}  // namespace quorvale::app
