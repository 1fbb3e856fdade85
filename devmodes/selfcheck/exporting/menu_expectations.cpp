/*
 * Compares a window's menu bar with fixed lists of commands and reports what is absent. The bar's
 * items are collected once and checked in two ways: some commands must carry an exact shortcut,
 * the others need only be present by title. The Sequence menu is looked for separately, among the
 * bar's top-level entries. Findings keep the order of the lists, so reports are stable.
 */
#include "devmodes/selfcheck/exporting/menu_expectations.hpp"

#include <algorithm>

#include "devmodes/selfcheck/harness/view_finders.hpp"

namespace quorvale::devmodes::menus {

using selfcheck::ExpectedShortcut;

// Titles are compared whole, so the ellipsis has to be the single character U+2026: "Export..."
// with three full stops would count as missing.
std::vector<ExpectedShortcut> expectedCommandShortcuts() {
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  return {
      {QStringLiteral("Export\u2026"), {Qt::Key_E, ctrl}},
      {QStringLiteral("Clip Inspector"), {Qt::Key_1, ctrl}},
      {QStringLiteral("Sequence Inspector"), {Qt::Key_2, ctrl}},
      {QStringLiteral("Audio Inspector"), {Qt::Key_3, ctrl}},
      {QStringLiteral("Overlays Inspector"), {Qt::Key_4, ctrl}},
      {QStringLiteral("Rotate 90\u00B0 Left"), {Qt::Key_BracketLeft, ctrlAlt}},
      {QStringLiteral("Rotate 90\u00B0 Right"), {Qt::Key_BracketRight, ctrlAlt}},
  };
}

std::vector<QString> expectedCommandTitles() {
  return {
      QStringLiteral("Relink Offline Media\u2026"),
      QStringLiteral("Sequence Settings"),
      QStringLiteral("Fit to Duration\u2026"),
      QStringLiteral("Apply Default Duration to All Clips"),
      QStringLiteral("Fit Clips to Audio"),
      QStringLiteral("Burn-in"),
      QStringLiteral("Watermark"),
      QStringLiteral("Alternate Motion on All Clips"),
      QStringLiteral("Randomise Motion on All Clips"),
      QStringLiteral("Reset Clip Settings"),
      QStringLiteral("Flip Horizontal"),
      QStringLiteral("Match First Image"),
      QStringLiteral("Swap Width and Height"),
      QStringLiteral("Keep Frame Counts"),
  };
}

std::vector<QString> shortcutTitles(const std::vector<ExpectedShortcut>& shortcuts) {
  std::vector<QString> titles;
  for (const ExpectedShortcut& shortcut : shortcuts) titles.push_back(shortcut.title);
  return titles;
}

// Walks the expected list and not the set, as the set is sorted and would lose the order.
// Expecting B, A, C and finding A gives B, C.
std::vector<QString> missingTitles(const std::vector<QString>& expected,
                                   const std::set<QString>& found) {
  std::vector<QString> missing;
  for (const QString& title : expected)
    if (!found.contains(title)) missing.push_back(title);
  return missing;
}

// With no bar, each expected command is reported as missing and the Sequence menu as absent.
MenuFindings findMenuCommands(const QMenuBar* bar) {
  const QList<QAction*> items = selfcheck::menuItems(bar);
  MenuFindings findings;
  findings.missingShortcuts =
      shortcutTitles(selfcheck::missingMenuShortcuts(expectedCommandShortcuts(), items));
  // A set, so a title that sits in two menus counts once and does no harm.
  std::set<QString> titles;
  for (const QAction* item : items) titles.insert(selfcheck::menuTitle(*item));
  findings.missingTitles = missingTitles(expectedCommandTitles(), titles);
  // Read again, as the bar is now: its own top-level items.
  const QList<QAction*> topLevel = bar != nullptr ? bar->actions() : QList<QAction*>();
  // Only the bar's own entries count here: a submenu called "Sequence" inside another menu
  // doesn't.
  findings.hasSequenceMenu = std::any_of(topLevel.begin(), topLevel.end(), [](const QAction* item) {
    return item != nullptr && selfcheck::menuTitle(*item) == QStringLiteral("Sequence");
  });
  return findings;
}

}  // namespace quorvale::devmodes::menus
