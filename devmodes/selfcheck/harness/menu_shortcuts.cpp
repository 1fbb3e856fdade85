/*
 * Reports which expected menu commands a set of actions lacks, matching title and chord together
 * on the same action. missingMenuShortcuts reads each action through menuTitle and menuChord, and
 * chordOf reduces every key sequence to the form used in the expected table. The two remaining
 * functions are independent of menus and order texts and file names through naturalLess.
 */
#include "devmodes/selfcheck/harness/menu_shortcuts.hpp"

#include <QKeySequence>
#include <algorithm>

#include "app/kit/menu_mnemonics.hpp"
#include "core/base/natural_order.hpp"

namespace quorvale::selfcheck {

namespace {
// Other bits, such as the keypad modifier, are masked off because Chord's equality compares the
// modifiers exactly.
constexpr Qt::KeyboardModifiers comparedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

std::optional<Chord> chordOf(const QKeySequence& sequence) {
  if (sequence.isEmpty()) return std::nullopt;
  // Only the first combination counts, so a shortcut of several strokes is judged by its first
  // one.
  const QKeyCombination combination = sequence[0];
  return Chord{combination.key(), combination.keyboardModifiers() & comparedModifiers};
}
}  // namespace

std::vector<ExpectedShortcut> expectedMenuShortcuts() {
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  // Titles are compared exactly, so the ellipsis must be the single character and not three dots.
  // The last three entries are plain keys with no modifier.
  return {
      {QStringLiteral("Import\u2026"), {Qt::Key_I, ctrl}},
      {QStringLiteral("Apply Default Transition"), {Qt::Key_D, ctrl}},
      {QStringLiteral("Duplicate"), {Qt::Key_D, ctrlShift}},
      {QStringLiteral("Deselect All"), {Qt::Key_A, ctrlShift}},
      {QStringLiteral("Zoom In"), {Qt::Key_Equal, ctrl}},
      {QStringLiteral("Zoom Out"), {Qt::Key_Minus, ctrl}},
      {QStringLiteral("Play Reverse"), {Qt::Key_J, {}}},
      {QStringLiteral("Play Forward"), {Qt::Key_L, {}}},
      {QStringLiteral("Stop"), {Qt::Key_K, {}}},
  };
}

QString menuTitle(const QAction& action) {
  return app::shownTitle(action);
}

std::optional<Chord> menuChord(const QAction& action) {
  if (auto chord = chordOf(action.shortcut())) return chord;
  const QString text = action.text();
  const qsizetype tab = text.indexOf(QLatin1Char('\t'));
  if (tab < 0) return std::nullopt;
  // For "Stop\tK" the tab is at 4, so the text from 5 on, "K", is parsed and gives Key_K without
  // modifiers.
  return chordOf(QKeySequence::fromString(text.mid(tab + 1), QKeySequence::PortableText));
}

std::vector<ExpectedShortcut> missingMenuShortcuts(const std::vector<ExpectedShortcut>& expected,
                                                   const QList<QAction*>& items) {
  std::vector<ExpectedShortcut> missing;
  for (const ExpectedShortcut& shortcut : expected) {
    const bool found = std::any_of(items.begin(), items.end(), [&](const QAction* action) {
      // The null test must come first because both calls dereference the action. An action without
      // a chord yields an empty optional, which equals no expected chord.
      return action != nullptr && menuTitle(*action) == shortcut.title &&
             menuChord(*action) == shortcut.chord;
    });
    if (!found) missing.push_back(shortcut);
  }
  return missing;
}

std::vector<std::string> naturallySorted(std::vector<std::string> texts) {
  std::stable_sort(texts.begin(), texts.end(),
                   [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
  return texts;
}

bool naturalFileOrder(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Folders are ignored, so files with the same name in different folders count as equal in order.
  return naturalLess(a.filename().string(), b.filename().string());
}

}  // namespace quorvale::selfcheck
