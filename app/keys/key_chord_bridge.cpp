/*
 * Translates Qt key events, menu actions and key combinations into KeyChord and back, and turns
 * shortcut ids into workspace commands and display text. Events and actions both end in the
 * keyChord overload that takes a combination, so they follow the same rules for names, case and
 * modifiers. keySequence is the way back: a named key or modifier added on one side needs its
 * counterpart on the other, or a chord will not survive the round trip.
 */
#include "app/keys/key_chord_bridge.hpp"

#include <QAction>
#include <QKeyEvent>

#include "core/editor/shortcut_catalog.hpp"

namespace quorvale::app {

namespace {

// Qt's Control becomes command and Qt's Meta becomes control, which fits macOS, where Qt by
// default reports the Command key as Control. keySequence reverses the same four pairs.
KeyModifiers modifiersOf(Qt::KeyboardModifiers flags) {
  KeyModifiers modifiers = KeyModifiers::none;
  if (flags.testFlag(Qt::ControlModifier)) modifiers |= KeyModifiers::command;
  if (flags.testFlag(Qt::ShiftModifier)) modifiers |= KeyModifiers::shift;
  if (flags.testFlag(Qt::AltModifier)) modifiers |= KeyModifiers::option;
  if (flags.testFlag(Qt::MetaModifier)) modifiers |= KeyModifiers::control;
  return modifiers;
}

// Return and the keypad's Enter share one kind, so a chord made from Enter comes back from
// keySequence as Return. Backspace is delete_, and the Delete key is forwardDelete.
std::optional<KeyChord::Key> namedKey(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return KeyKind::returnKey;
    case Qt::Key_Space:
      return KeyKind::space;
    case Qt::Key_Backspace:
      return KeyKind::delete_;
    case Qt::Key_Delete:
      return KeyKind::forwardDelete;
    case Qt::Key_Escape:
      return KeyKind::escape;
    case Qt::Key_Home:
      return KeyKind::home;
    case Qt::Key_End:
      return KeyKind::end;
    case Qt::Key_Left:
      return KeyKind::leftArrow;
    case Qt::Key_Right:
      return KeyKind::rightArrow;
    case Qt::Key_Up:
      return KeyKind::upArrow;
    case Qt::Key_Down:
      return KeyKind::downArrow;
    case Qt::Key_F6:
      return KeyKind::f6;
    default:
      return std::nullopt;
  }
}

// A single-key menu item shows its chord as `KeyChord::description` writes it ("Shift+←",
// "Esc", "−"), which Qt's portable key texts don't all read; the chord is read back by the
// same table.
std::optional<KeyChord> chordOfShownText(const QString& shown) {
  static const std::pair<QLatin1StringView, KeyModifiers> prefixes[] = {
      {QLatin1StringView("Ctrl+"), KeyModifiers::command},
      {QLatin1StringView("Alt+"), KeyModifiers::option},
      {QLatin1StringView("Shift+"), KeyModifiers::shift},
      {QLatin1StringView("Meta+"), KeyModifiers::control},
  };
  QString rest = shown.trimmed();
  KeyModifiers modifiers = KeyModifiers::none;
  // The prefixes are tried once each in this order, so "Ctrl+Shift+" is read in full but
  // "Shift+Ctrl+A" leaves "Ctrl+A" over, which is no single key and gives no chord.
  for (const auto& [prefix, modifier] : prefixes) {
    // The text must be longer than the prefix, so that some key is left after it is cut off.
    if (rest.size() > prefix.size() && rest.startsWith(prefix)) {
      modifiers |= modifier;
      rest = rest.mid(prefix.size());
    }
  }
  static constexpr KeyKind named[] = {
      KeyKind::space,     KeyKind::delete_,   KeyKind::forwardDelete, KeyKind::returnKey,
      KeyKind::escape,    KeyKind::leftArrow, KeyKind::rightArrow,    KeyKind::upArrow,
      KeyKind::downArrow, KeyKind::home,      KeyKind::end,           KeyKind::f6,
  };
  const std::string symbol = rest.toStdString();
  // For "Shift+←" the loop above leaves "←", which matches the symbol of leftArrow and gives that
  // key with shift.
  for (const KeyKind kind : named)
    if (KeyChord(kind).keySymbol() == symbol) return KeyChord(kind, modifiers);
  // The minus key is shown with a typographic minus sign. Without this line the sign would pass
  // below as a character of its own and not match the chord of the typed hyphen.
  if (symbol == KeyChord(U'-').keySymbol()) return KeyChord(U'-', modifiers);
  // Counts code points and not UTF-16 units, so a character outside the basic plane still counts
  // as one. Control characters and longer texts give no chord.
  const QList<uint> characters = rest.toUcs4();
  if (characters.size() != 1 || characters.front() < 0x20 || characters.front() == 0x7F)
    return std::nullopt;
  return KeyChord(static_cast<char32_t>(characters.front()), modifiers);
}

}  // namespace

std::optional<KeyChord> keyChord(QKeyCombination combination, const QString& text) {
  const KeyModifiers modifiers = modifiersOf(combination.keyboardModifiers());
  const int key = combination.key();
  // Named keys go first, because most of their Qt codes lie above the Unicode range and the next
  // test would reject them.
  if (const auto named = namedKey(key)) return KeyChord(*named, modifiers);
  // Qt's own keys (function keys, dead keys, media keys…) lie above the Unicode range.
  if (key <= 0 || key > 0x10FFFF) return std::nullopt;
  // A press that produces two or more code points stands for no single character. Empty text
  // passes, as many chords with a modifier produce none.
  if (text.toUcs4().size() >= 2) return std::nullopt;
  // Qt gives letters their upper-case code: Key_A is 0x41 and becomes 'a' here. Shift is therefore
  // carried by the modifiers alone and not by the letter's case.
  const auto character = static_cast<char32_t>(QChar::toLower(static_cast<char32_t>(key)));
  if (character < 0x20 || character == 0x7F) return std::nullopt;
  return KeyChord(KeyChord::Key(character), modifiers);
}

std::optional<KeyChord> keyChord(const QKeyEvent& event) {
  return keyChord(event.keyCombination(), event.text());
}

std::optional<KeyChord> keyChord(const QAction& action) {
  QKeySequence sequence = action.shortcut();
  // A real shortcut wins. Without one, the chord is taken from what the label shows after its tab,
  // first by the table above and then by Qt's own parser; a label without a tab has no chord.
  if (sequence.isEmpty()) {
    const QString label = action.text();
    const qsizetype tab = label.indexOf(u'\t');
    if (tab < 0) return std::nullopt;
    if (auto shown = chordOfShownText(label.mid(tab + 1))) return shown;
    sequence = QKeySequence::fromString(label.mid(tab + 1), QKeySequence::PortableText);
  }
  if (sequence.isEmpty()) return std::nullopt;
  // Only the first combination counts, so a sequence of several strokes is represented by its
  // first one.
  return keyChord(sequence[0]);
}

QKeySequence keySequence(const KeyChord& chord) {
  int key = 0;
  switch (chord.key().kind) {
    case KeyKind::character:
      // Undoes the lower-casing in keyChord: 'q' becomes 'Q', whose code is that of Qt::Key_Q.
      key = static_cast<int>(QChar::toUpper(chord.key().character));
      break;
    case KeyKind::space:
      key = Qt::Key_Space;
      break;
    case KeyKind::delete_:
      key = Qt::Key_Backspace;
      break;
    case KeyKind::forwardDelete:
      key = Qt::Key_Delete;
      break;
    case KeyKind::returnKey:
      key = Qt::Key_Return;
      break;
    case KeyKind::escape:
      key = Qt::Key_Escape;
      break;
    case KeyKind::leftArrow:
      key = Qt::Key_Left;
      break;
    case KeyKind::rightArrow:
      key = Qt::Key_Right;
      break;
    case KeyKind::upArrow:
      key = Qt::Key_Up;
      break;
    case KeyKind::downArrow:
      key = Qt::Key_Down;
      break;
    case KeyKind::home:
      key = Qt::Key_Home;
      break;
    case KeyKind::end:
      key = Qt::Key_End;
      break;
    case KeyKind::f6:
      key = Qt::Key_F6;
      break;
  }
  Qt::KeyboardModifiers flags;
  const KeyModifiers modifiers = chord.modifiers();
  if (modifiers.contains(KeyModifiers::command)) flags |= Qt::ControlModifier;
  if (modifiers.contains(KeyModifiers::shift)) flags |= Qt::ShiftModifier;
  if (modifiers.contains(KeyModifiers::option)) flags |= Qt::AltModifier;
  if (modifiers.contains(KeyModifiers::control)) flags |= Qt::MetaModifier;
  return QKeySequence(QKeyCombination(flags, static_cast<Qt::Key>(key)));
}

// The set is built on the first call and shared afterwards, so the returned reference stays valid
// between calls.
const std::unordered_set<KeyChord>& systemReservedChords() {
  static const std::unordered_set<KeyChord> reserved{
      KeyChord::command(U'q'), KeyChord::command(U'w'),
      KeyChord::command(U'm'), KeyChord::command(U','),
      KeyChord::command(U'x'), KeyChord::command(U'c'),
      KeyChord::command(U'v'), KeyChord::command(U's', KeyModifiers::shift),
  };
  return reserved;
}

// The sign of a step is its direction, so stepBack10 becomes step(-10). An id without a command
// here gives nullopt, which callers have to handle; because of the default case, the compiler does
// not point out a newly added id.
std::optional<WorkspaceCommand> workspaceCommand(ShortcutID id) {
  using Kind = WorkspaceCommand::Kind;
  switch (id) {
    case ShortcutID::delete_:
      return WorkspaceCommand::of(Kind::delete_);
    case ShortcutID::togglePlay:
      return WorkspaceCommand::of(Kind::togglePlay);
    case ShortcutID::playReverse:
      return WorkspaceCommand::of(Kind::shuttleReverse);
    case ShortcutID::stop:
      return WorkspaceCommand::of(Kind::stop);
    case ShortcutID::playForward:
      return WorkspaceCommand::of(Kind::shuttleForward);
    case ShortcutID::stepBack:
      return WorkspaceCommand::step(-1);
    case ShortcutID::stepForward:
      return WorkspaceCommand::step(1);
    case ShortcutID::stepBack10:
      return WorkspaceCommand::step(-10);
    case ShortcutID::stepForward10:
      return WorkspaceCommand::step(10);
    case ShortcutID::previousCut:
      return WorkspaceCommand::of(Kind::previousCut);
    case ShortcutID::nextCut:
      return WorkspaceCommand::of(Kind::nextCut);
    case ShortcutID::goToStart:
      return WorkspaceCommand::of(Kind::start);
    case ShortcutID::goToEnd:
      return WorkspaceCommand::of(Kind::end);
    case ShortcutID::zoomToFit:
      return WorkspaceCommand::of(Kind::zoomToFit);
    default:
      return std::nullopt;
  }
}

QString shortcutText(ShortcutID id) {
  return QString::fromStdString(ShortcutCatalog::shortcut(id).chord.description());
}

// With the help text "Cancel" and a chord described as "Esc", the result is "Cancel (Esc)".
QString withShortcut(const QString& help, ShortcutID id) {
  return help + QStringLiteral(" (") + shortcutText(id) + QLatin1Char(')');
}

}  // namespace quorvale::app
