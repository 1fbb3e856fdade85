/*
 * Compares the menus with the shortcut catalogue in both directions, then does the same for single
 * keys by building key events and following them to a command. The sheet's chords come from the
 * catalogue's groups and the menus' chords from their actions; small functions then return the
 * entries that don't fit. An empty result is a pass, and otherwise the entries make the detail
 * text. The built events only go through the lookup and are not sent to the window. Last, the
 * sheet is opened and closed on the live window through the editor's state.
 */
#include "devmodes/selfcheck/onboarding/help_shortcuts.hpp"

#include <QMainWindow>
#include <QMenu>
#include <algorithm>
#include <array>
#include <string_view>

#include "app/keys/key_chord_bridge.hpp"
#include "app/workspace/workspace.hpp"
#include "core/base/lenient_enum.hpp"
#include "core/editor/shortcut_catalog.hpp"
#include "devmodes/selfcheck/harness/menu_shortcuts.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;
using app::WorkspaceCommand;

namespace {

using Kind = WorkspaceCommand::Kind;

// Each has to be found by its exact text, a single ellipsis character included; further items and
// the order in the menu don't matter.
constexpr std::string_view expectedHelpTitles[] = {"Welcome to Quorvale\u2026", "Take the Tour",
                                                   "Keyboard Shortcuts", "Open Sample Project"};

// The typed characters of the keyboard, then the named keys, each pressed plain and shifted.
constexpr std::u32string_view typedCharacters = U"abcdefghijklmnopqrstuvwxyz0123456789-=[];',./`\\";
constexpr std::array namedKeys{Qt::Key_Return, Qt::Key_Tab,      Qt::Key_Space,  Qt::Key_Backspace,
                               Qt::Key_Escape, Qt::Key_Home,     Qt::Key_PageUp, Qt::Key_Delete,
                               Qt::Key_End,    Qt::Key_PageDown, Qt::Key_Left,   Qt::Key_Right,
                               Qt::Key_Down,   Qt::Key_Up};

QString chordText(const KeyChord& chord) {
  switch (chord.key().kind) {
    case KeyKind::character:
      return QString::fromUcs4(&chord.key().character, 1);
    case KeyKind::space:
      return QStringLiteral(" ");
    case KeyKind::delete_:
      return QStringLiteral("\b");
    case KeyKind::forwardDelete:
      return QStringLiteral("\x7f");
    case KeyKind::returnKey:
      return QStringLiteral("\r");
    case KeyKind::escape:
      return QStringLiteral("\x1b");
    default:
      return {};
  }
}

QMenuBar* menuBarOf(QWidget* window) {
  auto* main = qobject_cast<QMainWindow*>(window);
  // menuWidget() gives null when there is no menu bar, whereas QMainWindow::menuBar() would create
  // an empty one and change the window under test.
  return main != nullptr ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
}

}  // namespace

// Null actions and actions without a chord are left out, but two items with the same chord stay
// two entries, so both titles can be reported.
std::vector<MenuChordEntry> menuChordEntries(const QList<QAction*>& items) {
  std::vector<MenuChordEntry> entries;
  for (const QAction* action : items) {
    if (action == nullptr) continue;
    if (auto chord = app::keyChord(*action))
      entries.push_back({menuTitle(*action).toStdString(), *chord});
  }
  return entries;
}

std::vector<std::string> helpMenuTitles(const QMenuBar* bar) {
  if (bar == nullptr) return {};
  const QList<QAction*> top = bar->actions();
  const auto named = [](const QAction* action) {
    return action->menu() != nullptr && action->menu()->objectName() == QStringLiteral("helpMenu");
  };
  // The object name is tried first, as it doesn't depend on the visible text; the title is the
  // fallback.
  auto found = std::find_if(top.begin(), top.end(), named);
  if (found == top.end())
    found = std::find_if(top.begin(), top.end(), [](const QAction* action) {
      return menuTitle(*action) == QStringLiteral("Help");
    });
  if (found == top.end() || (*found)->menu() == nullptr) return {};
  std::vector<std::string> titles;
  for (const QAction* item : (*found)->menu()->actions())
    if (!item->isSeparator()) titles.push_back(menuTitle(*item).toStdString());
  return titles;
}

bool hasKeyboardShortcutsItem(const QList<QAction*>& items) {
  // Title and chord have to be on the same action, so a ⌘/ on some other item doesn't count.
  return std::any_of(items.begin(), items.end(), [](const QAction* action) {
    return action != nullptr && menuTitle(*action) == QStringLiteral("Keyboard Shortcuts") &&
           app::keyChord(*action) == KeyChord::command(U'/');
  });
}

// Goes from the groups through their rows to the chords of each shortcut, alternatives included,
// so a menu item that uses an alternative chord counts as listed. A chord that occurs twice is
// held once.
ChordSet sheetChords() {
  ChordSet chords;
  for (const ShortcutGroup& group : ShortcutCatalog::groups())
    for (const ShortcutRow& row : group.rows)
      for (const ShortcutID id : row.ids)
        for (const KeyChord& chord : ShortcutCatalog::shortcut(id).allChords())
          chords.insert(chord);
  return chords;
}

std::vector<MenuChordEntry> unlistedMenuEntries(const std::vector<MenuChordEntry>& entries,
                                                const ChordSet& sheet) {
  const auto& reserved = app::systemReservedChords();
  std::vector<MenuChordEntry> unlisted;
  // An item is passed over if either set has its chord: those reserved by the system needn't be in
  // the sheet.
  for (const MenuChordEntry& entry : entries)
    if (!sheet.contains(entry.chord) && !reserved.contains(entry.chord)) unlisted.push_back(entry);
  return unlisted;
}

// Looks only at each shortcut's main chord, so an alternative that is in no menu isn't reported.
// The whole catalogue is searched, single keys included.
std::vector<Shortcut> unregisteredShortcuts(const std::vector<MenuChordEntry>& entries) {
  ChordSet menuChords;
  for (const MenuChordEntry& entry : entries) menuChords.insert(entry.chord);
  std::vector<Shortcut> missing;
  for (const Shortcut& shortcut : ShortcutCatalog::all())
    if (!menuChords.contains(shortcut.chord)) missing.push_back(shortcut);
  return missing;
}

std::string entryText(const MenuChordEntry& entry) {
  return entry.title + " " + entry.chord.description();
}

std::string shortcutText(const Shortcut& shortcut) {
  return std::string(rawValue(shortcut.id)) + " " + shortcut.chord.description();
}

std::string menuCountLine(const std::vector<MenuChordEntry>& entries) {
  const auto& reserved = app::systemReservedChords();
  std::vector<std::string> standard;
  // Reserved items are named but still counted: 40 entries with 2 of them reserved give 40 and two
  // titles.
  for (const MenuChordEntry& entry : entries)
    if (reserved.contains(entry.chord)) standard.push_back(entry.title);
  return formatted("{} menu key equivalents; {} are standard desktop items", entries.size(),
                   listText(standard));
}

QKeyEvent keyEvent(const KeyChord& chord) {
  Qt::KeyboardModifiers modifiers;
  if (chord.modifiers().contains(KeyModifiers::shift)) modifiers |= Qt::ShiftModifier;
  if (chord.modifiers().contains(KeyModifiers::command)) modifiers |= Qt::ControlModifier;
  // The key code comes from a chord stripped of its modifiers, as those go into the event
  // separately.
  const Qt::Key key = app::keySequence(KeyChord(chord.key()))[0].key();
  return QKeyEvent(QEvent::KeyPress, key, modifiers, chordText(chord));
}

// Follows an event to its chord, the chord to its catalogue entry and that to a command; the
// result is empty when either of the first two is missing or the entry isn't a plain key.
std::optional<WorkspaceCommand> routedCommand(const QKeyEvent& event) {
  const auto chord = app::keyChord(event);
  if (!chord) return std::nullopt;
  const Shortcut* shortcut = ShortcutCatalog::match(*chord);
  if (shortcut == nullptr || !shortcut->isPlainKey()) return std::nullopt;
  return app::workspaceCommand(shortcut->id);
}

std::string commandText(const WorkspaceCommand& command) {
  switch (command.kind) {
    case Kind::step:
      return formatted("step({})", command.frames);
    case Kind::togglePlay:
      return "togglePlay";
    case Kind::shuttleReverse:
      return "shuttleReverse";
    case Kind::stop:
      return "stop";
    case Kind::shuttleForward:
      return "shuttleForward";
    case Kind::previousCut:
      return "previousCut";
    case Kind::nextCut:
      return "nextCut";
    case Kind::start:
      return "start";
    case Kind::end:
      return "end";
    case Kind::delete_:
      return "delete";
    case Kind::zoomToFit:
      return "zoomToFit";
  }
  // The switch has no default, so a compiler that warns of unhandled enumerators points here when
  // a kind is added; without a case, such a kind gets an empty text.
  return {};
}

// Each chord is pressed, alternatives included, and must give the very command its shortcut stands
// for. A shortcut without a command passes only if its press routes to nothing, since two empty
// optionals are equal.
std::vector<std::string> singleKeyRoutingFailures() {
  std::vector<std::string> failures;
  for (const Shortcut& shortcut : ShortcutCatalog::all()) {
    if (!shortcut.isPlainKey()) continue;
    const std::optional<WorkspaceCommand> expected = app::workspaceCommand(shortcut.id);
    for (const KeyChord& chord : shortcut.allChords()) {
      const std::optional<WorkspaceCommand> routed = routedCommand(keyEvent(chord));
      if (routed == expected) continue;
      failures.push_back(chord.description() + " \u2192 " +
                         (routed ? "Optional(" + commandText(*routed) + ")" : "nil"));
    }
  }
  return failures;
}

// The other direction: presses 47 characters and 14 named keys, each plain and with shift, 122
// presses in all, and reports those that reach a command through a chord the sheet lacks.
std::vector<std::string> unlistedKeyActions(const ChordSet& sheet) {
  struct Press {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
  };
  std::vector<Press> presses;
  const Qt::KeyboardModifiers settings[] = {Qt::NoModifier, Qt::ShiftModifier};
  for (const Qt::KeyboardModifiers modifiers : settings)
    for (const char32_t character : typedCharacters)
      presses.push_back({static_cast<int>(QChar::toUpper(character)), modifiers,
                         QString::fromUcs4(&character, 1)});
  for (const Qt::KeyboardModifiers modifiers : settings)
    for (const Qt::Key key : namedKeys) presses.push_back({key, modifiers, {}});
  std::vector<std::string> failures;
  for (const Press& press : presses) {
    const QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers, press.text);
    const std::optional<WorkspaceCommand> routed = routedCommand(event);
    if (!routed) continue;
    const std::optional<KeyChord> chord = app::keyChord(event);
    if (chord && sheet.contains(*chord)) continue;
    failures.push_back((chord ? chord->description() : std::string("?")) + " \u2192 " +
                       commandText(*routed));
  }
  return failures;
}

StageTask checkHelpAndShortcuts(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Help and shortcuts");
  QMenuBar* bar = menuBarOf(run.window.data());
  const QList<QAction*> items = menuItems(bar);

  const std::vector<std::string> help = helpMenuTitles(bar);
  const bool hasHelpEntries =
      std::all_of(std::begin(expectedHelpTitles), std::end(expectedHelpTitles),
                  [&help](std::string_view title) {
                    return std::find(help.begin(), help.end(), title) != help.end();
                  });
  checks.check(
      "the Help menu has Welcome, Take the Tour, Keyboard Shortcuts and Open Sample Project",
      hasHelpEntries, [&help] { return listText(help); });
  checks.check("Keyboard Shortcuts is \u2318/", hasKeyboardShortcutsItem(items));

  const ChordSet sheet = sheetChords();
  const std::vector<MenuChordEntry> entries = menuChordEntries(items);
  const std::vector<MenuChordEntry> unlisted = unlistedMenuEntries(entries, sheet);
  checks.check("every shortcut in the menu bar is listed in the shortcut sheet", unlisted.empty(),
               [&unlisted] {
                 std::vector<std::string> texts;
                 for (const MenuChordEntry& entry : unlisted) texts.push_back(entryText(entry));
                 return "not listed: " + listText(texts);
               });
  const std::vector<Shortcut> missing = unregisteredShortcuts(entries);
  checks.check(
      "every shortcut the sheet lists is registered in the menus (incl. New, Open, Save, Undo, "
      "Redo)",
      missing.empty(), [&missing] {
        std::vector<std::string> texts;
        for (const Shortcut& shortcut : missing) texts.push_back(shortcutText(shortcut));
        return "missing: " + listText(texts);
      });
  checks.info(menuCountLine(entries));

  const std::vector<std::string> routing = singleKeyRoutingFailures();
  checks.check("each single-key shortcut in the sheet routes to its command", routing.empty(),
               [&routing] { return listText(routing); });
  const std::vector<std::string> unlistedKeys = unlistedKeyActions(sheet);
  checks.check("no key does anything the sheet doesn't list", unlistedKeys.empty(),
               [&unlistedKeys] { return listText(unlistedKeys); });

  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  app::EditorState& editor = workspaceOf(run).editor();
  // The watchers hold a QPointer of their own, which turns null if the window is destroyed while
  // they wait.
  QPointer<QWidget> window = run.window;
  editor.setShortcutsPresented(true);
  auto opening = watchFor(
      run.waits, [window] { return attachedSheet(window) != nullptr; }, Milliseconds{3000});
  const auto opened = co_await std::move(opening);
  if (!opened) co_return std::unexpected(opened.error());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  // Fetched anew, because the reference taken before the wait may no longer be valid after it. The
  // state is reset even if the sheet was not seen to open.
  workspaceOf(run).editor().setShortcutsPresented(false);
  auto closing = watchFor(
      run.waits, [window] { return attachedSheet(window) == nullptr; }, Milliseconds{3000});
  const auto closed = co_await std::move(closing);
  if (!closed) co_return std::unexpected(closed.error());
  // Both waits can end without an error and yet without success, so their results are judged
  // together only now.
  checks.check("the shortcut sheet (\u2318/) opens on the window and closes", *opened && *closed);
  co_return StageResult{};
}

}  // namespace quorvale::devmodes
