#pragma once

// The process's one sleep inhibitor, shared by every window's exports, with its held state
// announced on the GUI thread for the views that say the computer won't sleep.

#include <QObject>
#include <memory>

#include "app/platform/sleep_inhibitor.hpp"

namespace quorvale::app {

class SleepInhibitorState : public QObject {
  Q_OBJECT

 public:
  // Made with the inhibitor, on the GUI thread.
  static SleepInhibitorState& shared();

  bool isHeld() const { return held_; }

 signals:
  void heldChanged(bool held);

 private:
  friend std::shared_ptr<SleepInhibitor> sharedSleepInhibitor();
  void store(bool held);

  bool held_ = false;
};

// Made on first use, on the GUI thread; lives until the process ends.
std::shared_ptr<SleepInhibitor> sharedSleepInhibitor();

}  // namespace quorvale::app
