#pragma once

// Alt+letter for every menu: each title of the bar and each item of a menu, the context menus'
// too, gets a letter of its own, so the menus open and their items run from the keyboard. The
// letter is the first of a word where one is free, else another letter of the title; an item
// gives its letter up for another of its own when that leaves a letter for one after it, so
// every item whose title has a letter left gets one. Titles change with the state (Play,
// Pause…), so the letters are given again whenever the titles are.

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace quorvale::app {

// The text as shown: the mnemonic marker gone and "&&" read as "&".
QString withoutMnemonic(const QString& text);

// A text to show in a menu as it is written (a file's name, a window's title, a caller's
// choice): each "&" doubled, so none is taken for a letter's marker.
QString menuText(QString plain);

// An item's title as shown, without its mnemonic and without the key after the tab.
QString shownTitle(const QAction& action);

// Gives the actions, in order, letters that differ from each other's.
void assignMnemonics(const QList<QAction*>& actions);

// The bar's titles, then every menu and submenu under it.
void assignMnemonics(QMenuBar& bar);
void assignMnemonicsThroughout(QMenu& menu);
// A menu made to show at once, a context menu: its letters given throughout, `menu` handed
// back (none stays none).
QMenu* withMnemonics(QMenu* menu);

}  // namespace quorvale::app
