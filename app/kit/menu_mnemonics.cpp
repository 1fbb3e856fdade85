#include "app/kit/menu_mnemonics.hpp"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <vector>

namespace quorvale::app {

namespace {

// A letter a title can be given: the character, lower-cased, and where it stands.
struct Option {
  QChar letter;
  qsizetype at = -1;
};

// The letters of `title`, each once, best first: the first letter of each word, then the rest.
std::vector<Option> optionsOf(const QString& title) {
  std::vector<Option> options;
  const auto add = [&](qsizetype i) {
    if (!title[i].isLetterOrNumber()) return;
    const QChar letter = title[i].toLower();
    for (const Option& o : options)
      if (o.letter == letter) return;
    options.push_back({letter, i});
  };
  for (qsizetype i = 0; i < title.size(); ++i)
    if (i == 0 || !title[i - 1].isLetterOrNumber()) add(i);
  for (qsizetype i = 0; i < title.size(); ++i) add(i);
  return options;
}

// Gives as many titles letters of their own as the titles' letters allow, and among the ways to
// do that the one where each title, in order, has the best letter it can: the first title its
// best that still lets as many have one, then the second, and so on. Where each title can
// simply take its best free letter in turn, as in most menus, that is the answer.
class LetterMatching {
 public:
  explicit LetterMatching(std::vector<std::vector<Option>> options)
      : options_(std::move(options)), chosen_(options_.size(), -1) {
    QSet<QChar> taken;
    int placed = 0;
    for (std::size_t item = 0; item < options_.size(); ++item) {
      for (std::size_t k = 0; k < options_[item].size() && chosen_[item] < 0; ++k) {
        if (taken.contains(options_[item][k].letter)) continue;
        taken.insert(options_[item][k].letter);
        chosen_[item] = static_cast<int>(k);
        ++placed;
      }
    }
    int left = mostPlaceable(0, {});
    if (placed == left) return;
    // Some title went without although the letters go round: each title in turn takes its best
    // letter that leaves enough for the titles after it.
    taken.clear();
    for (std::size_t item = 0; item < options_.size(); ++item) {
      chosen_[item] = -1;
      for (std::size_t k = 0; k < options_[item].size() && chosen_[item] < 0; ++k) {
        const QChar letter = options_[item][k].letter;
        if (taken.contains(letter)) continue;
        taken.insert(letter);
        if (1 + mostPlaceable(item + 1, taken) == left) {
          chosen_[item] = static_cast<int>(k);
          --left;
        } else {
          taken.remove(letter);
        }
      }
    }
  }

  // Where the letter of title `item` stands, or -1 for none.
  qsizetype letterAt(std::size_t item) const {
    return chosen_[item] < 0 ? -1 : options_[item][static_cast<std::size_t>(chosen_[item])].at;
  }

 private:
  // How many of the titles from `from` on can have letters of their own besides `taken`: a
  // maximum matching of titles to letters.
  int mostPlaceable(std::size_t from, const QSet<QChar>& taken) const {
    QHash<QChar, std::size_t> holders;
    int count = 0;
    for (std::size_t item = from; item < options_.size(); ++item) {
      QSet<QChar> tried;
      if (augment(item, taken, holders, tried)) ++count;
    }
    return count;
  }

  // Finds `item` a letter, moving the titles that hold letters it could have along.
  bool augment(std::size_t item, const QSet<QChar>& taken, QHash<QChar, std::size_t>& holders,
               QSet<QChar>& tried) const {
    for (const Option& option : options_[item]) {
      if (taken.contains(option.letter) || tried.contains(option.letter)) continue;
      tried.insert(option.letter);
      const auto holder = holders.constFind(option.letter);
      if (holder == holders.cend() || augment(*holder, taken, holders, tried)) {
        holders.insert(option.letter, item);
        return true;
      }
    }
    return false;
  }

  std::vector<std::vector<Option>> options_;
  std::vector<int> chosen_;
};

}  // namespace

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

QString menuText(QString plain) {
  return plain.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString shownTitle(const QAction& action) {
  return withoutMnemonic(action.text().section(QLatin1Char('\t'), 0, 0));
}

void assignMnemonics(const QList<QAction*>& actions) {
  struct Item {
    QAction* action;
    QString title;
    QString key;
  };
  std::vector<Item> items;
  std::vector<std::vector<Option>> options;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    const QString text = action->text();
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    Item item{action, withoutMnemonic(tab < 0 ? text : text.left(tab)),
              tab < 0 ? QString() : text.mid(tab)};
    options.push_back(optionsOf(item.title));
    items.push_back(std::move(item));
  }
  const LetterMatching matching(std::move(options));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    const qsizetype letter = matching.letterAt(i);
    QString marked;
    for (qsizetype c = 0; c < item.title.size(); ++c) {
      if (c == letter) marked += QLatin1Char('&');
      marked += item.title[c];
      if (item.title[c] == QLatin1Char('&')) marked += QLatin1Char('&');
    }
    if (marked + item.key != item.action->text()) item.action->setText(marked + item.key);
  }
}

void assignMnemonicsThroughout(QMenu& menu) {
  const QList<QAction*> actions = menu.actions();
  assignMnemonics(actions);
  for (QAction* action : actions) {
    if (QMenu* submenu = action->menu()) assignMnemonicsThroughout(*submenu);
  }
}

QMenu* withMnemonics(QMenu* menu) {
  if (menu != nullptr) assignMnemonicsThroughout(*menu);
  return menu;
}

void assignMnemonics(QMenuBar& bar) {
  const QList<QAction*> titles = bar.actions();
  assignMnemonics(titles);
  for (QAction* title : titles) {
    if (QMenu* menu = title->menu()) assignMnemonicsThroughout(*menu);
  }
}

}  // namespace quorvale::app
