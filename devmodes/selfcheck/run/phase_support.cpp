#include "devmodes/selfcheck/run/phase_support.hpp"

#include <stdexcept>

namespace quorvale::devmodes {

std::optional<selfcheck::RunError> lost(const RunState& run) {
  if (run.workspace.isNull()) return selfcheck::RunError::gone("the workspace");
  if (run.window.isNull()) return selfcheck::RunError::gone("the window");
  return std::nullopt;
}

app::Workspace& workspaceOf(const RunState& run) {
  app::Workspace* workspace = run.workspace.data();
  if (workspace == nullptr) throw std::runtime_error("the workspace went away");
  return *workspace;
}

QWidget& windowOf(const RunState& run) {
  QWidget* window = run.window.data();
  if (window == nullptr) throw std::runtime_error("the window went away");
  return *window;
}

selfcheck::Task<std::expected<void, selfcheck::RunError>> pause(RunState& run,
                                                                selfcheck::Milliseconds duration) {
  co_await selfcheck::sleep(run.waits, duration);
  if (run.waits.interrupted()) co_return std::unexpected(selfcheck::RunError::interrupted());
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  co_return std::expected<void, selfcheck::RunError>();
}

std::vector<Uuid> clipIDs(const Project& project) {
  std::vector<Uuid> ids;
  ids.reserve(project.clips.size());
  for (const Clip& clip : project.clips) ids.push_back(clip.id);
  return ids;
}

std::vector<std::string> clipNumbers(const RunState& run) {
  const app::Workspace* workspace = run.workspace.data();
  if (workspace == nullptr) return {};
  return selfcheck::clipNumbers(workspace->project());
}

std::optional<Uuid> referenceID(const RunState& run, std::size_t index) {
  if (index >= run.reference.size()) return std::nullopt;
  return run.reference[index];
}

std::vector<Uuid> referenceIDs(const RunState& run, std::initializer_list<std::size_t> indices) {
  std::vector<Uuid> ids;
  for (const std::size_t index : indices)
    if (const auto id = referenceID(run, index)) ids.push_back(*id);
  return ids;
}

app::IDSet idSet(const std::vector<Uuid>& ids) {
  return app::IDSet(ids.begin(), ids.end());
}

std::optional<std::int64_t> clipLengthAt(const Project& project, std::size_t index) {
  if (index >= project.clips.size()) return std::nullopt;
  return static_cast<std::int64_t>(project.clips[index].durationFrames);
}

bool hasTransitionAt(const Project& project, std::size_t index) {
  return index < project.clips.size() && project.clips[index].transitionOut.has_value();
}

std::string undoName(const RunState& run) {
  const QUndoStack* stack = run.undo.data();
  if (stack == nullptr) return {};
  return stack->undoText().toStdString();
}

void undo(RunState& run) {
  if (app::Workspace* workspace = run.workspace.data()) workspace->document().undo();
}

void redo(RunState& run) {
  if (app::Workspace* workspace = run.workspace.data()) workspace->document().redo();
}

std::int64_t clipCount(const RunState& run) {
  const app::Workspace* workspace = run.workspace.data();
  return workspace != nullptr ? workspace->index().clipCount() : 0;
}

std::int64_t assetCount(const RunState& run) {
  const app::Workspace* workspace = run.workspace.data();
  return workspace != nullptr ? static_cast<std::int64_t>(workspace->project().assets.size()) : 0;
}

}  // namespace quorvale::devmodes
