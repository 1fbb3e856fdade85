#include "app/kit/alert.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <map>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/symbol_icons.hpp"

namespace quorvale::app {
namespace {

// A short alert, as the About box is, is still wide enough for its title and the buttons a
// window manager puts beside it (an icon and three buttons, a hundred pixels or more), at
// every text size.
TEST(Alert, AShortAlertLeavesItsTitleRoomBesideTheWindowButtons) {
  testing::installTheme();
  for (const double scale : testing::textScales) {
    SCOPED_TRACE(scale);
    const testing::ScopedTextScale scaled(scale);
    QCoreApplication::processEvents();
    Alert about;
    about.name = QStringLiteral("aboutBox");
    about.title = QStringLiteral("About Quorvale");
    about.text = QStringLiteral("Quorvale 0.1.0");
    about.icon = QMessageBox::NoIcon;
    QMessageBox* box = presentAlert(nullptr, about);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    const int title = QFontMetrics(QApplication::font()).horizontalAdvance(about.title);
    EXPECT_GE(box->width(), title + 120) << box->width();
    box->reject();
  }
}

// An alert shows the kit's symbol of its kind in the kit's colour (crisp at the screen's ratio),
// the About box the application's icon; a long headline wraps within the box rather than being
// cut; the buttons are the kit's, the destructive one filled with the danger colour and the
// default one prominent.
TEST(Alert, LooksLikeTheApplication) {
  testing::installTheme();
  for (const double scale : testing::textScales) {
    SCOPED_TRACE(scale);
    const testing::ScopedTextScale scaled(scale);
    QCoreApplication::processEvents();
    Alert alert;
    alert.name = QStringLiteral("changedOnDiskAlert");
    alert.text = QStringLiteral(
        "\u201CA Walk Along the River\u201D has changed on disk since it was opened or last "
        "saved.");
    alert.detail = QStringLiteral("Saving it here replaces those changes.");
    alert.buttons = {{QStringLiteral("Remove"), QMessageBox::DestructiveRole},
                     {QStringLiteral("Keep"), QMessageBox::AcceptRole},
                     {{}, QMessageBox::RejectRole, QMessageBox::Cancel}};
    alert.defaultButton = 1;
    QMessageBox* box = presentAlert(nullptr, alert);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));

    const QImage icon = box->iconPixmap().toImage();
    ASSERT_FALSE(icon.isNull());
    int opaque = 0;
    for (int y = 0; y < icon.height(); ++y)
      for (int x = 0; x < icon.width(); ++x)
        if (const QRgb pixel = icon.pixel(x, y); qAlpha(pixel) == 255) {
          ++opaque;
          EXPECT_TRUE(testing::near(pixel, Theme::accent, 3)) << testing::describe(pixel);
        }
    EXPECT_GT(opaque, 0);

    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QRect needs =
        QFontMetrics(label->font())
            .boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, alert.text);
    EXPECT_LE(needs.width(), label->width());
    EXPECT_LE(needs.height(), label->height());
    EXPECT_TRUE(box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size())));

    std::map<QString, BarButton*> buttons;
    for (QAbstractButton* button : box->buttons())
      buttons[button->text()] = qobject_cast<BarButton*>(button);
    ASSERT_EQ(buttons.size(), 3u);
    for (const auto& [text, button] : buttons) ASSERT_NE(button, nullptr) << text.toStdString();
    EXPECT_TRUE(buttons[QStringLiteral("Remove")]->isDestructive());
    EXPECT_FALSE(buttons[QStringLiteral("Keep")]->isDestructive());
    EXPECT_TRUE(buttons[QStringLiteral("Keep")]->isProminent());
    BarButton* remove = buttons[QStringLiteral("Remove")];
    const QImage face = remove->grab().toImage();
    EXPECT_TRUE(testing::near(face.pixel(face.width() / 8, face.height() / 2), Theme::danger, 6))
        << testing::describe(face.pixel(face.width() / 8, face.height() / 2));
    box->reject();
  }

  Alert about;
  about.text = QStringLiteral("Quorvale 0.1.0");
  about.icon = QMessageBox::NoIcon;
  QMessageBox* box = presentAlert(nullptr, about);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  EXPECT_EQ(box->iconPixmap().toImage(),
            applicationIconPixmap(currentSizes().length(40), box->devicePixelRatioF()).toImage());
  box->reject();
}

}  // namespace
}  // namespace quorvale::app
