#include "app/platform/shared_sleep_inhibitor.hpp"

#include <QMetaObject>

namespace quorvale::app {

SleepInhibitorState& SleepInhibitorState::shared() {
  static SleepInhibitorState* state = new SleepInhibitorState;
  return *state;
}

void SleepInhibitorState::store(bool held) {
  if (held == held_) return;
  held_ = held;
  emit heldChanged(held);
}

std::shared_ptr<SleepInhibitor> sharedSleepInhibitor() {
  static const std::shared_ptr<SleepInhibitor> inhibitor = [] {
    // Never destroyed, so the helper thread may post to it at any time.
    SleepInhibitorState* state = &SleepInhibitorState::shared();
    SleepInhibitorOptions options;
    // Told on the inhibitor's helper thread; the state lives on the GUI thread.
    options.heldChanged = [state](bool held) {
      QMetaObject::invokeMethod(
          state, [state, held] { state->store(held); }, Qt::QueuedConnection);
    };
    return std::make_shared<SleepInhibitor>(std::move(options));
  }();
  return inhibitor;
}

}  // namespace quorvale::app
