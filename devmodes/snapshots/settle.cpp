/*
 * Alternates painting with bounded waits, so that work started by one paint can show in a later
 * one. The results of the waits are not looked at: a limit that runs out moves the pass on and
 * reports nothing.
 */
#include "devmodes/snapshots/settle.hpp"

#include <QCoreApplication>
#include <QLayout>

#include "app/workspace/thumbnail_store.hpp"
#include "app/workspace/workspace.hpp"
#include "devmodes/snapshots/snapshot_wait.hpp"

namespace quorvale::devmodes::snapshots {

namespace {

void layOutAndPaint(QWidget& window, SettleCounts* counts) {
  if (QLayout* layout = window.layout()) layout->activate();
  // The null receiver delivers the waiting layout requests of all objects, nested widgets
  // included, before the immediate repaint.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  window.repaint();
  if (counts) ++counts->layoutRounds;
}

bool thumbnailsIdle() {
  const auto& store = app::ThumbnailStore::shared();
  // An empty queue is not enough: a bump still scheduled also counts as unfinished.
  return store.pendingCount() == 0 && !store.scheduledBumpDelay();
}

}  // namespace

void settle(QWidget& window, std::span<app::Workspace* const> workspaces,
            const SettleLimits& limits, SettleCounts* counts) {
  for (int pass = 0; pass < limits.passes; ++pass) {
    layOutAndPaint(window, counts);
    for (app::Workspace* workspace : workspaces) {
      // A stuck extraction must not hold the run for good: it gets a limit like the rest.
      waitUntil([workspace] { return !workspace->isLoadingWaveform(); }, limits.waveform,
                limits.playbackPoll);
      waitUntil([workspace] { return workspace->playback().isIdle(); }, limits.playback,
                limits.playbackPoll);
    }
    waitUntil(thumbnailsIdle, limits.thumbnails, limits.thumbnailPoll);
    pauseFor(limits.pause);
    if (counts) ++counts->pauses;
  }
  // Shows what the last waits brought in; with the default limits this is the seventh layout
  // round.
  layOutAndPaint(window, counts);
}

}  // namespace quorvale::devmodes::snapshots
