/*
 * Checks the line that lists the icon's pictures, for the shipped icon and for an empty one, and
 * that a sheet without an icon still has its background and captions.
 */
#include "devmodes/snapshots/icon_sheet.hpp"

#include <gtest/gtest.h>

#include <QLabel>

#include "devmodes/snapshots/capture.hpp"
#include "devmodes/snapshots/snapshot_test_support.hpp"

namespace quorvale::devmodes::snapshots {
namespace {

TEST(IconSheet, TheShippedIconListsItsPicturesFromSmallestUp) {
  testing::application();
  const QIcon icon = applicationIcon();
  EXPECT_EQ(iconRepresentationsLine(icon),
            "    app icon representations (px): 16, 32, 48, 64, 128, 256, 512");
}

TEST(IconSheet, WithoutAnIconTheLineIsEmptyAndThePictureStillMade) {
  testing::memoryPreferences();
  EXPECT_EQ(iconRepresentationsLine(QIcon()), "    app icon representations (px): ");
  auto captured =
      render(std::make_unique<IconSheet>(QIcon()), {"44-app-icon", {1120, 600}, {}, false, {}});
  ASSERT_TRUE(captured.has_value());
  const QImage& picture = captured->image;
  // Both corners lie in the sheet's margin, clear of the tiles. The far one would show another
  // colour if the sheet didn't fill the capture.
  for (QPoint corner : {QPoint(0, 0), QPoint(picture.width() - 1, picture.height() - 1)})
    EXPECT_EQ(picture.pixelColor(corner), iconSheetBackground);
  QStringList captions;
  // The rendered sheet is already gone, so the captions come from a second one. The braces matter:
  // with QIcon() this line would declare a function.
  IconSheet sheet(QIcon{});
  for (auto* label : sheet.findChildren<QLabel*>()) captions << label->text();
  EXPECT_EQ(captions, QStringList({"512 pt", "128 pt", "64 pt", "32 pt", "16 pt", "32 px \u00d7 6",
                                   "16 px \u00d7 6"}));
}

}  // namespace
}  // namespace quorvale::devmodes::snapshots
