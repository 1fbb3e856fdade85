#include "app/shell/workspace_view_factory.hpp"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <map>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/panel.hpp"
#include "app/shell/workspace_view.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace workspace_view_factory_test {

using testing::WorkspaceFixture;

// The four panels share the kit's frame, and the one the editor names wears the accent ring:
// at first the timeline, then whichever panel becomes active.
TEST(WorkspaceViewFactory, EveryPanelHasTheKitFrameAndTheActiveOneItsRing) {
  testing::installTheme();
  WorkspaceFixture f(testing::timeline(3));
  QMainWindow window;
  auto* host = new SheetHost(&window);
  window.setCentralWidget(makeWorkspaceView(*f.workspace, *host));
  window.resize(1440, 900);
  window.show();
  std::map<QString, Panel*> panels;
  for (Panel* panel : window.findChildren<Panel*>()) panels[panel->title()] = panel;
  ASSERT_EQ(panels.size(), 4u);
  const std::pair<WorkspacePanel, const char*> names[] = {{WorkspacePanel::timeline, "Timeline"},
                                                          {WorkspacePanel::bin, "Media"},
                                                          {WorkspacePanel::monitor, "Program"},
                                                          {WorkspacePanel::inspector, "Inspector"}};
  for (const auto& [which, title] : names) {
    SCOPED_TRACE(title);
    f.workspace->editor().setActivePanel(which);
    for (const auto& [name, panel] : panels) {
      const bool active = name == QString::fromUtf8(title);
      EXPECT_EQ(panel->isActive(), active) << name.toStdString();
      // The outline on the left edge, half way down; the corner shows the window behind.
      const QImage image = panel->grab().toImage();
      const QColor outline = active ? Theme::accent : Theme::separator;
      const QPoint edge(0, panel->titleBar()->height() / 2);
      EXPECT_TRUE(testing::near(image.pixel(edge), outline, 3))
          << name.toStdString() << " " << testing::describe(image.pixel(edge));
      EXPECT_TRUE(testing::near(image.pixel(0, 0), Theme::background)) << name.toStdString();
    }
  }
}

}  // namespace workspace_view_factory_test
}  // namespace quorvale::app
