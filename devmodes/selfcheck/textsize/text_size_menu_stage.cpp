// The View ▸ Text Size menu and what the timeline does with the text size.

#include <fmt/format.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/panels/timeline_view.hpp"
#include "app/workspace/workspace_inspector.hpp"
#include "core/base/lenient_enum.hpp"
#include "core/model/caption.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/menu_shortcuts.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"
#include "devmodes/selfcheck/textsize/text_size_stages.hpp"

namespace quorvale::devmodes {

using app::TextSize;
using selfcheck::Milliseconds;
using selfcheck::Task;

namespace {

constexpr Milliseconds pollInterval{20};

// One reading of the timeline at one text size. Left and height come from the view's rectangle in
// the window, while ruler is computed from the text size in the shared preferences. It stays all
// zeros when the view or workspace is gone.
struct Measure {
  double left = 0;
  double height = 0;
  double ruler = 0;
};

// Null for a null window or one that is not a QMainWindow. On a main window without a menu bar, Qt
// makes an empty one, so the result is then not null.
QMenuBar* menuBarOf(QWidget* window) {
  auto* main = qobject_cast<QMainWindow*>(window);
  return main ? main->menuBar() : nullptr;
}

// The submenu of the first item titled "Text Size" anywhere in the menu bar.
QMenu* textSizeMenu(QWidget* window) {
  // The first match decides: if that item has no submenu the result is null, and no later item is
  // tried.
  for (QAction* action : selfcheck::menuItems(menuBarOf(window)))
    if (selfcheck::menuTitle(*action) == QStringLiteral("Text Size")) return action->menu();
  return nullptr;
}

std::vector<std::string> titles(const QList<QAction*>& actions) {
  std::vector<std::string> out;
  for (QAction* action : actions) out.push_back(selfcheck::menuTitle(*action).toStdString());
  return out;
}

// What a user opening each menu would see: every menu told it is about to show.
void refreshMenus(QWidget* window) {
  if (QMenuBar* bar = menuBarOf(window))
    for (QAction* top : bar->actions())
      if (QMenu* menu = top->menu()) emit menu->aboutToShow();
  // Looked up only after the top menus were told, as their handlers may have changed what they
  // hold.
  if (QMenu* sizes = textSizeMenu(window)) emit sizes->aboutToShow();
}

// Window coordinates also show a shift caused by a parent widget; geometry() is relative to the
// direct parent and would miss it.
QRect inWindow(const QWidget& view) {
  return {view.mapTo(view.window(), QPoint()), view.size()};
}

std::string threeReals(double a, double b, double c) {
  return fmt::format("{} → {} → {}", selfcheck::realText(a), selfcheck::realText(b),
                     selfcheck::realText(c));
}

// Sets the size if needed, waits for the layout to follow, then measures. The view and workspace
// come as QPointers because either may be destroyed while the coroutine is suspended; waits is a
// plain reference and must outlive the task.
Task<Measure> measureTimelineAtTextSize(const selfcheck::Waits& waits, TextSize size,
                                        QPointer<app::TimelineView> view,
                                        QPointer<app::Workspace> workspace) {
  app::TimelineView* shown = view.data();
  app::Workspace* live = workspace.data();
  if (shown == nullptr || live == nullptr) co_return Measure{};
  // Must be taken before the setting changes. Taken afterwards, it could already hold the new
  // layout, and the poll would wait for a move that had happened.
  const QRect before = inWindow(*shown);
  const TextSize noted = live->preferences().textSize();
  if (noted != size) live->preferences().setTextSize(size);
  // Noted still holds the old size, so this asks whether a change was made. Without one nothing
  // would move, and the poll would use up its three seconds.
  if (noted != size) {
    // Running out of time is no failure here; the caller's comparisons show a view that didn't
    // move.
    auto moved = selfcheck::pollUntil(
        waits,
        [view, before] {
          const app::TimelineView* polled = view.data();
          return polled == nullptr || inWindow(*polled) != before;
        },
        pollInterval, Milliseconds{3000});
    (void)co_await std::move(moved);
  }
  // The poll ends at the first change of the rectangle, which need not be the last. The view is
  // fetched again afterwards because it may have gone during the wait.
  co_await selfcheck::settle(waits);
  shown = view.data();
  if (shown == nullptr) co_return Measure{};
  const QRect now = inWindow(*shown);
  co_return Measure{static_cast<double>(now.x()), static_cast<double>(now.height()),
                    app::EditorState::rulerHeight(app::Preferences::shared().textSize())};
}

}  // namespace

// Resets to Medium, chooses Large through the menu, measures all three sizes and ends on Medium.
// The window or workspace may disappear at a co_await, and the stage then ends quietly instead of
// reporting failures.
Task<void> checkTextSizeMenuAndTimeline(selfcheck::SmokeChecks& checks,
                                        const selfcheck::Waits& waits,
                                        QPointer<app::Workspace> workspace,
                                        QPointer<QWidget> window) {
  checks.phase("Text size (View menu and timeline)");
  app::Workspace* live = nullptr;
  // Refreshes live as well as answering, so live is to be used only after a false answer and up to
  // the next co_await.
  const auto gone = [&] {
    live = workspace.data();
    return live == nullptr || window.isNull();
  };
  if (gone()) co_return;
  // Starting from Medium makes the later choice of Large a real change.
  if (live->preferences().textSize() != TextSize::medium)
    live->preferences().setTextSize(TextSize::medium);
  co_await selfcheck::settle(waits);
  if (gone()) co_return;

  // A missing menu gives an empty list, so the check below fails with its detail. The items are
  // raw pointers and are used only before the next wait.
  QPointer<QMenu> sizes = textSizeMenu(window);
  const QList<QAction*> items = sizes ? sizes->actions() : QList<QAction*>();
  const std::vector<std::string> found = titles(items);
  checks.check("View ▸ Text Size lists Small, Medium and Large",
               found == std::vector<std::string>{"Small", "Medium", "Large"},
               [&found] { return selfcheck::listText(found); });

  QAction* large = nullptr;
  for (QAction* item : items)
    if (selfcheck::menuTitle(*item) == QStringLiteral("Large")) {
      large = item;
      break;
    }
  if (large != nullptr) {
    large->trigger();
    auto changed = selfcheck::pollUntil(
        waits,
        [workspace] {
          const app::Workspace* polled = workspace.data();
          return polled == nullptr || polled->preferences().textSize() == TextSize::large;
        },
        pollInterval, Milliseconds{2000});
    (void)co_await std::move(changed);
    if (gone()) co_return;
    const TextSize chosen = live->preferences().textSize();
    checks.check("choosing Large in the menu changes the setting", chosen == TextSize::large,
                 [chosen] { return std::string(rawValue(chosen)); });
    co_await selfcheck::settle(waits);
    if (gone()) co_return;

    refreshMenus(window);
    // Every ticked title is collected, so a tick left on Medium fails the check just as a missing
    // one on Large does.
    std::vector<std::string> ticked;
    if (QMenu* refreshed = textSizeMenu(window))
      for (QAction* item : refreshed->actions())
        if (item->isChecked()) ticked.push_back(selfcheck::menuTitle(*item).toStdString());
    checks.check("…and the menu ticks Large", ticked == std::vector<std::string>{"Large"},
                 [&ticked] { return selfcheck::details::labelledList("ticked: ", ticked); });
  }

  // For an empty list value(0) gives null, where indexing would be out of range.
  QPointer<app::TimelineView> view = selfcheck::viewsOf<app::TimelineView>(window).value(0);
  if (view.isNull()) {
    checks.check("the timeline view is in the window", false);
    co_return;
  }
  const app::Preferences& preferences = live->preferences();
  // Copied as numbers, because the preferences object is live and would show later values when
  // compared after the measuring.
  const double binWidth = preferences.binWidth();
  const double inspectorWidth = preferences.inspectorWidth();
  const double timelineHeight = preferences.timelineHeight();

  std::vector<Measure> measured;
  // The order fixes the indices below: 0 is Small, 1 Medium, 2 Large. The loop returns when
  // something has gone, so an all-zero reading from that is not judged.
  for (const TextSize size : {TextSize::small, TextSize::medium, TextSize::large}) {
    auto measuring = measureTimelineAtTextSize(waits, size, view, workspace);
    measured.push_back(co_await std::move(measuring));
    if (gone() || view.isNull()) co_return;
  }
  const Measure& s = measured[0];
  const Measure& m = measured[1];
  const Measure& l = measured[2];
  // The comparisons are strict, so two sizes with the same left edge or ruler fail. The ruler must
  // be exactly 26 at Small and above that at Medium.
  checks.check(
      "the timeline's track headers and lanes grow with the text (Small 64 / 26 pt)",
      s.ruler == 26 && m.left > s.left && l.left > m.left && m.ruler > 26 && l.ruler > m.ruler,
      [&] {
        return "left edge " + threeReals(s.left, m.left, l.left) + "; ruler " +
               threeReals(s.ruler, m.ruler, l.ruler);
      });
  checks.check("the timeline pane grows with the text", m.height > s.height && l.height > m.height,
               [&] { return threeReals(s.height, m.height, l.height); });
  const app::Preferences& after = live->preferences();
  // Exact equality suits these doubles: a number that nothing rewrote is still the same bit for
  // bit.
  checks.check("changing the text size doesn't rewrite the saved pane sizes",
               after.binWidth() == binWidth && after.inspectorWidth() == inspectorWidth &&
                   after.timelineHeight() == timelineHeight);
  // A caption and a burn-in as the inspector adds them.
  const double captionSize = Caption{}.size;
  const double burnInSize = app::WorkspaceInspectorEdits::newBurnIn().size;
  // A share of the frame lies strictly between 0 and 1, so a size given in points, such as 26,
  // would fail.
  checks.check("exported text is not affected: caption and burn-in sizes are shares of the frame",
               captionSize > 0 && captionSize < 1 && burnInSize > 0 && burnInSize < 1);

  // Leaves Medium behind, whatever size was set before the stage began.
  if (live->preferences().textSize() != TextSize::medium)
    live->preferences().setTextSize(TextSize::medium);
  co_await selfcheck::settle(waits);
}

}  // namespace quorvale::devmodes
