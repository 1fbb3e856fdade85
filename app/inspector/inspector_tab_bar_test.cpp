#include "app/inspector/inspector_tab_bar.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>

#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace {

using testing::WorkspaceFixture;

// The tabs are page tabs of one tab list; the shown one is selected, and pressing one shows it.
TEST(InspectorTabBar, TabsArePageTabsAndTheShownOneIsSelected) {
  WorkspaceFixture f;
  InspectorTabBar bar(*f.workspace);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&bar);
  EXPECT_EQ(list->role(), QAccessible::PageTabList);
  EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Inspector tabs"));
  const auto tab = [&](InspectorTab t) {
    return QAccessible::queryAccessibleInterface(bar.button(t));
  };
  f.workspace->showInspectorTab(InspectorTab::sequence);
  testing::processPendingEvents();
  for (const InspectorTab t :
       {InspectorTab::clip, InspectorTab::sequence, InspectorTab::audio, InspectorTab::overlays}) {
    EXPECT_EQ(tab(t)->role(), QAccessible::PageTab);
    EXPECT_EQ(bool(tab(t)->state().selected), t == InspectorTab::sequence);
    EXPECT_TRUE(tab(t)->text(QAccessible::Description).isEmpty());
  }
  tab(InspectorTab::audio)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  testing::processPendingEvents();
  EXPECT_EQ(f.workspace->editor().inspectorTabs().tab(), InspectorTab::audio);
  EXPECT_TRUE(tab(InspectorTab::audio)->state().selected);
}

}  // namespace
}  // namespace quorvale::app
