/*
 * Runs the four picture checks over plain one-colour pictures and an empty sample, and compares
 * each answer with the expected one. The pictures go through the same sampling function that
 * yields a PictureSample from any image, so the limits are tried on sampled values and not on
 * hand-written ones.
 */
#include "devmodes/selfcheck/editing/picture_checks.hpp"

#include <gtest/gtest.h>

namespace quorvale::devmodes {
namespace {

using selfcheck::PictureSample;

// Every pixel has the same colour, so the sample's means are those of that one colour. Equal red,
// green and blue give a picture without saturation.
PictureSample uniform(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  QImage picture(64, 36, QImage::Format_RGB32);
  picture.fill(QColor(red, green, blue));
  return selfcheck::sample(picture);
}

TEST(PictureChecks, AMissingPicturePassesNoCheck) {
  const PictureSample none;
  const PictureSample dark = uniform(40, 40, 40);
  const PictureSample bright = uniform(200, 200, 200);
  const PictureSample red = uniform(200, 30, 30);
  struct Case {
    const char* what;
    bool judged;
    bool expected;
  };
  // The checks run while this table is built; the loop below just compares. Each check has a case
  // that passes beside those that must fail, so one that always answered false would be noticed
  // too.
  const Case cases[] = {
      {"brighter", brighterBy(dark, bright, 0.08), true},
      {"not brighter by enough", brighterBy(dark, dark, 0.08), false},
      {"brighter than nothing", brighterBy(none, bright, 0.08), false},
      {"nothing brighter", brighterBy(dark, none, 0.08), false},
      {"the same brightness", sameBrightness(dark, dark, 0.01), true},
      {"another brightness", sameBrightness(dark, bright, 0.01), false},
      {"nothing is the same as before", sameBrightness(none, dark, 0.01), false},
      {"two missing pictures are not the same", sameBrightness(none, none, 0.01), false},
      {"red turned grey", turnedGrey(red, dark), true},
      {"grey stayed grey", turnedGrey(dark, dark), false},
      {"red turned into nothing", turnedGrey(red, none), false},
      {"changed", changed(dark, bright, 0.02), true},
      {"unchanged", changed(dark, dark, 0.02), false},
      {"changed into nothing", changed(dark, none, 0.02), false},
      {"changed from nothing", changed(none, dark, 0.02), false},
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports every wrong case by its description.
  for (const Case& c : cases) EXPECT_EQ(c.judged, c.expected) << c.what;
}

}  // namespace
}  // namespace quorvale::devmodes
