#pragma once

// What the monitor asks of the window beyond the workspace's own operations: the import chooser,
// the sample project and the Export Frame panel. The window points them at its workspace; an
// empty one does nothing.

#include <functional>
#include <memory>

namespace quorvale::app {

struct MonitorActions {
  std::function<void()> importImages;
  std::function<void()> openSampleProject;
  std::function<void()> exportFrame;
};

using SharedMonitorActions = std::shared_ptr<MonitorActions>;

inline void run(const std::function<void()>& action) {
  if (action) action();
}

}  // namespace quorvale::app
