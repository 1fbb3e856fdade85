#include "app/panels/timeline_accessible.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <filesystem>

#include "app/kit/accessibility_event_recorder.hpp"
#include "app/kit/accessibility_events_test_support.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/panels/timeline_canvas_view.hpp"
#include "app/panels/timeline_panel.hpp"
#include "app/panels/timeline_test_support.hpp"
#include "app/panels/timeline_track_headers.hpp"
#include "app/panels/timeline_view.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale::app {
namespace timeline_accessible_test {

using testing::clipID;
using testing::TimelineFixture;

Project timelineWithTransitionAndSoundtrack() {
  Project project = testing::timeline(3, 30);
  project.clips.modify(0, [](Clip& clip) {
    clip.transitionOut = Transition{.kind = TransitionKind::crossDissolve, .durationFrames = 15};
  });
  project.soundtrack = Soundtrack{.path = "/Music/song.m4a", .durationSeconds = 10.0};
  return project;
}

struct Timeline {
  Timeline() : f(timelineWithTransitionAndSoundtrack()), panel(&f.workspace()) {
    panel.resize(600, 220);
    testing::showActive(panel);
    f.setLayout(4);
    qt_test::processPendingEvents();
  }
  TimelineCanvasView* canvas() const { return panel.timelineView()->canvas(); }
  QAccessibleInterface* face() const { return QAccessible::queryAccessibleInterface(canvas()); }
  std::vector<std::string> heard() const {
    std::vector<std::string> lines;
    for (int i = 0; i < face()->childCount(); ++i) {
      QAccessibleInterface* item = face()->child(i);
      std::string line = item->text(QAccessible::Name).toStdString() + " | " +
                         item->text(QAccessible::Description).toStdString();
      if (item->state().selected) line += " [selected]";
      lines.push_back(line);
    }
    return lines;
  }

  TimelineFixture f;
  TimelinePanel panel;
};

// The timeline is a group of its clips, each followed by its transition, and the soundtrack;
// the elements change with the project and the selection.
TEST(TimelineAccessibility, TheGroupHoldsClipsTransitionsAndTheSoundtrack) {
  Timeline t;
  EXPECT_EQ(t.face()->role(), QAccessible::Grouping);
  EXPECT_EQ(t.face()->text(QAccessible::Name), QStringLiteral("Timeline"));
  EXPECT_EQ(t.heard(), (std::vector<std::string>{
                           "photo 0.jpg | Clip 1 of 3, at 00:00:00:00, 1s",
                           "Cross Dissolve transition | Between clips 1 and 2, 0.5s",
                           "photo 1.jpg | Clip 2 of 3, at 00:00:01:00, 1s",
                           "photo 2.jpg | Clip 3 of 3, at 00:00:02:00, 1s",
                           "song.m4a | Soundtrack",
                       }));
  QAccessibleInterface* last = t.face()->child(3);
  t.f.workspace().selectTimelineClip(2, SelectionLogic::Modifier::none);
  t.f.workspace().deleteClips({clipID(1)});
  t.f.workspace().toggleSoundtrackMute();
  qt_test::processPendingEvents();
  EXPECT_EQ(t.heard(), (std::vector<std::string>{
                           "photo 0.jpg | Clip 1 of 2, at 00:00:00:00, 1s",
                           "Cross Dissolve transition | Between clips 1 and 2, 0.5s",
                           "photo 2.jpg | Clip 2 of 2, at 00:00:01:00, 1s [selected]",
                           "song.m4a (muted) | Soundtrack",
                       }));
  // The element of a clip stays with the clip.
  EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("photo 2.jpg"));
  EXPECT_EQ(t.face()->indexOfChild(last), 2);
  // Where the clip is drawn: 30 frames at 4 points each.
  EXPECT_EQ(last->rect().width(), 120);
  EXPECT_EQ(t.canvas()->mapFromGlobal(last->rect().topLeft()).x(), 10 + 30 * 4);

  QAccessibleInterface* header =
      QAccessible::queryAccessibleInterface(t.panel.trackHeaders()->videoHeader());
  EXPECT_EQ(header->text(QAccessible::Name), QStringLiteral("Video track"));
  EXPECT_EQ(header->rect().size(), t.panel.trackHeaders()->videoHeaderRect().toRect().size());
}

// A clip whose photo's file is missing shows OFFLINE, and its element says so.
TEST(TimelineAccessibility, AnOfflineClipSaysSo) {
  Timeline t;
  QAccessibleInterface* first = t.face()->child(0);
  EXPECT_FALSE(first->text(QAccessible::Description).contains(QStringLiteral("offline")));
  std::filesystem::remove(t.f.workspace().project().assets[0].path);
  t.f.workspace().refreshMissingAssets();
  qt_test::processPendingEvents();
  ASSERT_FALSE(t.f.workspace().missingAssetIDs().empty());
  EXPECT_EQ(first->text(QAccessible::Description),
            QStringLiteral("Clip 1 of 3, at 00:00:00:00, 1s, offline"));
}

// Press selects a clip or a transition as a click does; the accessible focus is the
// selection's anchor while the canvas has the keyboard focus.
TEST(TimelineAccessibility, PressSelectsAndTheFocusFollowsTheAnchor) {
  Timeline t;
  const auto press = [&](int child) {
    QAccessibleActionInterface* actions = t.face()->child(child)->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    qt_test::processPendingEvents();
  };
  press(1);
  EXPECT_EQ(t.f.editor().selectedTransitionClipID(), clipID(0));
  EXPECT_TRUE(t.face()->child(1)->state().selected);
  press(2);
  EXPECT_EQ(t.f.editor().selection(), IDSet{clipID(1)});
  EXPECT_FALSE(t.face()->child(1)->state().selected);
  EXPECT_TRUE(t.face()->child(4)->actionInterface()->actionNames().isEmpty());

  t.canvas()->setFocus();
  qt_test::processPendingEvents();
  ASSERT_TRUE(t.canvas()->hasFocus());
  EXPECT_EQ(t.face()->focusChild(), t.face()->child(2));
  t.f.workspace().selectTimelineClip(2, SelectionLogic::Modifier::none);
  EXPECT_EQ(t.face()->focusChild(), t.face()->child(3));
  EXPECT_TRUE(t.face()->child(3)->state().focused);
}

// Choosing all clips and then none is heard as a reader on Linux hears it: each clip a reader
// has met says it is selected, then that it is not.
TEST(TimelineAccessibility, SelectingAllAndNoneIsHeardOnEveryClip) {
  Timeline t;
  testing::AccessibleEventRecorder recorder;
  // A reader meets the elements before it can hear of them.
  t.heard();
  const struct {
    std::function<void()> change;
    int detail;
  } cases[] = {
      {[&] { t.f.workspace().selectAll(); }, 1},
      {[&] { t.f.workspace().clearSelection(); }, 0},
  };
  for (const auto& c : cases) {
    recorder.clear();
    c.change();
    qt_test::processPendingEvents();
    std::vector<std::string> heard;
    for (const auto& event : recorder.of(QStringLiteral("state-changed:selected")))
      heard.push_back(event.name.toStdString() + " " + std::to_string(event.detail));
    const std::string d = std::to_string(c.detail);
    EXPECT_EQ(heard, (std::vector<std::string>{"photo 0.jpg " + d, "photo 1.jpg " + d,
                                               "photo 2.jpg " + d}));
    EXPECT_TRUE(recorder.warnings.empty());
  }
}

// The arrows and Home/End over the focused canvas move the playhead and nothing else: the playhead
// takes the accessible focus there, named with its position, and each move renames it; a new
// selection takes the focus back to its clip.
TEST(TimelineAccessibility, PlayheadMovesAreHeardWhereTheFocusIs) {
  Timeline t;
  t.canvas()->setFocus();
  qt_test::processPendingEvents();
  ASSERT_TRUE(t.canvas()->hasFocus());
  testing::AccessibleEventLog log;
  t.heard();  // a reader has read the elements
  log.clear();
  const auto told = [&] {
    std::vector<std::string> lines;
    for (const auto& e : log.events()) {
      if (e.type == QAccessible::Focus)
        lines.push_back("focus " + e.name.toStdString());
      else if (e.type == QAccessible::NameChanged)
        lines.push_back("name " + e.name.toStdString());
    }
    return lines;
  };
  // What →, → and End do.
  t.f.workspace().step(1);
  t.f.workspace().step(1);
  t.f.workspace().goToEnd();
  qt_test::processPendingEvents();
  ASSERT_EQ(t.f.editor().playheadFrame(), 89);
  EXPECT_EQ(told(), (std::vector<std::string>{"focus Playhead at 00:00:00:01",
                                              "name Playhead at 00:00:00:02",
                                              "name Playhead at 00:00:02:29"}));
  QAccessibleInterface* playhead = t.face()->focusChild();
  ASSERT_NE(playhead, nullptr);
  EXPECT_EQ(playhead->role(), QAccessible::Slider);
  EXPECT_EQ(playhead->text(QAccessible::Value), QStringLiteral("00:00:02:29"));

  log.clear();
  t.f.workspace().selectTimelineClip(1, SelectionLogic::Modifier::none);
  qt_test::processPendingEvents();
  EXPECT_EQ(told(), std::vector<std::string>{"focus photo 1.jpg"});
  EXPECT_EQ(t.face()->focusChild()->text(QAccessible::Name), QStringLiteral("photo 1.jpg"));
}

}  // namespace timeline_accessible_test
}  // namespace quorvale::app
