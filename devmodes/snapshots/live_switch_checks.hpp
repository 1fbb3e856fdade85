#pragma once

// The live text-size switch checks: each subject is rendered fresh at the run's text size,
// then built at the other size and switched back to the run's size while it is shown; the two
// pictures must match. Mismatched pictures are written as live-NAME-fresh.png and
// live-NAME-switched.png, and the checks end with liveSwitchDiffers(count).

#include <QImage>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/text_size.hpp"
#include "devmodes/snapshots/capture.hpp"

namespace quorvale::devmodes::snapshots {

struct LiveSubject {
  std::string name;
  std::function<void()> fixture;                   // before the fresh render
  std::function<std::unique_ptr<QWidget>()> make;  // a new root each time
  bool titled = false;
  std::vector<app::Workspace*> workspaces;
  // The size at the run's text size, worked out just before the fresh render.
  std::function<QSize()> size;
};

// The size the checks build their subjects at: large, or small when the run is large.
app::TextSize otherTextSize(app::TextSize run);

// Prints the verdict line; on a mismatch writes both pictures. True when the subject passed;
// an error only when a file could not be written.
std::expected<bool, std::string> compareLiveSwitch(const std::string& name, const QImage& fresh,
                                                   const QImage& switched, app::TextSize run);

// Renders and compares every subject in order.
Outcome runLiveSwitchChecks(const std::vector<LiveSubject>& subjects);

}  // namespace quorvale::devmodes::snapshots
