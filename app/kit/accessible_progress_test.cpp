/*
 * Checks what assistive technology is told by a progress bar and by a notice. The tests act on
 * real widgets, then read either the interface Qt hands out for the widget or the events an
 * AccessibleEventLog caught. Each log is made before the calls whose events it must hold. The
 * pause given to AccessibleProgress sets how many changes get through, so the cases pick pauses
 * that make the expected list certain.
 */
#include "app/kit/accessible_progress.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <vector>

#include "app/kit/accessibility_events_test_support.hpp"
#include "app/kit/accessible_notice.hpp"
#include "app/platform/qt_test_support.hpp"

namespace quorvale::app {
namespace accessible_progress_test {

using namespace std::chrono_literals;
using testing::AccessibleEventLog;

std::vector<QString> toldValues(const AccessibleEventLog& log) {
  std::vector<QString> values;
  for (const auto& e : log.of(QAccessible::ValueChanged)) {
    EXPECT_TRUE(e.hasValueInterface);
    values.push_back(e.value);
  }
  return values;
}

TEST(AccessibleProgress, IsAProgressBarInWholePercent) {
  QWidget bar;
  // Naming the bar first can make Qt build a plain interface; the constructor below has to drop it
  // for the role check to hold.
  bar.setAccessibleName(QStringLiteral("Import progress"));
  auto* progress = new AccessibleProgress(&bar);
  progress->setPercent(42);
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&bar);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::ProgressBar);
  EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Import progress"));
  EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("42%"));
  QAccessibleValueInterface* value = face->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toInt(), 42);
  EXPECT_EQ(value->minimumValue().toInt(), 0);
  EXPECT_EQ(value->maximumValue().toInt(), 100);
  // Clamped to 100, and read through the interface fetched earlier, which asks for the percent
  // anew on each call.
  progress->setPercent(140);
  EXPECT_EQ(value->currentValue().toInt(), 100);
}

// A reader speaks each value change, so a bar that moves fast is told of once per pause, and
// the ends at once.
TEST(AccessibleProgress, ToldAFewTimesASecondAndAtOnceAtTheEnds) {
  // With the hour's pause, 1 is told at once and opens the pause, 2, 3 and 50 fall inside it, and
  // 100 and 0 are ends that do not wait. The second 3 is no change, so neither case lists it
  // twice.
  const struct {
    const char* name;
    std::chrono::milliseconds pause;
    std::vector<QString> told;
  } cases[] = {
      {"every change past the pause", 0ms, {"1%", "2%", "3%", "50%", "100%", "0%"}},
      {"within one pause only the first and the ends", 1h, {"1%", "100%", "0%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AccessibleEventLog log;
    QWidget bar;
    auto* progress = new AccessibleProgress(&bar, c.pause);
    for (int percent : {1, 2, 3, 3, 50, 100, 0}) progress->setPercent(percent);
    EXPECT_EQ(toldValues(log), c.told);
  }
}

TEST(AccessibleProgress, TheLatestValueIsToldOnceThePauseIsOver) {
  AccessibleEventLog log;
  QWidget bar;
  auto* progress = new AccessibleProgress(&bar, 10ms);
  progress->setPercent(10);
  progress->setPercent(20);
  progress->setPercent(30);
  ASSERT_EQ(toldValues(log), std::vector<QString>{"10%"});
  // 20 was overtaken by 30 while the pause ran, so just one more event is due.
  ASSERT_TRUE(qt_test::processEventsUntil([&] { return toldValues(log).size() == 2; }));
  EXPECT_EQ(toldValues(log), (std::vector<QString>{"10%", "30%"}));
}

// A notice speaks as it appears: one already on screen appears again for each message, one
// hidden tells it when shown.
TEST(AccessibleNotice, AMessageIsANotificationThatAppears) {
  AccessibleEventLog log;
  QWidget window;
  auto* shown = new QWidget(&window);
  auto* hidden = new QWidget(&window);
  hidden->hide();
  window.show();
  // Drops the events of the window's own showing, which would otherwise count as appearances
  // below.
  log.clear();
  announceAccessibly(shown, QStringLiteral("Imported 40 images"));
  announceAccessibly(hidden, QStringLiteral("Export complete"), QStringLiteral("out.mp4"));
  EXPECT_TRUE(log.from(hidden).size() <= 2);  // name and description, not yet shown
  for (const auto& e : log.from(hidden)) EXPECT_NE(e.type, QAccessible::ObjectShow);
  hidden->show();
  std::vector<std::pair<QString, QString>> appeared;
  for (const auto& e : log.of(QAccessible::ObjectShow)) {
    EXPECT_EQ(e.role, QAccessible::Notification);
    appeared.emplace_back(e.name, e.description);
  }
  EXPECT_EQ(appeared, (std::vector<std::pair<QString, QString>>{{"Imported 40 images", ""},
                                                                {"Export complete", "out.mp4"}}));
}

}  // namespace accessible_progress_test
}  // namespace quorvale::app
