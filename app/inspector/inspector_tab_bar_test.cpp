#include "app/inspector/inspector_tab_bar.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

#include "app/kit/accessibility_event_recorder.hpp"
#include "app/kit/kit_test_support.hpp"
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

// A tab change is heard as a reader on Linux hears it: the new tab selected, the old one not,
// and, while the tab bar has the keys, the focus on the new tab; no tab is ever said to be
// unchecked. The focus arriving at the bar lands on the shown tab.
TEST(InspectorTabBar, ATabChangeIsHeard) {
  WorkspaceFixture f;
  QWidget window;
  auto* bar = new InspectorTabBar(*f.workspace, &window);
  bar->resize(400, 30);
  ASSERT_TRUE(testing::showActive(window));
  f.workspace->showInspectorTab(InspectorTab::clip);
  testing::processPendingEvents();
  testing::AccessibleEventRecorder recorder;
  const auto tab = [&](InspectorTab t) { return bar->button(t); };

  // Tab arrives at the bar.
  bar->clearFocus();
  bar->setFocus(Qt::TabFocusReason);
  testing::processPendingEvents();
  ASSERT_FALSE(recorder.of(QStringLiteral("focus")).empty());
  EXPECT_EQ(recorder.of(QStringLiteral("focus")).back().object, tab(InspectorTab::clip));

  const struct {
    std::function<void()> change;
    InspectorTab was, now;
    bool focused;
  } cases[] = {
      {[&] { QTest::keyClick(bar, Qt::Key_Right); }, InspectorTab::clip, InspectorTab::sequence,
       true},
      {[&] { QTest::keyClick(bar, Qt::Key_End); }, InspectorTab::sequence, InspectorTab::overlays,
       true},
      {[&] { f.workspace->showInspectorTab(InspectorTab::audio); }, InspectorTab::overlays,
       InspectorTab::audio, true},
      {[&] {
         bar->clearFocus();
         recorder.clear();
         QAccessibleActionInterface* actions =
             QAccessible::queryAccessibleInterface(tab(InspectorTab::clip))->actionInterface();
         ASSERT_NE(actions, nullptr);
         actions->doAction(QAccessibleActionInterface::pressAction());
       },
       InspectorTab::audio, InspectorTab::clip, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(tab(c.now)->text().toStdString());
    recorder.clear();
    c.change();
    testing::processPendingEvents();
    const auto selected = recorder.of(QStringLiteral("state-changed:selected"));
    ASSERT_EQ(selected.size(), 2u);
    for (const auto& event : selected) {
      EXPECT_TRUE(event.object == tab(c.was) || event.object == tab(c.now));
      EXPECT_EQ(event.detail, event.object == tab(c.now) ? 1 : 0);
      EXPECT_EQ(event.role, QAccessible::PageTab);
    }
    EXPECT_TRUE(recorder.of(QStringLiteral("state-changed:checked")).empty());
    const auto focus = recorder.of(QStringLiteral("focus"));
    if (c.focused) {
      ASSERT_EQ(focus.size(), 1u);
      EXPECT_EQ(focus[0].object, tab(c.now));
      EXPECT_EQ(focus[0].name, tab(c.now)->text());
      EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->focusChild(),
                QAccessible::queryAccessibleInterface(tab(c.now)));
    } else {
      EXPECT_TRUE(focus.empty());
    }
  }
}

}  // namespace
}  // namespace quorvale::app
