#include "core/export/export_warning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace quorvale {
namespace {

TEST(ExportWarning, Messages) {
  struct Case {
    ExportWarning warning;
    std::string message;
  };
  const Case cases[] = {
      {ExportWarning::offlineMedia(1), "1 image is offline and will export as a placeholder."},
      {ExportWarning::offlineMedia(2), "2 images are offline and will export as placeholders."},
      {ExportWarning::offlineMedia(12000),
       "12000 images are offline and will export as placeholders."},
      {ExportWarning::h264SizeTooLarge({4098, 2304}),
       "H.264 may not encode 4098\u00D72304. HEVC handles larger frames."},
      {ExportWarning::codecNeedsQuickTime(VideoCodec::proRes422),
       "Apple ProRes 422 needs the QuickTime (.mov) format."},
      {ExportWarning::codecNeedsQuickTime(VideoCodec::proRes4444),
       "Apple ProRes 4444 needs the QuickTime (.mov) format."},
      {ExportWarning::largeGIF(601),
       "This GIF has 601 frames and may be very large. Try a smaller size or frame rate."},
      {ExportWarning::largeGIF(1234567),
       "This GIF has 1234567 frames and may be very large. Try a smaller size or frame rate."},
      {ExportWarning::emptyTimeline(), "The timeline is empty."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.warning.message(), c.message);
}

TEST(ExportWarning, ComparedAndHashedByCaseAndPayload) {
  const std::unordered_set<ExportWarning> set{ExportWarning::offlineMedia(2),
                                              ExportWarning::offlineMedia(2),
                                              ExportWarning::largeGIF(2),
                                              ExportWarning::h264SizeTooLarge({4098, 2304}),
                                              ExportWarning::h264SizeTooLarge({2304, 4098}),
                                              ExportWarning::emptyTimeline()};
  EXPECT_EQ(set.size(), 5u);
  EXPECT_TRUE(set.contains(ExportWarning::largeGIF(2)));
  EXPECT_FALSE(set.contains(ExportWarning::largeGIF(3)));
  EXPECT_NE(ExportWarning::offlineMedia(2), ExportWarning::largeGIF(2));
}

}  // namespace
}  // namespace quorvale
