/*
 * Builds bin menus over fixture workspaces, compares their titles and triggers their actions to
 * see the effect on the workspace. titles() reads a whole menu at once, while named() finds the
 * one action to check or trigger. The menus have no parent, so a unique_ptr owns each. Since a
 * menu fixes its targets when it is made, the tests set the selection first and make a new menu
 * after changing it.
 */
#include "app/bin/bin_context_menu.hpp"

#include <gtest/gtest.h>

#include <QMenu>
#include <memory>

#include "app/bin/bin_test_support.hpp"
#include "app/kit/menu_mnemonics.hpp"

namespace quorvale::app {
namespace {

using testing::BinFixture;
using testing::BinPhoto;

// The titles as shown, without their mnemonics.
QStringList titles(QMenu& menu) {
  // Separators are written as "---", so a comparison covers the grouping as well as the titles.
  QStringList out;
  for (QAction* action : menu.actions())
    out << (action->isSeparator() ? "---" : shownTitle(*action));
  return out;
}

// Gives null when no title matches, which the tests also use to show that an item is absent.
QAction* named(QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions()) {
    if (shownTitle(*action) == title) return action;
  }
  return nullptr;
}

TEST(BinContextMenu, TitlesCountTheTargetsAndRelinkOnlyOfflineOnes) {
  // Photo 4 is the one that starts offline, so the menus for the others have no relink item.
  std::vector<BinPhoto> photos = testing::numberedPhotos(6, {4});
  photos[5].name = "Tom & Jerry.jpg";
  BinFixture fixture(photos);
  Workspace& workspace = *fixture.workspace;
  workspace.editor().setBinSelection({fixture.id(0), fixture.id(1), fixture.id(2)});
  int located = 0;
  BinServices services;
  services.presentLocatePanel = [&](const MediaAsset&) { ++located; };

  std::unique_ptr<QMenu> selected(
      BinContextMenu::make(workspace, workspace.assets()[1], services, nullptr));
  EXPECT_EQ(titles(*selected),
            (QStringList{"Add 3 to Timeline", "Show in Folder", "---", "Remove 3 from Project…"}));
  // Photo 3 is outside the selection of three, so the menu is for it alone and the titles carry no
  // number.
  std::unique_ptr<QMenu> lone(
      BinContextMenu::make(workspace, workspace.assets()[3], services, nullptr));
  EXPECT_EQ(titles(*lone),
            (QStringList{"Add to Timeline", "Show in Folder", "---", "Remove from Project…"}));

  // A lone offline target: no Show in Folder, its own relink item, no "Relink All" for one.
  std::unique_ptr<QMenu> offline(
      BinContextMenu::make(workspace, workspace.assets()[4], services, nullptr));
  EXPECT_EQ(titles(*offline),
            (QStringList{"Add to Timeline", "Show in Folder", "Relink “photo 4.jpg”…", "---",
                         "Remove from Project…"}));
  EXPECT_FALSE(named(*offline, "Show in Folder")->isEnabled());
  named(*offline, "Relink “photo 4.jpg”…")->trigger();
  // The relink action reached the callback passed in the services, exactly once.
  EXPECT_EQ(located, 1);

  // With an online photo among the targets, Show in Folder is offered.
  workspace.editor().setBinSelection({fixture.id(4), fixture.id(0)});
  std::unique_ptr<QMenu> mixed(
      BinContextMenu::make(workspace, workspace.assets()[4], services, nullptr));
  EXPECT_TRUE(named(*mixed, "Show in Folder")->isEnabled());
  // The selection holds two photos but one is offline, and the item counts offline photos, not
  // targets.
  EXPECT_EQ(named(*mixed, "Relink All Offline Media…"), nullptr);

  // "&" is shown, not taken as a mnemonic, and the item still gets a letter.
  fixture.workspace->editor().setBinSelection({});
  // Deleting the file and refreshing makes photo 5 the second offline one, after photo 4, which
  // brings in "Relink All".
  std::filesystem::remove(workspace.assets()[5].path);
  workspace.refreshMissingAssets();
  std::unique_ptr<QMenu> amp(
      BinContextMenu::make(workspace, workspace.assets()[5], services, nullptr));
  QAction* tom = named(*amp, "Relink “Tom & Jerry.jpg”…");
  ASSERT_NE(tom, nullptr);
  // The first "&" marks R as the mnemonic; the doubled one is the file name's own.
  EXPECT_EQ(tom->text(), "&Relink “Tom && Jerry.jpg”…");
  // Two offline photos: "Relink All" refreshes and opens the relink sheet.
  QAction* all = named(*amp, "Relink All Offline Media…");
  ASSERT_NE(all, nullptr);
  all->trigger();
  EXPECT_TRUE(workspace.editor().isRelinkPresented());
}

// A file in place that doesn't decode is relinked like an offline one, and still shown in its
// folder.
TEST(BinContextMenu, APhotoThatDoesntDecodeOffersItsRelinkAndItsFolder) {
  BinFixture fixture(testing::numberedPhotos(2));
  Workspace& workspace = *fixture.workspace;
  workspace.noteUndecodable(workspace.assets()[1].path);
  // The status is awaited through the event loop, as the menu must be built after the photo counts
  // as unreadable.
  ASSERT_TRUE(qt_test::processEventsUntil(
      [&] { return workspace.mediaStatus(fixture.id(1)) == MediaStatus::unreadable; }));
  std::unique_ptr<QMenu> menu(
      BinContextMenu::make(workspace, workspace.assets()[1], BinServices{}, nullptr));
  EXPECT_EQ(titles(*menu), (QStringList{"Add to Timeline", "Show in Folder",
                                        "Relink “photo 1.jpg”…", "---", "Remove from Project…"}));
  // Unlike the missing photo in the test above, this one's file still exists and its folder can be
  // shown.
  EXPECT_TRUE(named(*menu, "Show in Folder")->isEnabled());
}

TEST(BinContextMenu, AddsVisibleTargetsInVisibleOrderAndAsksBeforeRemovingUsedPhotos) {
  // Photo 3 starts with one use, so the timeline already holds a clip before anything is added.
  BinFixture fixture(testing::numberedPhotos(5, {}, {{3, 1}}));
  Workspace& workspace = *fixture.workspace;
  workspace.editor().setBinSelection({fixture.id(0), fixture.id(2), fixture.id(3)});
  // Descending order turns the chosen 0, 2, 3 into 3, 2, 0, the order expected of the new clips.
  fixture.preferences.setBinAscending(false);
  std::unique_ptr<QMenu> menu(BinContextMenu::make(workspace, workspace.assets()[2], {}, nullptr));
  named(*menu, "Add 3 to Timeline")->trigger();
  const Project& project = workspace.project();
  // One clip from the start and three added make four; the new ones begin at index 1.
  ASSERT_EQ(project.clips.size(), 4u);
  EXPECT_EQ(project.clips[1].assetID, fixture.id(3));
  EXPECT_EQ(project.clips[2].assetID, fixture.id(2));
  EXPECT_EQ(project.clips[3].assetID, fixture.id(0));
  EXPECT_EQ(fixture.steps().back(), "Add 3 Clips");

  std::unique_ptr<QMenu> remove(
      BinContextMenu::make(workspace, workspace.assets()[0], {}, nullptr));
  // Photo 3 is in use, so the removal waits as a pending request holding the three targets.
  named(*remove, "Remove 3 from Project…")->trigger();
  ASSERT_TRUE(workspace.editor().pendingAssetRemoval().has_value());
  EXPECT_EQ(workspace.editor().pendingAssetRemoval()->size(), 3u);
}

}  // namespace
}  // namespace quorvale::app
