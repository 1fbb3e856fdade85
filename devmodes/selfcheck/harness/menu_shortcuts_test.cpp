#include "devmodes/selfcheck/harness/menu_shortcuts.hpp"

#include <gtest/gtest.h>

#include <QMenuBar>

#include "devmodes/selfcheck/harness/test_support.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"

namespace quorvale::selfcheck {
namespace {

QStringList titles(const std::vector<ExpectedShortcut>& shortcuts) {
  QStringList out;
  for (const auto& s : shortcuts) out << s.title;
  return out;
}

TEST(MenuShortcuts, EachExpectedRowFindsItsOwnItem) {
  testing::application();
  QMenuBar bar;
  QMenu* file = bar.addMenu(QStringLiteral("File"));
  file->addAction(QStringLiteral("Import…"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
  QMenu* clip = bar.addMenu(QStringLiteral("Clip"));
  clip->addAction(QStringLiteral("Apply Default Transition"))
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
  clip->addAction(QStringLiteral("Duplicate"))
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
  QMenu* edit = bar.addMenu(QStringLiteral("Edit"));
  edit->addAction(QStringLiteral("Deselect All"))
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+A")));
  QMenu* view = bar.addMenu(QStringLiteral("View"));
  view->addAction(QStringLiteral("Zoom In"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+=")));
  // The keypad flag is no modifier of a shortcut.
  view->addAction(QStringLiteral("Zoom Out"))
      ->setShortcut(QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus));
  QMenu* playback = bar.addMenu(QStringLiteral("Playback"));
  // Single keys are shown after the tab and served by the key router.
  playback->addAction(QStringLiteral("Play Reverse\tJ"));
  playback->addAction(QStringLiteral("Play Forward\tL"));
  playback->addAction(QStringLiteral("Stop\tK"));

  EXPECT_TRUE(missingMenuShortcuts(expectedMenuShortcuts(), menuItems(&bar)).empty())
      << titles(missingMenuShortcuts(expectedMenuShortcuts(), menuItems(&bar)))
             .join(", ")
             .toStdString();
  EXPECT_EQ(missingMenuShortcuts(expectedMenuShortcuts(), {}).size(), 9u);
}

TEST(MenuShortcuts, NearMissesDoNotMatch) {
  testing::application();
  QMenuBar bar;
  QMenu* clip = bar.addMenu(QStringLiteral("Clip"));
  // An extra Shift on the right title and key.
  clip->addAction(QStringLiteral("Apply Default Transition"))
      ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
  // A submenu titled like a command has no key of its own.
  clip->addMenu(QStringLiteral("Duplicate"));
  // Three full stops are not the ellipsis.
  clip->addAction(QStringLiteral("Import..."))->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
  // The right key without its tab: a title of "Stop K" is another title.
  clip->addAction(QStringLiteral("Stop K"));
  clip->addAction(QStringLiteral("Play Forward\tShift+L"));

  const auto missing = missingMenuShortcuts(expectedMenuShortcuts(), menuItems(&bar));
  EXPECT_EQ(titles(missing),
            (QStringList{"Import…", "Apply Default Transition", "Duplicate", "Deselect All",
                         "Zoom In", "Zoom Out", "Play Reverse", "Play Forward", "Stop"}));
}

TEST(MenuShortcuts, TitleAndChordOfAnAction) {
  testing::application();
  QAction plain(QStringLiteral("Stop\tK"));
  EXPECT_EQ(menuTitle(plain), QStringLiteral("Stop"));
  EXPECT_EQ(menuChord(plain), (Chord{Qt::Key_K, {}}));
  QAction both(QStringLiteral("Zoom In\tX"));
  both.setShortcut(QKeySequence(QStringLiteral("Ctrl+=")));
  EXPECT_EQ(menuChord(both), (Chord{Qt::Key_Equal, Qt::ControlModifier}));  // the shortcut wins
  QAction none(QStringLiteral("About Quorvale"));
  EXPECT_EQ(menuChord(none), std::nullopt);
}

TEST(NaturalOrder, DigitsByValueAndCaseIgnored) {
  EXPECT_EQ(naturallySorted({"X10", "x2", "B1", "a3"}),
            (std::vector<std::string>{"a3", "B1", "x2", "X10"}));
  EXPECT_TRUE(naturalFileOrder("/b/Sunrise 2.jpg", "/a/Sunrise 10.jpg"));
  EXPECT_FALSE(naturalFileOrder("/a/Sunrise 10.jpg", "/b/Sunrise 2.jpg"));
  std::vector<std::string> plain = {"x2", "X10"};
  std::sort(plain.begin(), plain.end());
  EXPECT_EQ(plain.front(), "X10");  // plain character order differs
}

}  // namespace
}  // namespace quorvale::selfcheck
