// The menus stage: the window's menu bar read as it is, without opening a menu, then the
// start project put back.

#include <QMainWindow>
#include <string>

#include "devmodes/selfcheck/editing/stage_support.hpp"
#include "devmodes/selfcheck/exporting/export_stages.hpp"
#include "devmodes/selfcheck/exporting/menu_expectations.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

std::vector<std::string> texts(const std::vector<QString>& titles) {
  std::vector<std::string> out;
  for (const QString& title : titles) out.push_back(title.toStdString());
  return out;
}

// The window's menu bar, none when it has none (asking a main window for its bar would make
// an empty one).
const QMenuBar* menuBarOf(const QWidget* window) {
  const auto* main = qobject_cast<const QMainWindow*>(window);
  return main != nullptr ? qobject_cast<const QMenuBar*>(main->menuWidget()) : nullptr;
}

}  // namespace

StageTask runMenusStage(M2bContext& context) {
  SmokeChecks& checks = context.checks;
  checks.phase("Menus");
  const menus::MenuFindings found = menus::findMenuCommands(menuBarOf(context.window.data()));
  checks.check("new menu items carry their shortcuts", found.missingShortcuts.empty(), [&found] {
    return details::labelledList("missing: ", texts(found.missingShortcuts));
  });
  checks.check("Clip, Sequence and File menus list every new action", found.missingTitles.empty(),
               [&found] { return details::labelledList("missing: ", texts(found.missingTitles)); });
  checks.check("there is a Sequence menu", found.hasSequenceMenu);
  if (auto gone = lost(context)) co_return std::unexpected(*gone);
  workspaceOf(context).replaceProject(context.startProject, QStringLiteral("Restore"));
  auto pausing = pause(context);
  co_return co_await std::move(pausing);
}

}  // namespace quorvale::devmodes
