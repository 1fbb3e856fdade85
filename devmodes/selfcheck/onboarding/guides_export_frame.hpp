#pragma once

// The monitor's safe-area guides are drawn over its picture and never into it, follow the
// sequence's shape, and Export Frame writes a still at the sequence size, in the chosen
// format, with the renderer's picture and no guides.

#include <QImage>
#include <optional>
#include <vector>

#include "app/panels/monitor_geometry.hpp"
#include "devmodes/selfcheck/onboarding/stage_support.hpp"

namespace quorvale::devmodes {

using GuideKinds = std::vector<SafeAreaGuide::Kind>;
GuideKinds kindsOf(const std::vector<app::MonitorGeometry::GuideFrame>& frames);
// The first guide's share of the width it is drawn in; none without a guide.
std::optional<double> actionSafeShare(const std::vector<app::MonitorGeometry::GuideFrame>& frames,
                                      double boundsWidth);

// The MIME type the file's content shows ("image/png"), by content, not by name.
std::string imageTypeIdentifier(const std::filesystem::path& file);
// The file's first picture read back; a null image when it can't be read.
QImage readBackImage(const std::filesystem::path& file);

// The stage "Safe-area guides and Export Frame"; ends with an error when Export Frame fails,
// a wait runs out of time, the window goes away or the run is interrupted.
StageTask checkGuidesAndExportFrame(RunState& run);

}  // namespace quorvale::devmodes
