#pragma once

namespace quorvale {

// One stretch of the soundtrack file placed on the movie's time line, in seconds. The monitor's
// soundtrack schedule and the export's audio mix share it.
struct AudioSegment {
  double sourceStart = 0.0;  // into the file
  double outputStart = 0.0;  // into the movie
  double duration = 0.0;

  bool operator==(const AudioSegment&) const = default;
};

}  // namespace quorvale
