#include "app/kit/sheet_frame.hpp"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/text_scale.hpp"

namespace {

using namespace quorvale::app;
using namespace quorvale::app::testing;

class SheetFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { installTheme(); }
};

// A sheet on the frame, shown: title, subtitle, one body field, and Cancel / OK in the footer.
struct Sheet {
  QDialog dialog;
  SheetFrame frame{dialog, QStringLiteral("Rename"), {.width = 300, .margin = 16}};
  QLineEdit* field = new QLineEdit;
  QPushButton* cancel = new QPushButton(QStringLiteral("Cancel"));
  QPushButton* ok = new QPushButton(QStringLiteral("OK"));
  int accepted = 0;
  Sheet() {
    frame.subtitle()->setText(QStringLiteral("Type a new name."));
    frame.body()->addWidget(field);
    frame.addButton(cancel, SheetButtonRole::cancel);
    frame.addButton(ok, SheetButtonRole::defaultAction);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] {
      ++accepted;
      dialog.accept();
    });
    dialog.show();
    field->setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
};

TEST_F(SheetFrameTest, HeaderBodyAndFooterStackInOrderWithTheSheetsMeasures) {
  Sheet sheet;
  const auto top = [&](QWidget* w) { return w->mapTo(&sheet.dialog, QPoint(0, 0)).y(); };
  const auto left = [&](QWidget* w) { return w->mapTo(&sheet.dialog, QPoint(0, 0)).x(); };
  EXPECT_EQ(sheet.frame.title()->text(), QStringLiteral("Rename"));
  EXPECT_EQ(sheet.frame.subtitle(), sheet.frame.subtitle()) << "the subtitle is made once";
  EXPECT_EQ(sheet.dialog.width(), currentSizes().length(300));
  EXPECT_EQ(left(sheet.frame.title()), 16);
  EXPECT_EQ(top(sheet.frame.title()), 16);
  EXPECT_LT(top(sheet.frame.title()), top(sheet.frame.subtitle()));
  EXPECT_LT(top(sheet.frame.subtitle()), top(sheet.field));
  EXPECT_LT(top(sheet.field), top(sheet.ok));
  // The footer's buttons sit at the right edge in the order they were added.
  EXPECT_LT(left(sheet.cancel), left(sheet.ok));
  EXPECT_EQ(left(sheet.ok) + sheet.ok->width(), sheet.dialog.width() - 16);
  EXPECT_TRUE(sheet.ok->isDefault());
  EXPECT_FALSE(sheet.cancel->autoDefault());
}

TEST_F(SheetFrameTest, ReturnPressesTheDefaultButtonAndEscOrCancelRejects) {
  {
    Sheet sheet;
    QTest::keyClick(sheet.field, Qt::Key_Return);
    EXPECT_EQ(sheet.accepted, 1);
    EXPECT_EQ(sheet.dialog.result(), QDialog::Accepted);
  }
  {
    Sheet sheet;
    QTest::keyClick(sheet.field, Qt::Key_Escape);
    EXPECT_EQ(sheet.accepted, 0);
    EXPECT_FALSE(sheet.dialog.isVisible());
    EXPECT_EQ(sheet.dialog.result(), QDialog::Rejected);
  }
  {
    Sheet sheet;
    sheet.cancel->click();
    EXPECT_EQ(sheet.accepted, 0);
    EXPECT_FALSE(sheet.dialog.isVisible());
    EXPECT_EQ(sheet.dialog.result(), QDialog::Rejected);
  }
}

}  // namespace
