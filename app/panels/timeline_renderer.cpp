/*
 * Turns the editor's frame-based layout into painted shapes and text: draw() paints from back to
 * front, so later steps cover earlier ones and their order matters. Horizontal clip positions come
 * from the layout's xOfFrame(), which already includes zoom and scrolling. drawClips() works on
 * the visible range and splits it by width, filling narrow clips in batches and giving wide ones a
 * thumbnail and, where there is room, text. Lane measures and text styles share one scale, taken
 * from the text size when the renderer is built.
 */
#include "app/panels/timeline_renderer.hpp"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/kit/painting.hpp"
#include "app/kit/theme.hpp"
#include "app/panels/timeline_rect_batch.hpp"
#include "app/platform/qt_text.hpp"
#include "app/workspace/workspace.hpp"
#include "core/timeline/duration_input.hpp"

namespace quorvale::app {

namespace {

// A painter that is not active has no device; a ratio of 1 then stands in.
double devicePixelRatioOf(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  return device ? device->devicePixelRatioF() : 1.0;
}

const QColor nameBand = Theme::withOpacity(QColor(11, 15, 24), 0.66);

}  // namespace

// The workspace is held by reference and must outlive the renderer. The text size is read once,
// here, so a renderer built before that preference changes keeps the old measures.
TimelineRenderer::TimelineRenderer(Workspace& workspace, QSizeF size,
                                   std::optional<TrimTooltip> trim)
    : workspace_(workspace),
      size_(size),
      trim_(trim),
      metrics_(TimelineMetrics::forSize(workspace.preferences().textSize())) {}

// Combines the scale of the metrics, which keeps text in step with the lanes, with the device's
// resolution, or 96 dpi when the painter has no device.
const TimelineTextStyles& TimelineRenderer::styles(const QPainter& painter) const {
  const QPaintDevice* device = painter.device();
  return TimelineTextStyles::current(metrics_.scale, device ? device->logicalDpiY() : 96.0);
}

void TimelineRenderer::draw(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(QRectF(0, 0, size_.width(), size_.height()), Theme::panel);
  drawBackground(painter);
  drawRuler(painter);
  // An empty timeline gets the hint in place of clips and transitions, but its soundtrack lane and
  // drop indicator are still painted.
  if (workspace_.index().clipCount() == 0) {
    drawEmptyHint(painter, size_);
  } else {
    drawClips(painter);
    drawTransitions(painter);
  }
  drawSoundtrack(painter);
  drawDropIndicator(painter);
  if (trim_) drawTrimTooltip(painter, trim_->clipIndex, trim_->originalFrames);
  painter.restore();
}

void TimelineRenderer::drawBackground(QPainter& painter) const {
  const double width = size_.width();
  painter.fillRect(QRectF(0, metrics_.clipLaneTop, width, metrics_.clipLaneHeight), Theme::lane);
  painter.fillRect(QRectF(0, metrics_.soundtrackLaneTop, width, metrics_.soundtrackLaneHeight),
                   Theme::lane);
  const TimelineIndex& index = workspace_.index();
  if (index.clipCount() == 0) return;
  const double endX = workspace_.editor().layout().xOfFrame(index.totalFrames());
  if (endX < width) {
    // Once the end has scrolled off to the left the darkening starts at 0. Three clips of 30
    // frames at 2 units per frame, after an inset of 10, end at 190, so a view 400 wide is
    // darkened from there on.
    const double left = std::max(endX, 0.0);
    painter.fillRect(QRectF(left, metrics_.rulerHeight, width - left, size_.height()),
                     Theme::withOpacity(Theme::background, 0.55));
  }
}

void TimelineRenderer::drawRuler(QPainter& painter) const {
  const double width = size_.width();
  const double r = metrics_.rulerHeight;
  painter.fillRect(QRectF(0, 0, width, r), Theme::raised);
  painter.fillRect(QRectF(0, r - 1, width, 1), Theme::separator);

  const TimelineLayout& layout = workspace_.editor().layout();
  // rulerLabels() asks for its ticks with these same arguments; the two calls must stay alike, or
  // labels and ticks drift apart.
  const std::vector<RulerTick> ticks =
      layout.rulerTicks(workspace_.sequence().frameRate, width, 90);
  const double dpr = devicePixelRatioOf(painter);
  RectBatch major(dpr);
  RectBatch minor(dpr);
  for (const RulerTick& tick : ticks) {
    // A whole coordinate keeps the thin tick from being smeared over two columns. Both kinds of
    // tick end at r - 1, where the separator line begins: with r = 26 a major one runs from 15 to
    // 25.
    const double x0 = std::round(tick.x);
    if (tick.isMajor) {
      major.add(QRectF(x0, r - 11, 1, 10));
    } else {
      minor.add(QRectF(x0, r - 5, 1, 4));
    }
  }
  major.fill(painter, Theme::textTertiary);
  minor.fill(painter, Theme::separator);

  const TimelineTextStyle& style = styles(painter).ruler;
  for (const RulerLabel& label : rulerLabels(style))
    style.drawAt(painter, label.origin, label.text);
}

std::vector<TimelineRenderer::RulerLabel> TimelineRenderer::rulerLabels(
    const TimelineTextStyle& style) const {
  const double width = size_.width();
  const bool frameNumbers = workspace_.preferences().showFrameNumbers();
  std::vector<RulerLabel> labels;
  for (const RulerTick& tick :
       workspace_.editor().layout().rulerTicks(workspace_.sequence().frameRate, width, 90)) {
    if (!tick.isMajor) continue;
    QString text = frameNumbers ? QString::number(tick.frame) : qtext(tick.label.value_or(""));
    const double textWidth = style.width(text);
    const QPointF origin(tick.x + 4, 3);
    // A label that ends exactly on the edge stays. In a view 400 wide, a tick at 370 with text 30
    // wide starts its label at 374 and would end at 404, so it is skipped.
    if (origin.x() + textWidth > width) continue;
    labels.push_back({std::move(text), origin, textWidth});
  }
  return labels;
}

QRectF TimelineRenderer::offlineLabelBox(const QRectF& box, const QRectF& body, double textWidth,
                                         double lineHeight) {
  const double left = box.left();
  const double right = std::min(box.right(), body.right());
  // For a box from 13.5 to 150.5 in a body ending at 100.5, the middle of the shown part is 57;
  // text 52 wide then starts at 31 and has 69.5 to use. Text wider than the shown part starts at
  // the box's left edge instead.
  const double x = std::max(left, (left + right) / 2 - textWidth / 2);
  return {x, box.center().y() - lineHeight / 2, std::max(0.0, right - x), lineHeight + 2};
}

void TimelineRenderer::drawClips(QPainter& painter) const {
  const TimelineIndex& index = workspace_.index();
  const TimelineLayout& layout = workspace_.editor().layout();
  const ClipIndexRange visible = layout.visibleClipRange(size_.width(), index);
  if (visible.isEmpty()) return;

  const double y = metrics_.clipBodyTop;
  const double h = metrics_.clipBodyHeight;
  const double dpr = devicePixelRatioOf(painter);
  const IDSet& selection = workspace_.editor().selection();
  const auto& clips = index.clips();

  struct Detailed {
    std::int64_t index;
    QRectF rect;
    bool selected;
  };
  // Detailed clips wait here until the batches are filled. The runs hold the x range of
  // neighbouring selected clips, whether those are detailed or batched.
  std::vector<Detailed> detailed;
  std::vector<std::pair<double, double>> runs;
  std::optional<std::pair<double, double>> openRun;
  RectBatch unselectedBatch(dpr);
  RectBatch selectedBatch(dpr);
  RectBatch dividers(dpr);

  // Pass 1: sort clips into detailed ones and batches, and gather the selection runs.
  for (std::int64_t i = visible.start; i < visible.end; ++i) {
    const double x0 = layout.xOfFrame(index.startFrame(i));
    const double x1 = layout.xOfFrame(index.endFrame(i));
    const double w = x1 - x0;
    const bool selected = selection.contains(clips[static_cast<std::size_t>(i)].id);
    // A selected clip opens a run or extends the open one, and an unselected clip closes it.
    // Selected clips ending at 70, 80 and 90 after a start at 10 make the single run 10 to 90.
    if (selected) {
      if (openRun) {
        openRun->second = x1;
      } else {
        openRun = std::pair{x0, x1};
      }
    } else if (openRun) {
      runs.push_back(*openRun);
      openRun.reset();
    }
    if (w >= detailedClipWidth) {
      detailed.push_back({i, QRectF(x0, y, w, h), selected});
    } else {
      (selected ? selectedBatch : unselectedBatch).add(QRectF(x0, y, std::max(w, 0.6), h));
      // Below a width of 3 the dividers would take up much of the clips, so they are left out.
      if (w >= 3) dividers.add(QRectF(x1 - 0.5, y, 1, h));
    }
  }
  // A run that reaches the last visible clip has met no unselected clip to close it.
  if (openRun) runs.push_back(*openRun);
  // Dividers straddle the clip ends, so they are filled after both batches; otherwise a
  // neighbour's fill would cover half of them.
  unselectedBatch.fill(painter, Theme::clip);
  selectedBatch.fill(painter, Theme::clipAlternate);
  dividers.fill(painter, Theme::clipDark);

  // Pass 2: clips wide enough for a thumbnail and labels.
  const TimelineTextStyles& text = styles(painter);
  const auto& assets = workspace_.assetsByID();
  const IDSet& missing = workspace_.missingAssetIDs();
  for (const Detailed& item : detailed) {
    const Clip& clip = clips[static_cast<std::size_t>(item.index)];
    const QRectF body = item.rect.adjusted(0.5, 0, -0.5, 0);
    QPainterPath rounded;
    rounded.addRoundedRect(body, 3, 3);
    painter.fillPath(rounded, item.selected ? Theme::clipAlternate : Theme::clip);
    painter.save();
    // The thumbnail box can be wider than a short clip, so all that follows is cut to the rounded
    // body. Intersecting keeps the clip the painter already had.
    painter.setClipPath(rounded, Qt::IntersectClip);

    const auto found = assets.find(clip.assetID);
    const MediaAsset* asset = found == assets.end() ? nullptr : &found->second;
    // An asset that is not in the project counts as offline too, so the thumbnail branch below can
    // dereference the pointer.
    const bool offline = !asset || missing.contains(asset->id);

    const double th = body.height() - 6;
    double aspect = 16.0 / 9.0;
    if (asset) {
      // A height of 0 would divide by zero, so it counts as square. With th = 60, a photo of 400
      // by 300 gets a box 80 wide, while one four times as wide as high is held to 2.4 and gets
      // 144.
      aspect = asset->pixelHeight == 0 ? 1.0
                                       : std::clamp(static_cast<double>(asset->pixelWidth) /
                                                        static_cast<double>(asset->pixelHeight),
                                                    0.5, 2.4);
    }
    const QRectF box(body.left() + 3, body.top() + 3, std::round(aspect * th), th);
    if (offline) {
      painter.fillRect(box, Theme::withOpacity(Theme::danger, 0.35));
      if (box.width() > 8) {
        const QString label = QStringLiteral("Offline");
        text.clipCaption.drawInBox(
            painter,
            offlineLabelBox(box, body, text.clipCaption.width(label), text.clipCaption.lineHeight),
            label);
      }
    } else {
      const QImage thumbnail = workspace_.thumbnails().image(*asset, ThumbnailStore::Size::small);
      if (!thumbnail.isNull()) {
        paintImageFilling(painter, thumbnail, box);
      } else {
        painter.fillRect(box, Theme::withOpacity(Theme::clipDark, 0.6));
      }
    }
    painter.fillRect(QRectF(box.right(), body.top() + 3, 1, th),
                     Theme::withOpacity(Theme::clipDark, 0.5));

    const double labelX = box.right() + 7;
    const QString name = asset ? qtext(asset->fileName) : QStringLiteral("Missing image");
    // The name and duration go beside the thumbnail if there is room; otherwise the name alone
    // goes in a band across the bottom, and a clip too narrow for that stays without text.
    if (body.right() - labelX >= metrics_.labelThreshold) {
      const double width = body.right() - labelX - 6;
      if (width > 8) {
        text.clipName.drawInBox(
            painter, QRectF(labelX, body.top() + 6, width, text.clipName.lineHeight + 2), name);
        const std::int64_t frames = clip.durationFrames;
        const FrameRate& rate = workspace_.sequence().frameRate;
        const QString duration =
            frames == 1 ? QStringLiteral("1 frame")
                        : QStringLiteral("%1 frames · %2")
                              .arg(frames)
                              .arg(qtext(DurationInput::format(rate.secondsForFrames(frames))));
        text.clipCaption.drawInBox(painter,
                                   QRectF(labelX, body.top() + 8 + text.clipName.lineHeight, width,
                                          text.clipCaption.lineHeight + 2),
                                   duration);
      }
    } else if (body.width() >= metrics_.nameBandMinWidth) {
      const double bandHeight = text.clipName.lineHeight + 3;
      const QRectF band(body.left(), body.bottom() - bandHeight, body.width(), bandHeight);
      painter.fillRect(band, nameBand);
      if (body.width() - 10 > 8) {
        text.clipName.drawInBox(painter,
                                QRectF(body.left() + 6, band.top() + 1.5, body.width() - 10,
                                       text.clipName.lineHeight + 2),
                                name);
      }
    }
    painter.restore();
    // Fills the gap of 1 that the insets of two neighbouring bodies leave between them. It lies
    // outside the rounded body, so it has to come after restore() has lifted the clip.
    painter.fillRect(QRectF(item.rect.right() - 0.5, body.top(), 1, body.height()),
                     Theme::clipDark);
  }

  // Pass 3: one outline around each run of selected clips, all stroked at once; runs too thin
  // for an outline are filled instead.
  QPainterPath outlines;
  RectBatch thinRuns(dpr);
  for (const auto& [start, end] : runs) {
    // The inset is half the pen's width, so the stroke stays inside the run: for 10 to 90 the path
    // runs from 10.75 to 89.25. Runs no wider than 1.5 have nothing left to outline.
    const QRectF inset = QRectF(start, y, end - start, h).adjusted(0.75, 0.75, -0.75, -0.75);
    if (inset.width() > 0) {
      outlines.addRoundedRect(inset, std::min(inset.width() / 2, 3.0), 3);
    } else {
      thinRuns.add(QRectF(start, y, std::max(end - start, 1.0), h));
    }
  }
  if (!outlines.isEmpty()) {
    QPen pen(Theme::accent, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.strokePath(outlines, pen);
  }
  thinRuns.fill(painter, Theme::accent);
}

}  // namespace quorvale::app
