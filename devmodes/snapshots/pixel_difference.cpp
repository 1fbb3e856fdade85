/*
 * Scans two pictures of equal geometry byte by byte, keeping the largest byte difference of each
 * pixel.
 */
#include "devmodes/snapshots/pixel_difference.hpp"

#include <cstdint>
#include <cstdlib>

namespace quorvale::devmodes::snapshots {

double pixelDifference(const QImage& a, const QImage& b) {
  // Settled first, because the loops index both pictures with one width and sample count, and the
  // final division needs a non-zero area.
  if (a.isNull() || b.isNull() || a.width() != b.width() || a.height() != b.height() ||
      a.bytesPerLine() != b.bytesPerLine() || a.depth() != b.depth())
    return 1.0;
  const int samples = a.depth() / 8;
  // Depths below eight bits give zero samples.
  if (samples <= 0) return 1.0;
  std::int64_t differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar* rowA = a.constScanLine(y);
    const uchar* rowB = b.constScanLine(y);
    for (int x = 0; x < a.width(); ++x) {
      int largest = 0;
      for (int k = 0; k < samples; ++k) {
        const int delta = std::abs(int(rowA[x * samples + k]) - int(rowB[x * samples + k]));
        if (delta > largest) largest = delta;
      }
      // A pixel counts once, however many of its bytes differ.
      if (largest >= 13) ++differing;
    }
  }
  return static_cast<double>(differing) /
         (static_cast<double>(a.width()) * static_cast<double>(a.height()));
}

}  // namespace quorvale::devmodes::snapshots
