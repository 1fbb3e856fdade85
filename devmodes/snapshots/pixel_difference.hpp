#pragma once

// How far two captured pictures differ: the share of their pixels (0 to 1) in which some byte,
// alpha included, is off by 13 or more. Pictures of other widths, heights or row lengths, or
// without pixels, differ entirely (1).

#include <QImage>

namespace quorvale::devmodes::snapshots {

double pixelDifference(const QImage& a, const QImage& b);

// The live-switch verdict: at most 0.2 % of the pixels; not a number never passes.
inline bool isWithinLiveSwitchTolerance(double difference) {
  return difference <= 0.002;
}

}  // namespace quorvale::devmodes::snapshots
