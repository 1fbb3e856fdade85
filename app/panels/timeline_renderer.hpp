#pragma once

// Paints the whole timeline for one redraw: lanes, ruler, clips, transition markers, the
// soundtrack lane, the drop indicator, the tooltip of a running trim and the hint of an empty
// timeline. Everything shown is read from the workspace at draw time; nothing is kept between
// draws but the text styles. Only what lies in view is drawn, clips too narrow for detail are
// filled in a few merged batches, and thumbnails are taken from the store as they are (a
// missing one is a placeholder until the store has it).

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/panels/timeline_metrics.hpp"
#include "app/panels/timeline_text_styles.hpp"

class QPainter;

namespace quorvale::app {

class Workspace;

class TimelineRenderer {
 public:
  struct TrimTooltip {
    std::int64_t clipIndex = 0;
    std::int64_t originalFrames = 0;
    bool operator==(const TrimTooltip&) const = default;
  };

  // Clips at least this wide are drawn with thumbnail and labels.
  static constexpr double detailedClipWidth = 36;

  // A ruler label: its text with its top left corner, and its width in `style`.
  struct RulerLabel {
    QString text;
    QPointF origin;
    double width = 0;
  };

  TimelineRenderer(Workspace& workspace, QSizeF size, std::optional<TrimTooltip> trim = {});

  // Everything, in order.
  void draw(QPainter& painter) const;

  void drawBackground(QPainter& painter) const;
  void drawRuler(QPainter& painter) const;
  void drawClips(QPainter& painter) const;
  void drawTransitions(QPainter& painter) const;
  void drawSoundtrack(QPainter& painter) const;
  void drawDropIndicator(QPainter& painter) const;
  void drawTrimTooltip(QPainter& painter, std::int64_t clipIndex,
                       std::int64_t originalFrames) const;
  void drawEmptyHint(QPainter& painter, QSizeF size) const;

  // The tooltip's text for a clip now `frames` long that was `originalFrames` long.
  static QString trimTooltipText(std::int64_t frames, std::int64_t originalFrames, double fps);
  // Where an offline clip's "Offline" goes: centred in the part of its thumbnail box that the
  // clip's body shows (a short clip hides the end of a wide box), no wider than that part, so
  // the word is shortened with an ellipsis rather than cut off mid-letter.
  static QRectF offlineLabelBox(const QRectF& box, const QRectF& body, double textWidth,
                                double lineHeight);

  // The labels of the ruler's major ticks set in `style`, each whole within the view: a label
  // that would run past the right edge is left out rather than cut mid-figure.
  std::vector<RulerLabel> rulerLabels(const TimelineTextStyle& style) const;

  const TimelineMetrics& metrics() const { return metrics_; }
  const TimelineTextStyles& styles(const QPainter& painter) const;

 private:
  Workspace& workspace_;
  QSizeF size_;
  std::optional<TrimTooltip> trim_;
  TimelineMetrics metrics_;
};

}  // namespace quorvale::app
