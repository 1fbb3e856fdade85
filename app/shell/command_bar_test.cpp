// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
#include "app/workspace/photo_timeline_test_support.hpp"
// clang-format on

#include "app/shell/command_bar.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QMenu>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace command_bar_test {

namespace fs = std::filesystem;
using testing::clipID;
using testing::WorkspaceFixture;

// The tooltips expected of the Export button, shared by the cases below: the first whenever the
// button is enabled, the second whenever it is not.
const QString exportHelp = QStringLiteral("Export the sequence as a movie (Ctrl+E)");
const QString emptyHelp = QStringLiteral("Add images to the timeline to export");

// Clips whose photos exist and export quickly, so a run can be started.

QString menuHeader(CommandBar& bar) {
  // Emitting the signal by hand brings the header up to date as opening the menu would, without
  // putting a popup on the screen. The actions are read only afterwards, so the text belongs to
  // the current selection.
  emit bar.sortMenu()->aboutToShow();
  return bar.sortMenu()->actions().front()->text();
}

TEST(CommandBar, ButtonsAndSortHeaderFollowTheTimelineSelectionAndExport) {
  fixtures::ScratchFolder folder;
  const struct Case {
    const char* name;
    std::uint32_t clips;
    int selected;
    bool exporting;
    bool exportEnabled;
    bool sortEnabled;
    const char* header;
  } cases[] = {
      {"empty", 0, 0, false, false, false, "Sort Timeline"},
      {"one clip", 1, 1, false, true, false, "Sort Timeline"},
      {"two clips, one selected", 2, 1, false, true, true, "Sort Timeline"},
      {"two clips, both selected", 2, 2, false, true, true, "Sort 2 Selected Clips"},
      {"exporting", 2, 0, true, false, true, "Sort Timeline"},
  };
  // Each case builds its own workspace and bar, so no selection or export carries over from the
  // case before; only the scratch folder is shared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkspaceFixture f(testing::photoTimeline(folder, c.clips));
    CommandBar bar(*f.workspace);
    IDSet selection;
    // Selects the first clips in order: with 2 selected, clips 0 and 1 go in and the header must
    // count them. One selected clip keeps the plain title.
    for (int i = 0; i < c.selected; ++i) selection.insert(clipID(i));
    f.workspace->editor().setSelection(selection);
    // The export starts after the bar was built, so the bar has to notice the change itself. The
    // busy check makes sure the expectations below really run during an export.
    if (c.exporting) {
      f.workspace->exportMovie(ExportSettings{}, folder / "out.mp4");
      ASSERT_TRUE(f.workspace->exportSession().isBusy());
    }
    EXPECT_TRUE(bar.importButton()->isEnabled());
    EXPECT_EQ(bar.importButton()->toolTip(), QStringLiteral("Import images or folders (Ctrl+I)"));
    EXPECT_EQ(bar.exportButton()->isEnabled(), c.exportEnabled);
    EXPECT_EQ(bar.exportButton()->toolTip(), c.exportEnabled ? exportHelp : emptyHelp);
    EXPECT_EQ(bar.sortButton()->isEnabled(), c.sortEnabled);
    EXPECT_EQ(menuHeader(bar), QString::fromUtf8(c.header));
    if (c.exporting) {
      // Events are processed while waiting, up to 30 seconds. The two clips are still there
      // afterwards, so Export must come back without the test touching the bar.
      ASSERT_TRUE(testing::processEventsUntil(
          [&] { return !f.workspace->exportSession().isBusy(); }, std::chrono::seconds(30)));
      EXPECT_TRUE(bar.exportButton()->isEnabled());
      EXPECT_EQ(bar.exportButton()->toolTip(), exportHelp);
    }
  }
}

TEST(CommandBar, SortItemsReorderTheScopeAsOneNamedStep) {
  WorkspaceFixture f(testing::timeline(3));
  CommandBar bar(*f.workspace);
  emit bar.sortMenu()->aboutToShow();
  QStringList titles;
  // A separator is listed as "-", so it keeps its place in the expected order.
  for (QAction* a : bar.sortMenu()->actions()) titles << (a->isSeparator() ? "-" : a->text());
  // The items have letters of their own; the header is only a title.
  EXPECT_EQ(titles, (QStringList{"Sort Timeline", "&By Name", "By &Date Taken", "By Date &Modified",
                                 "By &File Size", "-", "&Reverse Order", "&Shuffle"}));
  EXPECT_FALSE(bar.sortMenu()->actions().front()->isEnabled());

  auto order = [&] {
    std::vector<Uuid> ids;
    for (const Clip& clip : f.workspace->project().clips) ids.push_back(clip.id);
    return ids;
  };
  f.workspace->editor().setSelection({clipID(0), clipID(2)});
  // The selection changed since the menu was last filled, so it is announced again before an item
  // is picked.
  emit bar.sortMenu()->aboutToShow();
  // Index 6 is Reverse Order: the header is 0, the four sort items are 1 to 4 and the separator is
  // 5.
  bar.sortMenu()->actions().at(6)->trigger();
  // Only the two selected clips trade places; the middle one stays.
  EXPECT_EQ(order(), (std::vector<Uuid>{clipID(2), clipID(1), clipID(0)}));
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Reverse Order"});
}

TEST(CommandBar, HeightAndSortFontFollowTheTextSize) {
  WorkspaceFixture f(testing::timeline(2));
  CommandBar bar(*f.workspace);
  // Sizes in pixels. The height is 40 times the scale; the font is 12 times the scale in whole
  // pixels, so 1.1 gives 13.2 and then 13.
  const struct {
    double scale;
    int height;
    double font;
  } cases[] = {{1.0, 40, 12}, {1.1, 44, 13}, {1.25, 50, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    // One bar lives through all the scales, so it must follow a change of text size after it was
    // built.
    const testing::ScopedTextScale scale(c.scale);
    EXPECT_EQ(bar.height(), c.height);
    // Turns points into pixels, at 72 points to the inch, so the check holds at any screen
    // density: 9 points at 96 dpi are 12 pixels.
    EXPECT_NEAR(bar.sortButton()->font().pointSizeF() * bar.logicalDpiY() / 72.0, c.font, 0.01);
  }
}

// Sort is a bar button like Import: the same height and the same raised, outlined face, no
// bevel or corner arrow of a native tool button.
TEST(CommandBar, SortIsDrawnAsABarButton) {
  WorkspaceFixture f(testing::timeline(2));
  CommandBar bar(*f.workspace);
  bar.resize(900, bar.height());
  bar.show();
  ASSERT_NE(qobject_cast<BarButton*>(bar.sortButton()), nullptr);
  QPushButton* import = bar.findChild<QPushButton*>(QStringLiteral("commandBar.import"));
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(bar.sortButton()->height(), import->height());
  const QImage face = bar.sortButton()->grab().toImage();
  const int middle = face.height() / 2;
  // Three pixels in from either side, at half height, lies past the outline and on the face;
  // column 0 is the outline itself.
  EXPECT_EQ(QColor(face.pixel(3, middle)).rgb(), Theme::raised.rgb());
  EXPECT_EQ(QColor(face.pixel(face.width() - 3, middle)).rgb(), Theme::raised.rgb());
  EXPECT_EQ(QColor(face.pixel(0, middle)).rgb(), Theme::separator.rgb());
}

}  // namespace command_bar_test
}  // namespace quorvale::app
