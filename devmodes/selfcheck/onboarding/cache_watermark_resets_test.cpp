#include "devmodes/selfcheck/onboarding/cache_watermark_resets.hpp"

#include <gtest/gtest.h>

namespace quorvale::devmodes {
namespace {

using selfcheck::PictureSample;

PictureSample flat(std::uint8_t value) {
  return {std::vector<std::uint8_t>(
              std::size_t{selfcheck::sampleColumns} * selfcheck::sampleRows * 3, value),
          0, 0};
}

TEST(PreviewCacheRows, AMissingPictureNeverPasses) {
  const PictureSample photo = flat(200), placeholder = flat(40), empty;
  // Shown as offline, the same placeholder as a fresh render, the photo back.
  EXPECT_TRUE(showsOffline(3, photo, placeholder));
  EXPECT_FALSE(showsOffline(2, photo, placeholder));  // one photo still counted online
  EXPECT_FALSE(showsOffline(3, photo, photo));        // the cached copy still shown
  EXPECT_FALSE(showsOffline(3, empty, placeholder));
  EXPECT_FALSE(showsOffline(3, photo, empty));
  EXPECT_FALSE(showsOffline(3, empty, empty));

  EXPECT_TRUE(samePlaceholder(placeholder, flat(42)));
  EXPECT_FALSE(samePlaceholder(placeholder, flat(50)));
  EXPECT_FALSE(samePlaceholder(empty, empty));

  EXPECT_TRUE(pictureBack(0, placeholder, photo));
  EXPECT_FALSE(pictureBack(1, placeholder, photo));
  EXPECT_FALSE(pictureBack(0, placeholder, placeholder));
  EXPECT_FALSE(pictureBack(0, empty, photo));
  EXPECT_FALSE(pictureBack(0, placeholder, empty));
}

}  // namespace
}  // namespace quorvale::devmodes
