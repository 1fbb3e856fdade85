// The parts of the timeline drawn over and under the clips: transition markers, the soundtrack
// lane, the drop indicator, the trim tooltip and the hint of an empty timeline.

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/kit/theme.hpp"
#include "app/panels/timeline_renderer.hpp"
#include "app/workspace/workspace.hpp"
#include "core/timeline/duration_input.hpp"
#include "core/timeline/soundtrack_schedule.hpp"

namespace quorvale::app {

namespace {

QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  return path;
}

// Flat caps keep dashes at their set length, where the square caps QPen uses by default would
// lengthen each one; mitred joins keep corners sharp.
QPen hairline(const QColor& colour, double width = 1) {
  return QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

}  // namespace

void TimelineRenderer::drawTransitions(QPainter& painter) const {
  const TimelineIndex& index = workspace_.index();
  const std::int64_t count = index.clipCount();
  // A transition sits on the cut between two clips, so a single clip has none.
  if (count < 2) return;
  const TimelineLayout& layout = workspace_.editor().layout();
  const ClipIndexRange visible = layout.visibleClipRange(size_.width(), index);
  if (visible.isEmpty()) return;

  const double top = metrics_.clipLaneTop + 3;
  // The marker takes up the upper part of the lane. A lane 68 high gives round(27.2) - 4 = 23,
  // which leaves the lower part of the clips uncovered.
  const double height = std::round(metrics_.clipLaneHeight * 0.4) - 4;
  const auto& selectedTransition = workspace_.editor().selectedTransitionClipID();
  const auto& clips = index.clips();
  // One cut beyond each end of the visible range is looked at as well, because a transition can
  // reach into view from a cut outside it. The last cut is count - 2, as the last clip has no
  // successor.
  const std::int64_t first = std::max<std::int64_t>(visible.start - 1, 0);
  const std::int64_t last = std::min(visible.end, count - 2);
  for (std::int64_t cut = first; cut <= last; ++cut) {
    const std::optional<CutTransition> transition = index.cutTransition(cut);
    if (!transition) continue;
    const double xa = layout.xOfFrame(transition->cutFrame - transition->framesBefore);
    const double xb = layout.xOfFrame(transition->cutFrame + transition->framesAfter);
    // The frames covered set the width, with a floor of 12 so that the marker can still be seen
    // when zoomed out: 12 frames at 0.5 units each span 6 but are drawn 12 wide. The marker is
    // centred on the cut.
    const double w = std::max(12.0, xb - xa);
    const double xc = layout.xOfFrame(transition->cutFrame);
    if (xc + w / 2 < 0 || xc - w / 2 > size_.width()) continue;

    const QRectF marker(std::round(xc - w / 2), top, std::round(w), height);
    // A transition is identified by the clip whose index is that of the cut.
    const bool selected = selectedTransition == clips[static_cast<std::size_t>(cut)].id;
    QPainterPath body;
    body.addRoundedRect(marker, 3, 3);
    painter.fillPath(body, selected ? Theme::accent : Theme::withOpacity(QColor(30, 37, 52), 0.92));
    QPainterPath edge;
    // The edge is moved in by half the pen's width, so the stroke does not spill over the marker.
    edge.addRoundedRect(marker.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.strokePath(
        edge, hairline(selected ? Theme::accent : Theme::withOpacity(Theme::textSecondary, 0.6)));

    const double mx = marker.center().x();
    const double my = marker.center().y();
    // Two triangles meet point to point in the middle of the marker. At the least width of 12 each
    // is 4 wide; from 14 on they stay at 5.
    const double hw = std::min((marker.width() - 4) / 2, 5.0);
    const double hh = std::min(marker.height() / 2 - 3, 5.0);
    QPainterPath glyph = triangle({mx - hw, my - hh}, {mx, my}, {mx - hw, my + hh});
    glyph.addPath(triangle({mx + hw, my - hh}, {mx, my}, {mx + hw, my + hh}));
    painter.fillPath(glyph,
                     selected ? Theme::onAccent : Theme::withOpacity(Theme::textPrimary, 0.85));
  }
}

void TimelineRenderer::drawSoundtrack(QPainter& painter) const {
  const double y = metrics_.soundtrackLaneTop + 1;
  const double h = metrics_.soundtrackLaneHeight - 2;
  const TimelineTextStyles& text = styles(painter);
  const std::optional<Soundtrack>& soundtrack = workspace_.project().soundtrack;
  if (!soundtrack) {
    text.hint.drawAt(painter, QPointF(12, y + h / 2 - text.hint.lineHeight / 2),
                     QStringLiteral("No soundtrack"));
    return;
  }
  const FrameRate& rate = workspace_.sequence().frameRate;
  const double fps = rate.fps();
  const double videoSeconds = static_cast<double>(workspace_.index().totalFrames()) / fps;
  // The schedule splits the soundtrack into the stretches heard during the video. A looped song of
  // 4 seconds under 10 seconds of video gives three, each drawn as its own block.
  const SoundtrackSchedule schedule(*soundtrack, videoSeconds, 0, 0);
  const bool muted = soundtrack->muted;
  const QColor blockColour = muted ? QColor(44, 44, 51) : Theme::successDark;
  const QColor waveColour = muted ? Theme::textTertiary : Theme::success;
  const TimelineLayout& layout = workspace_.editor().layout();
  const double ppf = layout.pixelsPerFrame;
  const double inset = layout.leadingInset;
  const double scroll = layout.scrollX;
  const double width = size_.width();
  const std::optional<Waveform>& waveform = workspace_.waveform();
  const QString name = QString::fromStdString(soundtrack->fileName()) +
                       (muted ? QStringLiteral(" (muted)") : QString());

  // Bars of all blocks are gathered and painted together after the loop, with one brush, so they
  // lie over the blocks and names.
  QVector<QRectF> bars;
  for (std::size_t j = 0; j < schedule.segments.size(); ++j) {
    const AudioSegment& segment = schedule.segments[j];
    // Seconds become frames, then units, then a place in the view. At 30 fps and 1 unit per frame,
    // with an inset of 10 and no scrolling, a segment starting at 4 seconds begins at x = 130.
    const double xs = segment.outputStart * fps * ppf + inset - scroll;
    const double xe = (segment.outputStart + segment.duration) * fps * ppf + inset - scroll;
    if (xe < 0 || xs > width) continue;
    // Taking half a unit off each side leaves a gap of 1 between repeats, which would otherwise
    // run together into one block.
    const QRectF block = QRectF(xs, y, xe - xs, h).adjusted(0.5, 0, -0.5, 0);
    QPainterPath shape;
    shape.addRoundedRect(block, std::min(block.width() / 2, 3.0), 3);
    painter.fillPath(shape, blockColour);

    if (waveform) {
      // Peaks are taken just for the part in view, one for every 2 units, so the work is bound by
      // the view's width and not by the length of the audio.
      const double vs = std::max(xs, 0.0);
      const double ve = std::min(xe, width);
      const auto n = static_cast<std::int64_t>((ve - vs) / 2);
      if (n > 0) {
        // Inverts the formula for xs and then moves from video time to source time. In the example
        // above, x = 130 gives 120 / 30 = 4 seconds, less the start of 4, and so the segment's
        // sourceStart. A change to one formula must be made in the other.
        const auto sourceAt = [&](double x) {
          return (x + scroll - inset) / ppf / fps - segment.outputStart + segment.sourceStart;
        };
        const std::vector<float> peaks = waveform->resampledPeaks(n, sourceAt(vs), sourceAt(ve));
        const double mid = block.center().y();
        for (std::size_t k = 0; k < peaks.size(); ++k) {
          const double a = std::max(static_cast<double>(peaks[k]) * (h / 2 - 3), 0.5);
          bars.append(QRectF(vs + 2.0 * static_cast<double>(k), mid - a, 1.4, 2 * a));
        }
      }
    }
    // The first block is named at any width that leaves room for text; repeats are named just when
    // wider than 120, so short loops do not fill the lane with the same name.
    if (j == 0 || block.width() > 120) {
      // A block that starts left of the view has its name held at the view's edge. One from -200
      // to 300 in a view 400 wide gets a label width of 300 - 0 - 12 = 288.
      const double left = std::max(block.left(), 0.0);
      const double labelWidth = std::max(std::min(width, block.right()) - left - 12, 0.0);
      if (labelWidth > 8) {
        text.audioName.drawInBox(
            painter, QRectF(left + 6, block.top() + 3, labelWidth, text.audioName.lineHeight + 2),
            name);
      }
    }
  }
  if (!bars.isEmpty()) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(waveColour);
    painter.drawRects(bars);
    painter.restore();
  }
}

void TimelineRenderer::drawDropIndicator(QPainter& painter) const {
  const std::optional<std::int64_t>& slot = workspace_.editor().dropIndicatorIndex();
  if (!slot) return;
  const TimelineIndex& index = workspace_.index();
  const TimelineLayout& layout = workspace_.editor().layout();
  // Without clips there is no slot to measure, so the indicator stands where the first clip would
  // begin.
  const double x =
      index.clipCount() == 0 ? layout.leadingInset - layout.scrollX : layout.xOfSlot(*slot, index);
  const double top = metrics_.clipLaneTop - 3;
  const double bottom = metrics_.clipLaneTop + metrics_.clipLaneHeight + 3;
  QPainterPath shape;
  shape.addRect(QRectF(x - 1, top, 2, bottom - top));
  shape.addPath(triangle({x - 5, top}, {x + 5, top}, {x, top + 6}));
  shape.addPath(triangle({x - 5, bottom}, {x + 5, bottom}, {x, bottom - 6}));
  shape.setFillRule(Qt::WindingFill);
  painter.fillPath(shape, Theme::accent);
}

QString TimelineRenderer::trimTooltipText(std::int64_t frames, std::int64_t originalFrames,
                                          double fps) {
  const std::int64_t d = frames - originalFrames;
  // The sign is chosen apart from the number, which is then printed without its own minus. Going
  // from 60 to 50 frames gives d = -10 and the text (−10); no change gives (±0).
  const QString sign = d > 0    ? QStringLiteral("+")
                       : d == 0 ? QStringLiteral("±")
                                : QStringLiteral("\u2212");
  return QStringLiteral("%1  ·  %2 fr  (%3%4)")
      .arg(QString::fromStdString(DurationInput::format(static_cast<double>(frames) / fps)))
      .arg(frames)
      .arg(sign)
      .arg(d < 0 ? -d : d);
}

void TimelineRenderer::drawTrimTooltip(QPainter& painter, std::int64_t clipIndex,
                                       std::int64_t originalFrames) const {
  const TimelineIndex& index = workspace_.index();
  // The index was stored with the trim, and the clip may be gone by the time of drawing; then no
  // tooltip is shown.
  if (clipIndex < 0 || clipIndex >= index.clipCount()) return;
  const std::int64_t frames = index.clips()[static_cast<std::size_t>(clipIndex)].durationFrames;
  const QString label =
      trimTooltipText(frames, originalFrames, workspace_.sequence().frameRate.fps());
  const TimelineTextStyle& style = styles(painter).tooltip;
  const double boxHeight = style.lineHeight + 6;
  const double boxWidth = style.width(label) + 16;
  const double edge = workspace_.editor().layout().xOfFrame(index.endFrame(clipIndex));
  QRectF box(edge + 8, metrics_.clipLaneTop + metrics_.clipLaneHeight - boxHeight - 6, boxWidth,
             boxHeight);
  // Flips the box to the other side of the clip's end when fewer than 4 units would stay free at
  // the right. In a view 400 wide with the end at 394, the box would start at 402, so it is moved
  // to end at 386.
  if (box.right() > size_.width() - 4) box.moveLeft(edge - 8 - boxWidth);
  QPainterPath shape;
  shape.addRoundedRect(box, 4, 4);
  painter.fillPath(shape, Theme::withOpacity(QColor(14, 14, 16), 0.94));
  QPainterPath frame;
  frame.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter.strokePath(frame, hairline(Theme::accent));
  style.drawAt(painter, QPointF(box.left() + 8, box.top() + 3), label);
}

void TimelineRenderer::drawEmptyHint(QPainter& painter, QSizeF size) const {
  const QRectF frame(12, metrics_.clipLaneTop + 6, std::max(size.width() - 24, 0.0),
                     metrics_.clipLaneHeight - 12);
  QPen dashed = hairline(Theme::separator);
  // Dash lengths count in pen widths; with a pen 1 wide they are 5 on and 4 off.
  dashed.setDashPattern({5, 4});
  dashed.setDashOffset(0);
  QPainterPath outline;
  outline.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  painter.strokePath(outline, dashed);
  // A very narrow view keeps the outline but gets no text.
  if (frame.width() <= 8) return;
  const TimelineTextStyle& style = styles(painter).hint;
  const QString hint = QStringLiteral("Drag images here from the Media bin or the file manager");
  const double textWidth = style.width(hint);
  // In a view 400 wide the frame's centre is 200, so a hint 300 wide starts at 50. A hint wider
  // than the frame starts at the frame's left edge and has the frame's width to fit into.
  style.drawInBox(
      painter,
      QRectF(std::max(frame.left(), frame.center().x() - textWidth / 2),
             frame.center().y() - style.lineHeight / 2, frame.width(), style.lineHeight + 2),
      hint);
}

}  // namespace quorvale::app
