#include "devmodes/selfcheck/onboarding/help_shortcuts.hpp"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <memory>

#include "app/keys/key_chord_bridge.hpp"
#include "core/editor/shortcut_catalog.hpp"
#include "devmodes/selfcheck/harness/test_support.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"

namespace quorvale::devmodes {
namespace {

using selfcheck::listText;

// A menu bar as the shell builds one: a plain key shows after the tab, a chord is the item's
// shortcut.
QAction* addItem(QMenu& menu, const QString& title, const KeyChord& chord) {
  const Shortcut* shortcut = ShortcutCatalog::match(chord);
  if (shortcut != nullptr && shortcut->isPlainKey() && shortcut->chord == chord)
    return menu.addAction(title + QStringLiteral("\t") +
                          QString::fromStdString(chord.description()));
  QAction* action = menu.addAction(title);
  action->setShortcut(app::keySequence(chord));
  return action;
}

// Every catalog shortcut but the one left out, an unlisted Ctrl+Shift+F, Quit on Ctrl+Q and
// the Help menu with its entries.
std::unique_ptr<QMenuBar> testMenuBar(std::optional<ShortcutID> leftOut) {
  selfcheck::testing::application();
  auto bar = std::make_unique<QMenuBar>();
  QMenu* file = bar->addMenu(QStringLiteral("File"));
  for (const Shortcut& shortcut : ShortcutCatalog::all()) {
    if (shortcut.id == leftOut || shortcut.id == ShortcutID::keyboardShortcuts) continue;
    addItem(*file, QString::fromUtf8(rawValue(shortcut.id).data()), shortcut.chord);
  }
  addItem(*file, QStringLiteral("Find"), KeyChord::command(U'f', KeyModifiers::shift));
  addItem(*file, QStringLiteral("Quit"), KeyChord::command(U'q'));
  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  help->addAction(QStringLiteral("Welcome to Quorvale\u2026"));
  help->addAction(QStringLiteral("Take the Tour"));
  help->addSeparator();
  addItem(*help, QStringLiteral("Keyboard Shortcuts"), KeyChord::command(U'/'));
  help->addAction(QStringLiteral("Open Sample Project"));
  return bar;
}

std::vector<std::string> entryTexts(const std::vector<MenuChordEntry>& entries) {
  std::vector<std::string> texts;
  for (const MenuChordEntry& entry : entries) texts.push_back(entryText(entry));
  return texts;
}

TEST(HelpAndShortcuts, MenusAndSheetAgreeBothWaysWithExactFailureLists) {
  const auto bar = testMenuBar(ShortcutID::zoomToFit);
  const std::vector<MenuChordEntry> entries = menuChordEntries(selfcheck::menuItems(bar.get()));

  // Menu to sheet: the reserved Quit passes, the unknown chord doesn't.
  EXPECT_EQ("not listed: " + listText(entryTexts(unlistedMenuEntries(entries, sheetChords()))),
            "not listed: [\"Find Ctrl+Shift+F\"]");
  // Sheet to menu: only primary chords are needed; the one left out is named by its id.
  std::vector<std::string> missing;
  for (const Shortcut& shortcut : unregisteredShortcuts(entries))
    missing.push_back(shortcutText(shortcut));
  EXPECT_EQ("missing: " + listText(missing), "missing: [\"zoomToFit \\\\\"]");
  // The information line counts every keyed item and names the desktop's own ones.
  EXPECT_EQ(menuCountLine(entries),
            "46 menu key equivalents; [\"Quit\"] are standard desktop items");

  const auto complete = testMenuBar(std::nullopt);
  const auto all = menuChordEntries(selfcheck::menuItems(complete.get()));
  EXPECT_TRUE(unregisteredShortcuts(all).empty());
}

TEST(HelpAndShortcuts, AnAlternateChordInTheMenusCountsAsListed) {
  selfcheck::testing::application();
  QMenu menu;
  menu.addAction(QStringLiteral("Delete\tDelete"));  // forward delete, delete's alternate
  addItem(menu, QStringLiteral("Save As\u2026"), KeyChord::command(U's', KeyModifiers::shift));
  const auto entries = menuChordEntries(selfcheck::menuItems(&menu));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(unlistedMenuEntries(entries, sheetChords()).empty());
}

TEST(HelpAndShortcuts, HelpMenuByNameElseTitleAndTheShortcutsItem) {
  const auto bar = testMenuBar(std::nullopt);
  const std::vector<std::string> titles{"Welcome to Quorvale\u2026", "Take the Tour",
                                        "Keyboard Shortcuts", "Open Sample Project"};
  EXPECT_EQ(helpMenuTitles(bar.get()), titles);
  // A menu named as the help menu wins over one merely titled "Help".
  QMenu* named = bar->addMenu(QStringLiteral("Assistance"));
  named->setObjectName(QStringLiteral("helpMenu"));
  named->addAction(QStringLiteral("About"));
  EXPECT_EQ(helpMenuTitles(bar.get()), std::vector<std::string>{"About"});
  EXPECT_TRUE(helpMenuTitles(nullptr).empty());

  EXPECT_TRUE(hasKeyboardShortcutsItem(selfcheck::menuItems(bar.get())));
  QMenu other;
  addItem(other, QStringLiteral("Keyboard Shortcuts"),
          KeyChord::command(U'/', KeyModifiers::shift));
  EXPECT_FALSE(hasKeyboardShortcutsItem(selfcheck::menuItems(&other)));
  addItem(other, QStringLiteral("Keyboard Shortcuts"), KeyChord::command(U'/'));
  EXPECT_TRUE(hasKeyboardShortcutsItem(selfcheck::menuItems(&other)));
}

TEST(HelpAndShortcuts, SingleKeysRouteToTheirCommandsAndNoOtherKeyActs) {
  // Key events belong to a running application, which owns the keyboard they come from.
  selfcheck::testing::application();
  EXPECT_TRUE(singleKeyRoutingFailures().empty());
  EXPECT_TRUE(unlistedKeyActions(sheetChords()).empty());
  // Without the sheet's chords every key that acts is reported, shifted arrows included.
  const std::vector<std::string> all = unlistedKeyActions({});
  EXPECT_NE(std::find(all.begin(), all.end(), "Shift+\u2192 \u2192 step(10)"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "Backspace \u2192 delete"), all.end());
  // Shift with a key the catalog binds only plain routes nowhere.
  EXPECT_FALSE(routedCommand(keyEvent(KeyChord(U'j', KeyModifiers::shift))).has_value());
  EXPECT_EQ(routedCommand(keyEvent(KeyChord(U'j'))),
            app::WorkspaceCommand::of(app::WorkspaceCommand::Kind::shuttleReverse));
  // A Ctrl chord is the menus' business, never a routed command.
  EXPECT_FALSE(routedCommand(keyEvent(KeyChord::command(U'i'))).has_value());
  EXPECT_EQ(commandText(app::WorkspaceCommand::step(-10)), "step(-10)");
}

}  // namespace
}  // namespace quorvale::devmodes
