/*
 * Sends simulated key presses to small windows and checks who got them: the workspace, the focused
 * control, the tour or a shortcut. The router is one filter for the whole test process, so its
 * window lookup reads a static pointer that a fixture sets when built and clears when destroyed;
 * only one fixture can be alive at a time. Outcomes are read from state, such as the playhead, the
 * playback rate, the tour step or a control's value. The last two tests leave the router out and
 * check how chords are read from key events and menu actions.
 */
#include "app/keys/key_router.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "app/keys/focus_keys.hpp"
#include "app/keys/key_chord_bridge.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/editor/shortcut_catalog.hpp"

namespace quorvale::app {
namespace key_router_test {

using testing::timeline;
using testing::WorkspaceFixture;

// One document window with a panel canvas, a button and a text field, routed to the fixture's
// workspace by the router the test run installs once. The canvas starts with the focus.
struct RoutedWindow {
  // The layout reparents the canvas, button and field to the window, which then deletes them; the
  // raw pointers own nothing.
  RoutedWindow() {
    auto* layout = new QVBoxLayout(&window);
    canvas->setFocusPolicy(Qt::ClickFocus);
    setFocusKind(canvas, FocusKind::canvas);
    layout->addWidget(canvas);
    layout->addWidget(button);
    layout->addWidget(field);
    window.show();
    routed() = this;
    KeyRouterOptions options;
    // Captures nothing and looks the fixture up on every call, because install keeps only the
    // first options it is given: a captured `this` would still point to the first fixture after it
    // was gone. Any other top-level window, such as a sheet's dialog, gets no workspace.
    options.workspaceFor = [](QWidget* w) -> Workspace* {
      RoutedWindow* current = routed();
      return current != nullptr && w == &current->window ? current->f.workspace.get() : nullptr;
    };
    KeyRouter::install(std::move(options));
    canvas->setFocus();
  }
  // Runs before the members are destroyed, so a key sent during teardown or between fixtures finds
  // no workspace and passes.
  ~RoutedWindow() { routed() = nullptr; }

  // Returned by reference so that the constructor and destructor can assign the shared pointer.
  static RoutedWindow*& routed() {
    static RoutedWindow* current = nullptr;
    return current;
  }

  // The router judges by the window's focus widget, not by the receiver, so a test that passes
  // `to` must also have set the focus it means.
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* to = nullptr) {
    QTest::keyClick(to != nullptr ? to : window.focusWidget(), key, modifiers);
  }

  // Three clips of thirty frames: they start at 0, 30 and 60, and the last frame is 89. Declared
  // before the window so that it outlives it.
  WorkspaceFixture f{timeline(3, 30)};
  QWidget window;
  QWidget* canvas = new QWidget;
  QPushButton* button = new QPushButton("Play");
  QLineEdit* field = new QLineEdit;
};

TEST(KeyRouter, SpaceTogglesPlaybackButTypesIntoAFocusedField) {
  RoutedWindow r;
  r.key(Qt::Key_Space);
  EXPECT_EQ(r.f.workspace->playback().rate(), 1);
  r.key(Qt::Key_Space);
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);

  r.field->setFocus();
  // The field works with these keys, so the router accepts the shortcut override but lets the
  // press through, and the text arrives.
  r.key(Qt::Key_Space, Qt::NoModifier, r.field);
  r.key(Qt::Key_L, Qt::NoModifier, r.field);
  EXPECT_EQ(r.field->text(), " l");
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);

  // A read-only field is a control that moves its cursor, not the canvas.
  r.field->setReadOnly(true);
  r.key(Qt::Key_L, Qt::NoModifier, r.field);
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);
  r.canvas->setFocus();
  r.key(Qt::Key_L);
  EXPECT_EQ(r.f.workspace->playback().rate(), 1);
}

// Which focus gets which key: the single-key commands act only on a panel's canvas or with no
// control focused; a focused control keeps the keys it works with, but while the tour runs its
// keys are the tour's everywhere but in a text field.
TEST(KeyRouter, TheFocusDecidesWhoGetsTheKey) {
  // `nothing` is a window without a focus widget, which the router treats like a canvas for single
  // keys.
  enum class Focus { nothing, canvas, button, menuButton, picker, slider, field };
  struct Case {
    Focus focus;
    Qt::Key key;
    // This flag and the next hold for the run without the tour; where `tourTurns` is set, both
    // turn false while touring.
    bool commandActs;
    bool controlActs;
    bool tourTurns;  // while the tour runs, for → and Return, instead of the control
  };
  // With {slider, Right}, the plain run moves the slider from 0 to 1; the touring run leaves it at
  // 0 and goes to the next step. With {field, Right}, nothing visible happens in either run, as
  // the empty field keeps the key.
  const std::vector<Case> cases{
      {Focus::nothing, Qt::Key_Space, true, false, false},
      {Focus::nothing, Qt::Key_Right, true, false, true},
      {Focus::canvas, Qt::Key_Space, true, false, false},
      {Focus::canvas, Qt::Key_Up, true, false, false},
      {Focus::canvas, Qt::Key_L, true, false, false},
      {Focus::canvas, Qt::Key_Return, false, false, true},
      {Focus::button, Qt::Key_Space, false, true, false},
      {Focus::button, Qt::Key_Return, false, true, true},
      {Focus::button, Qt::Key_Right, false, false, true},
      {Focus::button, Qt::Key_L, false, false, false},
      {Focus::button, Qt::Key_Home, false, false, false},
      {Focus::menuButton, Qt::Key_Right, false, false, true},
      {Focus::picker, Qt::Key_Down, false, true, false},
      {Focus::picker, Qt::Key_Space, false, false, false},
      {Focus::picker, Qt::Key_J, false, false, false},
      {Focus::slider, Qt::Key_Right, false, true, true},
      {Focus::slider, Qt::Key_Up, false, true, false},
      {Focus::slider, Qt::Key_End, false, true, false},
      {Focus::slider, Qt::Key_Return, false, false, true},
      {Focus::field, Qt::Key_L, false, true, false},
      {Focus::field, Qt::Key_Right, false, false, false},
  };
  for (const bool tour : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << "focus " << static_cast<int>(c.focus) << ", key "
                   << QKeySequence(c.key).toString().toStdString() << (tour ? ", touring" : ""));
      // A new window for each row and run, so that no playhead, tour step or control value carries
      // over.
      RoutedWindow r;
      auto* layout = static_cast<QVBoxLayout*>(r.window.layout());
      int clicks = 0;
      QObject::connect(r.button, &QPushButton::clicked, [&clicks] { ++clicks; });
      auto* menuButton = new QPushButton(QStringLiteral("Rate"));
      menuButton->setMenu(new QMenu(menuButton));
      auto* picker = new QComboBox;
      picker->addItems({QStringLiteral("a"), QStringLiteral("b")});
      auto* slider = new QSlider(Qt::Horizontal);
      slider->setRange(0, 10);
      for (QWidget* w : std::initializer_list<QWidget*>{menuButton, picker, slider}) {
        layout->addWidget(w);
        w->show();
      }
      // A button that presses on Return, as the window's buttons do.
      r.button->setAutoDefault(true);
      QWidget* focus = nullptr;
      switch (c.focus) {
        case Focus::nothing:
          break;
        case Focus::canvas:
          focus = r.canvas;
          break;
        case Focus::button:
          focus = r.button;
          break;
        case Focus::menuButton:
          focus = menuButton;
          break;
        case Focus::picker:
          focus = picker;
          break;
        case Focus::slider:
          focus = slider;
          break;
        case Focus::field:
          focus = r.field;
          break;
      }
      if (focus != nullptr) {
        focus->setFocus();
      } else if (QWidget* had = r.window.focusWidget()) {
        // The constructor gave the canvas the focus, so the `nothing` rows have to take it away.
        had->clearFocus();
      }
      // A row tested with the wrong focus would say nothing about the intended one, so the test
      // stops here instead.
      ASSERT_EQ(r.window.focusWidget(), focus);
      // Frame 45 lies inside the second clip, away from both ends and from any clip's start, so
      // each playhead key in the table has somewhere to go: Right to 46, Up to 30.
      r.f.workspace->seek(45);
      EditorState& editor = r.f.workspace->editor();
      // This step has one before it and one after it, so a turn in either direction would show.
      if (tour) editor.setTour(TourStep::timeline);
      QTest::keyClick(focus != nullptr ? focus : &r.window, c.key);

      // Space and L change only the rate at first and the arrows only the playhead, so both are
      // looked at.
      const bool acted = editor.playheadFrame() != 45 || r.f.workspace->playback().rate() != 0;
      EXPECT_EQ(acted, c.commandActs && !(tour && c.tourTurns));
      // The controls start from known values: no clicks, index 0 (the first item added becomes
      // current), slider 0 and empty text. Any difference means the control received the key.
      const bool controlActed = clicks > 0 || picker->currentIndex() != 0 || slider->value() != 0 ||
                                !r.field->text().isEmpty();
      EXPECT_EQ(controlActed, c.controlActs && !(tour && c.tourTurns));
      // An ended tour counts as turned too, since an empty optional differs from any step.
      const bool tourTurned = tour && editor.tour() != TourStep::timeline;
      EXPECT_EQ(tourTurned, tour && c.tourTurns);
      r.f.workspace->stopPlayback();
    }
  }
}

// Up and Down go to the neighbouring clip starts, 30 and 60, and End to the last frame, 89 and not
// 90. Shift makes an arrow step ten frames: 45 becomes 55 or 35. A keypad arrow equals the plain
// one because chords ignore the keypad flag.
TEST(KeyRouter, CommandsByKey) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::int64_t playhead;
    // Signed: J plays backwards at -1. The playhead is read straight after the press and is still
    // expected at 45.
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
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
    RoutedWindow r;
    r.f.workspace->seek(45);
    r.key(c.key, c.modifiers);
    EXPECT_EQ(r.f.workspace->editor().playheadFrame(), c.playhead);
    EXPECT_EQ(r.f.workspace->playback().rate(), c.rate);
  }
}

TEST(KeyRouter, BackspaceDeletesTheSelectedClip) {
  RoutedWindow r;
  r.f.workspace->selectClips({testing::clipID(1)});
  r.key(Qt::Key_Backspace);
  EXPECT_EQ(r.f.workspace->timeline().count, 2);
  // The second clip is already gone, so the other delete key is tried on one that remains: three
  // clips become two, then one.
  r.f.workspace->selectClips({testing::clipID(0)});
  r.key(Qt::Key_Delete);
  EXPECT_EQ(r.f.workspace->timeline().count, 1);
}

TEST(KeyRouter, KeysPassWhileASheetShows) {
  RoutedWindow r;
  auto* host = new SheetHost(&r.window);
  // A QPointer turns null by itself if the dialog is deleted on closing.
  QPointer<QDialog> sheet = new QDialog;
  host->present(sheet);
  // Sent straight to the canvas, which would otherwise play. The router stops at the sheet check,
  // before it looks up the workspace or the focus.
  r.key(Qt::Key_Space, Qt::NoModifier, r.canvas);
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);
  // Keys in the sheet's own window have no workspace either.
  QTest::keyClick(sheet, Qt::Key_Space);
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);
  // An alert in front of the sheet holds the keys too, until both have gone.
  QPointer<QDialog> alert = new QDialog;
  host->presentInFront(alert);
  // Closing the sheet first leaves only the alert, which must hold the keys by itself.
  sheet->reject();
  r.key(Qt::Key_Space, Qt::NoModifier, r.canvas);
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);
  alert->reject();
  r.key(Qt::Key_Space, Qt::NoModifier, r.canvas);
  EXPECT_EQ(r.f.workspace->playback().rate(), 1);
}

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
  // The arrows turned the tour without also stepping the playhead.
  EXPECT_EQ(editor.playheadFrame(), 0);

  // Shift+→ is no tour key: it steps ten frames.
  r.key(Qt::Key_Right, Qt::ShiftModifier);
  // tourKeyAction refuses a chord with modifiers, so the key falls through to the single-key
  // commands and the playhead goes from 0 to 10.
  EXPECT_EQ(editor.tour(), TourStep::timeline);
  EXPECT_EQ(editor.playheadFrame(), 10);

  // A focused field takes the arrows.
  r.field->setFocus();
  // setText leaves the cursor at the end, position 2, so one Left puts it at 1.
  r.field->setText("ab");
  r.key(Qt::Key_Left, Qt::NoModifier, r.field);
  EXPECT_EQ(r.field->cursorPosition(), 1);
  EXPECT_EQ(editor.tour(), TourStep::timeline);

  r.canvas->setFocus();
  r.key(Qt::Key_Escape);
  EXPECT_FALSE(editor.tour().has_value());
  EXPECT_TRUE(r.f.preferences.hasSeenTour());

  // Reset so that the second ending has to set it again: going forward from the last step ends the
  // tour and marks it seen, just as Esc does.
  r.f.preferences.setHasSeenTour(false);
  editor.setTour(TourStep::export_);
  r.key(Qt::Key_Right);
  EXPECT_FALSE(editor.tour().has_value());
  EXPECT_TRUE(r.f.preferences.hasSeenTour());
}

// In the tour's card the tour's keys are its own, Return doing what the card's focused button
// does; the card's controls see none of them.
TEST(KeyRouter, TheTourCardKeepsTheTourKeys) {
  RoutedWindow r;
  auto* card = new QWidget;
  markTourCard(card);
  auto* back = new QPushButton(QStringLiteral("Back"), card);
  // On its own this button would click on Return, so a click count of 0 shows that the router
  // consumed the key.
  back->setAutoDefault(true);
  setTourButtonAction(back, TourKeyAction::back);
  int clicks = 0;
  QObject::connect(back, &QPushButton::clicked, [&clicks] { ++clicks; });
  // A slider in the card would take the arrows elsewhere; here they turn the tour.
  auto* slider = new QSlider(Qt::Horizontal, card);
  slider->setRange(0, 10);
  auto* column = new QVBoxLayout(card);
  column->addWidget(back);
  column->addWidget(slider);
  // Puts the card inside the window. The router finds it by walking up the parents from the focus
  // widget to the one marked as the card.
  r.window.layout()->addWidget(card);
  card->show();
  EditorState& editor = r.f.workspace->editor();
  editor.setTour(TourStep::timeline);
  // The rows form a chain, each starting at the step the one before reached, so their order
  // matters. From timeline, Right goes to program although Back has the focus, and Left returns to
  // timeline. Return on Back takes the button's own action and goes to media. The slider carries
  // no action, so Right and Return both go forward, to timeline and program. Esc ends the tour.
  const struct {
    QWidget* focus;
    Qt::Key key;
    std::optional<TourStep> then;
  } cases[] = {
      {back, Qt::Key_Right, TourStep::program},    {back, Qt::Key_Left, TourStep::timeline},
      {back, Qt::Key_Return, TourStep::media},     {slider, Qt::Key_Right, TourStep::timeline},
      {slider, Qt::Key_Return, TourStep::program}, {back, Qt::Key_Escape, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    c.focus->setFocus();
    r.key(c.key, Qt::NoModifier, c.focus);
    EXPECT_EQ(editor.tour(), c.then);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(slider->value(), 0);
  }
}

// The keys of the menus and the panels reach their shortcuts from the canvas and from a field.
TEST(KeyRouter, LeavesTheMenuAndPanelKeysToTheirShortcuts) {
  RoutedWindow r;
  r.window.activateWindow();
  // Qt gives a window's shortcuts their keys only while that window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&r.window));
  const std::vector<QKeyCombination> keys{
      QKeyCombination(Qt::Key_F6), QKeyCombination(Qt::ShiftModifier, Qt::Key_F6),
      QKeyCombination(Qt::Key_F10), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10),
      QKeyCombination(Qt::AltModifier, Qt::Key_F)};
  for (QWidget* focus : {static_cast<QWidget*>(r.canvas), static_cast<QWidget*>(r.field)}) {
    for (const QKeyCombination key : keys) {
      SCOPED_TRACE(QKeySequence(key).toString().toStdString());
      // One action at a time: two enabled actions with the same shortcut would be ambiguous, and
      // Qt would trigger neither.
      QAction action;
      action.setShortcut(QKeySequence(key));
      r.window.addAction(&action);
      int triggered = 0;
      QObject::connect(&action, &QAction::triggered, [&triggered] { ++triggered; });
      focus->setFocus();
      QTest::keyClick(focus, key.key(), key.keyboardModifiers());
      // The router passed the shortcut override without accepting it, which is what lets Qt match
      // the shortcut.
      EXPECT_EQ(triggered, 1);
      r.window.removeAction(&action);
    }
  }
  EXPECT_EQ(r.f.workspace->playback().rate(), 0);
}

TEST(KeyRouter, InstallingTwiceInstallsOneFilter) {
  RoutedWindow r;
  // Never null here, since the fixture's constructor has installed the router.
  KeyRouter& first = *KeyRouter::installed();
  // These empty options are dropped. The lookup given at the first install stays in use, or the
  // Space below would not reach this fixture's workspace.
  KeyRouter& second = KeyRouter::install({});
  EXPECT_EQ(&first, &second);
  r.key(Qt::Key_Space);
  EXPECT_EQ(r.f.workspace->playback().rate(), 1);  // one toggle, not two
}

TEST(KeyChordBridge, ChordsOfEventsAndActions) {
  const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers, QString text = {}) {
    return keyChord(QKeyEvent(QEvent::KeyPress, key, modifiers, text));
  };
  EXPECT_EQ(press(Qt::Key_Enter, Qt::KeypadModifier), KeyChord(KeyKind::returnKey));
  EXPECT_EQ(press(Qt::Key_A, Qt::ShiftModifier, "A"), KeyChord(U'a', KeyModifiers::shift));
  // Qt's Ctrl, Alt and Meta become command, option and control. With no text in the event, the
  // letter comes from the key code.
  EXPECT_EQ(press(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
            KeyChord(U's', KeyModifiers::command | KeyModifiers::option | KeyModifiers::control));
  EXPECT_EQ(press(Qt::Key_Backslash, Qt::NoModifier, "\\"), KeyChord(U'\\'));
  EXPECT_FALSE(press(Qt::Key_F5, Qt::NoModifier).has_value());
  EXPECT_FALSE(press(Qt::Key_Dead_Acute, Qt::NoModifier).has_value());
  // The key code alone would give "e", but a text of two characters overrules it.
  EXPECT_FALSE(press(Qt::Key_E, Qt::NoModifier, QStringLiteral("´e")).has_value());

  QAction save(QStringLiteral("Save As…"));
  save.setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
  EXPECT_EQ(keyChord(save), KeyChord::command(U's', KeyModifiers::shift));
  EXPECT_TRUE(systemReservedChords().contains(*keyChord(save)));
  // No shortcut is set, so the chord is read from the text after the tab.
  QAction play(QStringLiteral("Play\tSpace"));
  EXPECT_EQ(keyChord(play), KeyChord(KeyKind::space));
  QAction none(QStringLiteral("About"));
  EXPECT_FALSE(keyChord(none).has_value());

  // Round trip from chord to key sequence to action and back, covering a shifted letter, a named
  // key with Shift, forward delete and a bare symbol.
  for (const KeyChord& chord : {KeyChord::command(U'a', KeyModifiers::shift),
                                KeyChord(KeyKind::leftArrow, KeyModifiers::shift),
                                KeyChord(KeyKind::forwardDelete), KeyChord(U'\\')}) {
    QAction action;
    action.setShortcut(keySequence(chord));
    EXPECT_EQ(keyChord(action), chord) << chord.description();
  }
  // One distinct chord for each of the eight standard items the header lists.
  EXPECT_EQ(systemReservedChords().size(), 8u);
}

// A single-key menu item carries no shortcut, only the chord's text after the tab; every
// plain chord of the catalog, named keys and the minus sign included, reads back from it.
TEST(KeyChordBridge, SingleKeyItemsReadBackFromTheirShownText) {
  for (const Shortcut& shortcut : ShortcutCatalog::all()) {
    // Chords with command modifiers are real menu shortcuts and need no reading back from text.
    if (!shortcut.isPlainKey()) continue;
    for (const KeyChord& chord : shortcut.allChords()) {
      QAction action(QStringLiteral("Item\t") + QString::fromStdString(chord.description()));
      EXPECT_EQ(keyChord(action), chord) << chord.description();
    }
  }
  // Also covers chords whether or not the catalog has them. The plus sign matters most: it joins
  // modifiers to keys in spellings such as "Ctrl+←", yet must also be readable as a key itself.
  for (const KeyChord& chord :
       {KeyChord(KeyKind::home), KeyChord(KeyKind::end, KeyModifiers::shift),
        KeyChord(KeyKind::upArrow), KeyChord(U'-'), KeyChord(U'+'), KeyChord(KeyKind::escape)}) {
    QAction action(QStringLiteral("Item\t") + QString::fromStdString(chord.description()));
    EXPECT_EQ(keyChord(action), chord) << chord.description();
  }
  // Text after a tab that names no single key gives no chord, rather than a guess from its first
  // part.
  QAction unreadable(QStringLiteral("Item\tF13 F14"));
  EXPECT_FALSE(keyChord(unreadable).has_value());
}

}  // namespace key_router_test
}  // namespace quorvale::app
