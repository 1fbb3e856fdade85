// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
#include "app/workspace/photo_timeline_test_support.hpp"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>

#include "app/kit/accessibility_events_test_support.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace export_sheet_accessibility_test {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using testing::AccessibleEventLog;
using testing::AccessibleEventRecord;

// A 30-frame export, heard as a reader hears it: the bar's value changes come from a progress
// bar with a Value interface, the page that ends it tells its heading and message as it
// appears, the focus meets only named objects on its way, and nothing is sent that the
// bridge would refuse.
TEST(ExportSheetAccessibility, AnExportIsHeardAsAProgressBarThenItsEnd) {
  const struct {
    const char* name;
    std::function<fs::path(const ScratchFolder&)> destination;
    QString heading;
    QString detailPart;
    QString focusAtTheEnd;
  } cases[] = {
      {"finished", [](const ScratchFolder& folder) { return folder / "out.mp4"; },
       QStringLiteral("Export complete"), QStringLiteral("out.mp4"), QStringLiteral("Done")},
      {"failed",
       [](const ScratchFolder& folder) { return folder.write("notes.txt", "text") / "out.mp4"; },
       QStringLiteral("The export didn't finish"),
       QStringLiteral("Choose a folder you can write to"), QStringLiteral("Back to Settings")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    testing::WorkspaceFixture f(testing::photoTimeline(folder, 2, 15));
    ASSERT_EQ(f.workspace->timeline().totalFrames, 30);
    AccessibleEventLog log;
    ExportSheet sheet(*f.workspace);
    f.workspace->showExportSheet();
    sheet.open();
    ASSERT_TRUE(testing::showActive(sheet));
    // Return presses Export…, and the button says it is the default one.
    const auto isDefault = [&](const char* name) {
      auto* b = sheet.findChild<BarButton*>(QString::fromUtf8(name));
      return b != nullptr && QAccessible::queryAccessibleInterface(b)->state().defaultButton;
    };
    EXPECT_TRUE(isDefault("Export…"));
    QWidget* bar = sheet.findChild<QWidget*>(QStringLiteral("exportProgressBar"));
    ASSERT_NE(bar, nullptr);
    log.clear();

    f.workspace->exportMovie(sheet.settings(), c.destination(folder));
    ASSERT_TRUE(
        testing::processEventsUntil([&] { return !f.workspace->exportSession().isBusy(); }));
    QApplication::processEvents();

    std::vector<AccessibleEventRecord> values;
    for (const AccessibleEventRecord& e : log.from(bar))
      if (e.type == QAccessible::ValueChanged) values.push_back(e);
    if (std::string(c.name) == "finished") {
      ASSERT_FALSE(values.empty());
      EXPECT_EQ(values.back().value, QStringLiteral("100%"));
    }
    for (const AccessibleEventRecord& e : values) {
      EXPECT_EQ(e.role, QAccessible::ProgressBar);
      EXPECT_TRUE(e.hasValueInterface);
      EXPECT_EQ(e.name, QStringLiteral("Export progress"));
    }
    EXPECT_TRUE(log.unforwardedValueChanges().empty());
    for (const AccessibleEventRecord& e : log.from(bar))
      EXPECT_NE(e.type, QAccessible::DescriptionChanged);

    std::vector<AccessibleEventRecord> told;
    for (const AccessibleEventRecord& e : log.of(QAccessible::ObjectShow))
      if (e.role == QAccessible::Notification) told.push_back(e);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].name, c.heading);
    EXPECT_TRUE(told[0].description.contains(c.detailPart)) << told[0].description.toStdString();

    const std::vector<AccessibleEventRecord> focus = log.of(QAccessible::Focus);
    ASSERT_FALSE(focus.empty());
    for (const AccessibleEventRecord& e : focus)
      EXPECT_FALSE(e.name.isEmpty()) << "an unnamed object took the focus, role " << e.role;
    EXPECT_EQ(focus.back().name, c.focusAtTheEnd);
    EXPECT_TRUE(isDefault(c.focusAtTheEnd.toUtf8().constData()));
    EXPECT_EQ(QApplication::focusWidget()->accessibleName().isEmpty()
                  ? QApplication::focusWidget()->objectName()
                  : QApplication::focusWidget()->accessibleName(),
              c.focusAtTheEnd);
    f.workspace->exportSession().reset();
  }
}

}  // namespace export_sheet_accessibility_test
}  // namespace quorvale::app
