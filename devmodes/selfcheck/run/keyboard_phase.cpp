// How key presses reach the system: single keys typed into the bin's search field stay text;
// outside a field they run their commands; Ctrl chords are left to the menus, and the menus
// carry the expected shortcuts.

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <cmath>

#include "app/keys/key_router.hpp"
#include "app/panels/timeline_canvas_view.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/harness/menu_shortcuts.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"
#include "devmodes/selfcheck/run/phase_table.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

struct Key {
  Qt::Key key;
  QString text;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// A key press the way the application's key filter meets it: the router serves a command,
// or lets the key through to the focused field, which then takes it; anything else is handed
// back for the menus. Whether the router kept the key (as a command or for the field).
bool routeKey(RunState& run, const Key& key) {
  QWidget* receiver = QApplication::focusWidget();
  if (receiver == nullptr) receiver = &windowOf(run);
  QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, key.text);
  app::KeyRouter* router = app::KeyRouter::installed();
  if (router != nullptr && router->route(receiver, event)) return true;
  const bool chord =
      (key.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  if (!chord && app::isEditableField(receiver)) {
    QCoreApplication::sendEvent(receiver, &event);
    return true;
  }
  return false;
}

void focus(RunState& run, QWidget* view) {
  QWidget* window = run.window.data();
  if (view == nullptr || window == nullptr) return;
  window->activateWindow();
  view->setFocus(Qt::OtherFocusReason);
}

QWidget* firstCanvas(const RunState& run) {
  const auto canvases = viewsOf<app::TimelineCanvasView>(&windowOf(run));
  return canvases.isEmpty() ? nullptr : canvases.front();
}

}  // namespace

Task<Step> keyboardPhase(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Keyboard");
  const auto rateIs = [&run](double rate) { return workspaceOf(run).playback().rate() == rate; };

  QLineEdit* field = editableTextView(lineEdits(&windowOf(run)));
  if (field == nullptr) {
    checks.check("the bin search field is in the window", false);
    focus(run, firstCanvas(run));
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
  } else {
    QPointer<QLineEdit> search = field;
    focus(run, field);
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    checks.check("the bin search field takes focus",
                 !search.isNull() && app::isEditableField(QApplication::focusWidget()));
    const Key typed[] = {
        {Qt::Key_J, "j"}, {Qt::Key_L, "l"}, {Qt::Key_Space, " "}, {Qt::Key_K, "k"}};
    for (const Key& key : typed) {
      const bool kept = routeKey(run, key);
      checks.check(
          fmt::format("typing “{}” in the search field is not a shortcut", key.text.toStdString()),
          kept && rateIs(0));
    }
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
    const std::string text = workspaceOf(run).editor().binSearch();
    checks.check("…and the characters reach the field", text == "jl k",
                 [&text] { return details::quotedLabel("search ", text); });
    workspaceOf(run).editor().setBinSearch("");
    focus(run, firstCanvas(run));
    co_await settle(run.waits);
    if (auto gone = lost(run)) co_return std::unexpected(*gone);
  }

  app::Workspace& workspace = workspaceOf(run);
  workspace.perform(app::WorkspaceCommand::of(app::WorkspaceCommand::Kind::start));
  checks.check("L outside a text field plays", routeKey(run, {Qt::Key_L, "l"}) && rateIs(1));
  checks.check("K stops", routeKey(run, {Qt::Key_K, "k"}) && rateIs(0));
  workspace.perform(app::WorkspaceCommand::of(app::WorkspaceCommand::Kind::start));
  (void)routeKey(run, {Qt::Key_Right, {}});
  (void)routeKey(run, {Qt::Key_Right, {}, Qt::ShiftModifier});
  checks.check("→ and ⇧→ step 1 and 10 frames", workspace.editor().playheadFrame() == 11);
  (void)routeKey(run, {Qt::Key_Down, {}});
  checks.check("↓ goes to the next cut", workspace.editor().playheadFrame() == 12);
  checks.check("⌘-shortcuts are left to the menus",
               !routeKey(run, {Qt::Key_D, "d", Qt::ControlModifier}));

  const std::optional<Uuid> fourth = referenceID(run, 3);
  workspace.selectClips(referenceIDs(run, {3}));
  workspace.editor().setActivePanel(app::WorkspacePanel::timeline);
  (void)routeKey(run, {Qt::Key_Backspace, {}});
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  checks.check("⌫ ripple-deletes the selected clip",
               clipCount(run) == 47 && fourth &&
                   !containsClipID(workspaceOf(run).project().clips.toVector(), *fourth));
  undo(run);
  co_await settle(run.waits);
  if (auto gone = lost(run)) co_return std::unexpected(*gone);

  workspaceOf(run).zoomTimeline(5, 100);
  (void)routeKey(run, {Qt::Key_Backslash, "\\"});
  {
    const TimelineLayout& layout = workspaceOf(run).editor().layout();
    const double fitted = std::min<double>(workspaceOf(run).fittedLayout().pixelsPerFrame, 40);
    checks.check("\\ zooms to fit",
                 std::abs(layout.pixelsPerFrame - fitted) < 0.000000001 && layout.scrollX == 0);
  }

  auto* mainWindow = qobject_cast<QMainWindow*>(&windowOf(run));
  const auto missing = missingMenuShortcuts(
      expectedMenuShortcuts(), menuItems(mainWindow != nullptr ? mainWindow->menuBar() : nullptr));
  checks.check("menus list the shortcuts", missing.empty(), [&missing] {
    std::vector<std::string> titles;
    for (const auto& entry : missing) titles.push_back(entry.title.toStdString());
    return details::labelledList("missing: ", titles);
  });
  co_return Course::goOn;
}

}  // namespace quorvale::devmodes
