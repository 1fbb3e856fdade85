/*
 * Writes the logo to a temporary folder, reads it back through Qt and samples pixels inside and
 * just outside the bar.
 */
#include "devmodes/selfcheck/onboarding/logo_image.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

namespace quorvale::devmodes {
namespace {

TEST(LogoImage, WhiteWithACentredBlackBar) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path file =
      std::filesystem::path(folder.path().toStdString()) / "Logo.png";
  ASSERT_TRUE(writeLogoImage(file).has_value());
  const QImage logo(QString::fromStdString(file.string()));
  ASSERT_EQ(logo.size(), QSize(400, 200));
  EXPECT_EQ(logo.pixelColor(200, 100), QColor(Qt::black));
  EXPECT_EQ(logo.pixelColor(40, 80), QColor(Qt::black));
  // The bar's last pixel: 40 + 320 − 1 = 359 and 80 + 40 − 1 = 119.
  EXPECT_EQ(logo.pixelColor(359, 119), QColor(Qt::black));
  EXPECT_EQ(logo.pixelColor(39, 100), QColor(Qt::white));
  EXPECT_EQ(logo.pixelColor(200, 120), QColor(Qt::white));
  EXPECT_EQ(logo.pixelColor(0, 0), QColor(Qt::white));

  // The folder "no" was not created, so the write must answer with an error.
  EXPECT_FALSE(writeLogoImage(std::filesystem::path(folder.path().toStdString()) / "no" / "x.png"));
}

}  // namespace
}  // namespace quorvale::devmodes
