/*
 * Carries gesture effects into workspace edits and keeps a drawn image that paints copy to the
 * widget. A trim is held as a clip identifier and its starting length, set together by BeginTrim
 * and cleared together by endTrimState; while both are set, trimTooltip gives the renderer
 * something to show. A reorder holds the closed-hand cursor between its begin and its commit or
 * cancel, with a flag keeping pushes and pops paired. The workspace pointer is guarded, so methods
 * check it before use and fall back when it has gone.
 */
#include "app/panels/timeline_canvas_view.hpp"

#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>

#include "app/keys/focus_keys.hpp"
#include "app/panels/timeline_accessible.hpp"
#include "app/panels/timeline_metrics.hpp"
#include "core/base/overloaded.hpp"

namespace quorvale::app {

TimelineCanvasView::TimelineCanvasView(Workspace* workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("TimelineCanvasView"));
  setAccessibleName(QStringLiteral("Timeline"));
  // Qt then skips erasing the background, which holds because paintEvent covers the widget with
  // the image on every paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);
  // A Tab stop as well as a click's: the keyboard reaches the timeline as it does any panel.
  setFocusPolicy(Qt::StrongFocus);
  setFocusKind(this, FocusKind::canvas);
  // Without tracking, move events arrive only while a button is held, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  setAttribute(Qt::WA_AcceptTouchEvents, false);
  watchWorkspace();
  watchTimelineAccessibility(this);
}

// The override cursor belongs to the whole application, so a view destroyed during a reorder would
// otherwise leave the closed hand behind.
TimelineCanvasView::~TimelineCanvasView() {
  popClosedHand();
}

void TimelineCanvasView::watchWorkspace() {
  Workspace* workspace = workspace_.data();
  if (!workspace) return;
  // A sheet opening takes the mouse away: a press that never sees its release ends as Esc.
  EditorState& editor = workspace->editor();
  // The slot ignores the new value, so a signal sent when a sheet closes runs it too.
  for (auto signal :
       {&EditorState::isExportPresentedChanged, &EditorState::isRelinkPresentedChanged,
        &EditorState::isFitToDurationPresentedChanged, &EditorState::isWelcomePresentedChanged,
        &EditorState::isShortcutsPresentedChanged, &EditorState::durationEditClipIDsChanged,
        &EditorState::pendingAssetRemovalChanged}) {
    connect(&editor, signal, this, &TimelineCanvasView::cancelGesture);
  }
}

// The index is looked up again by identifier because edits can shift it; a clip that has left the
// project gives no tooltip.
std::optional<TimelineRenderer::TrimTooltip> TimelineCanvasView::trimTooltip() const {
  const Workspace* workspace = workspace_.data();
  if (!trimmingClipID_ || !trimOriginal_ || !workspace) return std::nullopt;
  const auto& clips = workspace->project().clips;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].id == *trimmingClipID_) {
      return TimelineRenderer::TrimTooltip{static_cast<std::int64_t>(i), *trimOriginal_};
    }
  }
  return std::nullopt;
}

// Lanes include their top edge and exclude their bottom one, so the fraction stays below 1. With a
// lane at 34 that is 68 high, y = 51 gives (51 - 34) / 68 = 0.25, while y = 102 is already
// outside.
TimelineGesture::Region TimelineCanvasView::gestureRegion(double y) const {
  const Workspace* workspace = workspace_.data();
  const TextSize size = workspace ? workspace->preferences().textSize() : TextSize::medium;
  const TimelineMetrics m = TimelineMetrics::forSize(size);
  if (y < m.rulerHeight) return TimelineGesture::Region::ruler();
  if (y >= m.clipLaneTop && y < m.clipLaneTop + m.clipLaneHeight) {
    return TimelineGesture::Region::clipLane((y - m.clipLaneTop) / m.clipLaneHeight);
  }
  return TimelineGesture::Region::other();
}

std::optional<double> TimelineCanvasView::snapDistance() const {
  const Workspace* workspace = workspace_.data();
  if (workspace && workspace->preferences().snapping()) return snapPoints;
  return std::nullopt;
}

// update() only schedules a paint, so several calls before the next one cost a single redraw.
void TimelineCanvasView::invalidate() {
  dirty_ = true;
  update();
}

void TimelineCanvasView::paintEvent(QPaintEvent*) {
  const double dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  // Besides the flag, a new pixel size or a new pixel ratio makes the kept image unusable.
  if (dirty_ || image_.size() != pixels || image_.devicePixelRatio() != dpr) {
    if (image_.size() != pixels) image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the renderer works in widget points while the image holds
    // device pixels.
    image_.setDevicePixelRatio(dpr);
    QPainter painter(&image_);
    if (Workspace* workspace = workspace_.data()) {
      TimelineRenderer(*workspace, QSizeF(size()), trimTooltip()).draw(painter);
    } else {
      painter.fillRect(rect(), QColor(28, 28, 32));
    }
    dirty_ = false;
    ++renderCount_;
  }
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), image_);
}

void TimelineCanvasView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  invalidate();
}

void TimelineCanvasView::applyEffects(const TimelineGesture::Effects& effects) {
  for (const TimelineGesture::Effect& effect : effects) {
    // Read again for each effect, since the guarded pointer turns null if an earlier effect led to
    // the workspace's destruction.
    Workspace* workspace = workspace_;
    if (!workspace) {
      // Without the workspace only the cursor is put back.
      if (std::holds_alternative<TimelineGesture::CommitReorder>(effect) ||
          std::holds_alternative<TimelineGesture::CancelReorder>(effect)) {
        popClosedHand();
      }
      continue;
    }
    EditorState& editor = workspace->editor();
    // Each effect type needs its own handler here; one without a match does not compile.
    std::visit(
        Overloaded{
            [&](const TimelineGesture::Select& e) {
              workspace->selectTimelineClip(e.clipIndex, e.modifier);
            },
            [&](const TimelineGesture::SelectTransition& e) { workspace->selectTransition(e.cut); },
            [&](const TimelineGesture::Scrub& e) {
              // Playback stops first so that it does not run on from the frame being scrubbed to.
              workspace->playback().stop();
              workspace->playback().seek(e.frame);
            },
            [&](const TimelineGesture::BeginReorder&) { pushClosedHand(); },
            [&](const TimelineGesture::ReorderTarget& e) {
              editor.setDropIndicatorIndex(e.dropIndex);
            },
            [&](const TimelineGesture::CommitReorder& e) {
              popClosedHand();
              editor.setDropIndicatorIndex(std::nullopt);
              // What moves is the current selection; the slot comes from the effect, so clearing
              // the indicator beforehand loses nothing.
              workspace->moveClips(editor.selection(), e.dropIndex);
            },
            [&](const TimelineGesture::CancelReorder&) {
              popClosedHand();
              editor.setDropIndicatorIndex(std::nullopt);
            },
            [&](const TimelineGesture::BeginTrim& e) {
              const auto& clips = workspace->project().clips;
              // Returning before the identifier is set makes the Trim, EndTrim and CancelTrim that
              // follow do nothing, so they cannot close a transaction this gesture never began.
              if (e.clipIndex < 0 || e.clipIndex >= static_cast<std::int64_t>(clips.size())) return;
              const Clip& clip = clips[static_cast<std::size_t>(e.clipIndex)];
              trimmingClipID_ = clip.id;
              // Noted before any trimming, as the clip's own duration changes with each Trim.
              trimOriginal_ = static_cast<std::int64_t>(clip.durationFrames);
              workspace->beginTrim();
              invalidate();
            },
            [&](const TimelineGesture::Trim& e) {
              if (trimmingClipID_) workspace->trimClip(*trimmingClipID_, e.duration);
            },
            [&](const TimelineGesture::EndTrim&) {
              if (!trimmingClipID_) return;
              workspace->endTransaction();
              endTrimState();
            },
            [&](const TimelineGesture::CancelTrim&) {
              if (!trimmingClipID_) return;
              workspace->cancelTrim();
              endTrimState();
            },
        },
        effect);
  }
}

// The redraw takes the tooltip off the kept image.
void TimelineCanvasView::endTrimState() {
  trimmingClipID_.reset();
  trimOriginal_.reset();
  invalidate();
}

// Qt stacks override cursors; the flag limits this view to one entry, so a single pop is enough.
void TimelineCanvasView::pushClosedHand() {
  if (closedHand_) return;
  QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
  closedHand_ = true;
}

void TimelineCanvasView::popClosedHand() {
  if (!closedHand_) return;
  QGuiApplication::restoreOverrideCursor();
  closedHand_ = false;
}

}  // namespace quorvale::app
