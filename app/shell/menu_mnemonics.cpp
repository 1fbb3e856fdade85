/*
 * Puts the ampersand that Qt reads as an Alt-key mark into action titles, one letter per title.
 * Siblings share one set of taken letters and each submenu starts a new set, so a letter may
 * repeat between levels but not within one. The bar and menu versions walk down the submenus and
 * hand each level's actions to the list version, which strips old marks before it chooses, so a
 * second run over the same titles changes nothing.
 */
#include "app/shell/menu_mnemonics.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace quorvale::app {

namespace {

// Where the letter for `title` goes, or -1 when every letter of it is taken.
qsizetype pickLetter(const QString& title, QSet<QChar>& taken) {
  const auto free = [&](qsizetype i) {
    const QChar c = title[i];
    return c.isLetterOrNumber() && !taken.contains(c.toLower());
  };
  qsizetype chosen = -1;
  // Word starts win over inner letters: with S taken, "Save As" gets the A at index 5, not the a
  // at index 1.
  for (qsizetype i = 0; i < title.size() && chosen < 0; ++i) {
    const bool startsWord = i == 0 || !title[i - 1].isLetterOrNumber();
    if (startsWord && free(i)) chosen = i;
  }
  for (qsizetype i = 0; i < title.size() && chosen < 0; ++i) {
    if (free(i)) chosen = i;
  }
  if (chosen >= 0) taken.insert(title[chosen].toLower());
  return chosen;
}

}  // namespace

// A doubled ampersand is a literal one and a single one is a mark, so "Cut && &Paste" gives "Cut &
// Paste".
QString withoutMnemonic(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

QString shownTitle(const QAction& action) {
  return withoutMnemonic(action.text().section(QLatin1Char('\t'), 0, 0));
}

void assignMnemonics(const QList<QAction*>& actions) {
  QSet<QChar> taken;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    const QString text = action->text();
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    const QString title = withoutMnemonic(tab < 0 ? text : text.left(tab));
    // The tab stays with the key text, whose letters are never candidates.
    const QString key = tab < 0 ? QString() : text.mid(tab);
    const qsizetype letter = pickLetter(title, taken);
    QString marked;
    for (qsizetype i = 0; i < title.size(); ++i) {
      if (i == letter) marked += QLatin1Char('&');
      marked += title[i];
      if (title[i] == QLatin1Char('&')) marked += QLatin1Char('&');
    }
    if (marked + key != text) action->setText(marked + key);
  }
}

void assignMnemonicsThroughout(QMenu& menu) {
  const QList<QAction*> actions = menu.actions();
  assignMnemonics(actions);
  for (QAction* action : actions) {
    if (QMenu* submenu = action->menu()) assignMnemonicsThroughout(*submenu);
  }
}

void assignMnemonics(QMenuBar& bar) {
  const QList<QAction*> titles = bar.actions();
  assignMnemonics(titles);
  for (QAction* title : titles) {
    if (QMenu* menu = title->menu()) assignMnemonicsThroughout(*menu);
  }
}

}  // namespace quorvale::app
