#pragma once

// The guided tour over the real window at two sizes: every step points at a real target
// inside the window, its card stays inside and its spotlight surrounds the target, the
// timeline and program steps point at the real views, the panels sit in order, the tour
// covers the workspace and follows a resize; then its keys and buttons.

#include <QRectF>
#include <QSizeF>
#include <map>
#include <string>

#include "app/workspace/welcome_flow.hpp"
#include "devmodes/selfcheck/onboarding/stage_support.hpp"

namespace quorvale::devmodes {

using TourTargetMap = std::map<TourStep, QRectF>;

// The judgements on one recorded layout; the box is the container grown by half a point.
bool hasRealTarget(const app::TourLayoutRecord::Entry& entry);
bool calloutInside(const app::TourLayoutRecord::Entry& entry);
bool spotlightSurroundsTarget(const app::TourLayoutRecord::Entry& entry);
// Whether the step's target, grown by a point, holds the view's rectangle.
bool pointsAtView(const QRectF& target, const QRectF& view);
// Media, program and inspector left to right, and Export a small button at the top right.
bool panelsInOrder(const QRectF& media, const QRectF& program, const QRectF& inspector,
                   const QRectF& exportButton);
// The container covers the window's content below the menu bar.
bool coversWorkspace(const QRectF& container, const QSizeF& window);
bool atMinimumSize(const QRectF& container);
// Both the timeline's and Export's targets moved (a target missing on one side moved).
bool targetsFollowResize(const TourTargetMap& before, const TourTargetMap& after);

// "(1440.0, 900.0)".
std::string sizeText(const QSizeF& size);

// The stage "Tour"; ends with an error only when the window goes away or the run is
// interrupted.
StageTask checkTour(RunState& run);

}  // namespace quorvale::devmodes
