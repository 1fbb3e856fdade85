/*
 * Runs menu titles through assignMnemonics and compares the texts the actions end with, markers
 * included. Each case builds a fresh menu, so no letter carries over from one case to the next.
 */
#include "app/kit/menu_mnemonics.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <vector>

namespace quorvale::app {
namespace {

// The texts the items end with, one menu's items given in order ("-" a separator).
std::vector<QString> assigned(const std::vector<QString>& texts) {
  QMenu menu;
  for (const QString& text : texts) {
    if (text == QStringLiteral("-"))
      menu.addSeparator();
    else
      menu.addAction(text);
  }
  // Separators are passed in with the items, so the call has to cope with actions that have no
  // title.
  assignMnemonics(menu.actions());
  std::vector<QString> out;
  for (QAction* action : menu.actions())
    out.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
  return out;
}

TEST(MenuMnemonics, EveryItemGetsALetterOfItsOwnWhereItsTitleLeavesOne) {
  struct Case {
    const char* name;
    std::vector<QString> titles;
    std::vector<QString> expected;
  };
  // In the chain, "a" can only take a, which leaves b to "ab" and c to "abc". In the case after
  // it, three titles share the two letters a and b, so the last ends with no marker.
  const std::vector<Case> cases{
      {"the first letter of a word, then of the next word",
       {"Save", "Save As\u2026", "Show All"},
       {"&Save", "Save &As\u2026", "S&how All"}},
      {"an earlier item moves over for a later one with no other letter",
       {"Ab", "A"},
       {"A&b", "&A"}},
      {"a chain of moves", {"abc", "ab", "a"}, {"ab&c", "a&b", "&a"}},
      {"an item none of whose letters can be freed goes without",
       {"ab", "ba", "a b"},
       {"&ab", "&ba", "a b"}},
      {"the key after the tab, separators and ampersands stay as they are",
       {"Import\u2026\tCtrl+I", "-", "Drag && Drop", "Rotate 90\u00B0"},
       {"&Import\u2026\tCtrl+I", "-", "&Drag && Drop", "&Rotate 90\u00B0"}},
      {"letters given before are given again",
       {"&Zoom In", "Zoom &Out", "&Pan"},
       {"&Zoom In", "Zoom &Out", "&Pan"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(assigned(c.titles), c.expected);
  }
}

}  // namespace
}  // namespace quorvale::app
