#include "app/kit/sheet_frame.hpp"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/symbol_view.hpp"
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

// A banded sheet built on a host widget inside the dialog, as a sheet that rebuilds its
// content at a new text size does: a status mark, title and subtitle on the header bar, one
// body widget, a note and a button at the footer's left, Cancel / OK at its right.
struct BandedSheet {
  QDialog dialog;
  QWidget* host = new QWidget;
  QWidget* mark = new SymbolView("checkmark.circle.fill", 22, Theme::success);
  QWidget* content = new QWidget;
  QLabel* note = new QLabel(QStringLiteral("Saved."));
  QPushButton* search = new QPushButton(QStringLiteral("Search…"));
  QPushButton* cancel = new QPushButton(QStringLiteral("Cancel"));
  QPushButton* ok = new QPushButton(QStringLiteral("OK"));
  int accepted = 0;
  int searched = 0;
  explicit BandedSheet(SubtitlePlacement placement, bool withMark = true) {
    auto* outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    SheetFrame frame(
        dialog, *host, QStringLiteral("Relink"),
        {.width = 500,
         .spacing = 0,
         .titlePoints = 15,
         .bands = SheetBands{
             .headerHeight = 64, .footerHeight = 52, .headerSpacing = 12, .subtitle = placement}});
    if (withMark) frame.setHeaderMark(mark);
    title_ = frame.title();
    subtitle_ = frame.subtitle();
    subtitle_->setText(QStringLiteral("Two files are offline."));
    content->setFixedHeight(120);
    frame.body()->addWidget(content);
    frame.addFooterLeading(search);
    frame.addFooterLeading(note);
    frame.addButton(cancel, SheetButtonRole::cancel);
    frame.addButton(ok, SheetButtonRole::defaultAction);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] {
      ++accepted;
      dialog.accept();
    });
    QObject::connect(search, &QPushButton::clicked, &dialog, [this] { ++searched; });
    outer->addWidget(host);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
  QRect in(QWidget* w) const { return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()); }
  QLabel* title() const { return title_; }
  QLabel* subtitle() const { return subtitle_; }
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
};

// The bars, their rules and the body at every text size: the bars' heights scale, the body
// runs from edge to edge between two 1-point separator lines, the footer's left end holds its
// leading widgets at the margin and its right end the buttons.
TEST_F(SheetFrameTest, ABandedSheetStandsHeaderAndFooterOnRaisedBarsAroundAnEdgeToEdgeBody) {
  for (const double scale : textScales) {
    SCOPED_TRACE(scale);
    ScopedTextScale scoped(scale);
    BandedSheet sheet(SubtitlePlacement::below);
    const Sizes sizes = currentSizes();
    const int header = sizes.length(64);
    const int footer = sizes.length(52);
    EXPECT_EQ(sheet.dialog.width(), sizes.length(500));
    EXPECT_EQ(sheet.in(sheet.content), QRect(0, header + 1, sheet.dialog.width(), 120));
    EXPECT_EQ(sheet.dialog.height(), header + 1 + 120 + 1 + footer);
    const std::unique_ptr<QLabel> title(styledLabel(15, Theme::textPrimary, FontWeight::semibold));
    const std::unique_ptr<QLabel> subtitle(styledLabel(11, Theme::textSecondary));
    EXPECT_EQ(sheet.title()->font(), title->font());
    EXPECT_EQ(sheet.subtitle()->font(), subtitle->font());

    const QImage pixels = grab(sheet.dialog);
    const int x = sheet.dialog.width() / 2;
    EXPECT_TRUE(near(pixels.pixel(x, 1), Theme::raised)) << describe(pixels.pixel(x, 1));
    EXPECT_TRUE(near(pixels.pixel(x, header), Theme::separator));
    EXPECT_TRUE(near(pixels.pixel(x, header + 121), Theme::separator));
    EXPECT_TRUE(near(pixels.pixel(x, sheet.dialog.height() - 2), Theme::raised));

    // Inset 20 at both ends of both bars; the leading widgets in call order.
    EXPECT_EQ(sheet.in(sheet.mark).left(), 20);
    EXPECT_EQ(sheet.in(sheet.search).left(), 20);
    EXPECT_EQ(sheet.in(sheet.note).left(), sheet.in(sheet.search).right() + 1 + 8);
    EXPECT_LT(sheet.in(sheet.note).right(), sheet.in(sheet.cancel).left());
    EXPECT_EQ(sheet.in(sheet.ok).right() + 1, sheet.dialog.width() - 20);
    // Every footer item is centred on the bar.
    const int footerMiddle = header + 1 + 120 + 1 + footer / 2;
    for (QWidget* w : {static_cast<QWidget*>(sheet.search), static_cast<QWidget*>(sheet.ok)})
      EXPECT_LE(std::abs(sheet.in(w).center().y() - footerMiddle), 1);
  }
}

// Under the title, the subtitle wraps and the pair stays together, 3 points apart and centred
// on the bar, after the mark; at the far end, it shares the title's line. A header without a
// mark starts its title at the margin.
TEST_F(SheetFrameTest, ABandedHeaderSetsItsSubtitleUnderTheTitleOrAtTheFarEnd) {
  {
    BandedSheet sheet(SubtitlePlacement::below);
    const QRect mark = sheet.in(sheet.mark);
    const QRect title = sheet.in(sheet.title());
    const QRect subtitle = sheet.in(sheet.subtitle());
    EXPECT_TRUE(sheet.subtitle()->wordWrap());
    EXPECT_EQ(title.left(), mark.right() + 1 + 12);
    EXPECT_EQ(subtitle.left(), title.left());
    EXPECT_EQ(subtitle.top() - title.bottom() - 1, 3);
    const int bar = currentSizes().length(64);
    EXPECT_LE(std::abs(title.top() - (bar - subtitle.bottom() - 1)), 1);
  }
  {
    BandedSheet sheet(SubtitlePlacement::trailing, false);
    const QRect title = sheet.in(sheet.title());
    const QRect subtitle = sheet.in(sheet.subtitle());
    EXPECT_FALSE(sheet.subtitle()->wordWrap());
    EXPECT_EQ(title.left(), 20);
    EXPECT_EQ(subtitle.right() + 1, sheet.dialog.width() - 20);
    EXPECT_LE(std::abs(title.center().y() - subtitle.center().y()), 1);
  }
}

// A button at the footer's left is pressed by a click or Space, never by Return: Return with
// it focused presses the default button, as anywhere else in the sheet.
TEST_F(SheetFrameTest, ALeadingFooterButtonLeavesReturnToTheDefaultButton) {
  BandedSheet sheet(SubtitlePlacement::below);
  QApplication::setActiveWindow(&sheet.dialog);
  sheet.search->setFocus();
  QTest::keyClick(sheet.search, Qt::Key_Space);
  EXPECT_EQ(sheet.searched, 1);
  QTest::keyClick(sheet.search, Qt::Key_Return);
  EXPECT_EQ(sheet.searched, 1);
  EXPECT_EQ(sheet.accepted, 1);
  EXPECT_EQ(sheet.dialog.result(), QDialog::Accepted);
}

}  // namespace
