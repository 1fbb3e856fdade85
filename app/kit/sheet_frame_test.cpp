/*
 * Shows dialogs laid out by SheetFrame and measures them from outside: widget rectangles mapped
 * into the dialog, pixels of a grabbed image, and the dialog's result after a key or click.
 * Expected widths and band heights go through currentSizes(), while margins, insets and gaps are
 * compared as plain numbers, so a change that starts scaling an inset fails here. Geometry is read
 * only after the dialog is shown and exposed, when its layouts have been applied.
 */
#include "app/kit/sheet_frame.hpp"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace {

using namespace quorvale::app;
using namespace quorvale::app::testing;

// Installs the theme before a test body runs, so sheets are built and painted under it.
class SheetFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { installTheme(); }
};

// A sheet on the frame, shown: title, subtitle, one body field, and Cancel / OK in the footer.
struct Sheet {
  // Declared before the frame, which keeps a reference to it, so the dialog is built first and
  // destroyed last.
  QDialog dialog;
  // `margin` exists only in SheetFrameMeasures, so this initialiser selects the constructor
  // without bands.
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
    // The default role only makes Return press the button; accepting is up to the sheet, so it is
    // wired here. The count tells an OK press apart from other ways of closing. The lambda holds
    // `this`, so a Sheet has to stay where it was built.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] {
      ++accepted;
      dialog.accept();
    });
    dialog.show();
    // With the focus in the field rather than on a button, Return falls to the default button.
    field->setFocus();
    // EXPECT, since ASSERT returns from the function and cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
};

TEST_F(SheetFrameTest, HeaderBodyAndFooterStackInOrderWithTheSheetsMeasures) {
  Sheet sheet;
  // Mapped to the dialog because pos() is relative to the parent, which need not be the dialog
  // itself.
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
  // Left plus width is the first column past the button, so it equals the dialog's width less the
  // margin, with no off-by-one.
  EXPECT_EQ(left(sheet.ok) + sheet.ok->width(), sheet.dialog.width() - 16);
  EXPECT_TRUE(sheet.ok->isDefault());
  // Buttons in a QDialog are auto-default unless told otherwise, and a focused auto-default button
  // takes Return from the default one.
  EXPECT_FALSE(sheet.cancel->autoDefault());
}

TEST_F(SheetFrameTest, ReturnPressesTheDefaultButtonAndEscOrCancelRejects) {
  {
    // A new sheet for each block, since closing hides the dialog and leaves its result set.
    Sheet sheet;
    // The line edit leaves Return unaccepted, so the key travels up to the dialog, which clicks
    // its default button.
    QTest::keyClick(sheet.field, Qt::Key_Return);
    EXPECT_EQ(sheet.accepted, 1);
    EXPECT_EQ(sheet.dialog.result(), QDialog::Accepted);
  }
  {
    Sheet sheet;
    QTest::keyClick(sheet.field, Qt::Key_Escape);
    EXPECT_EQ(sheet.accepted, 0);
    // A QDialog's result starts out as Rejected, so the visibility check is what shows that Esc
    // closed it.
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

// A sheet with both bands: the header band over a separator, the body on the panel, a separator
// row, then the footer band with a note on the left and the buttons on the right.
TEST_F(SheetFrameTest, BandsRunEdgeToEdgeAroundTheBodyWithTheSubtitleOnTheTitlesBaseline) {
  for (const double scale : textScales) {
    // Set before the dialog is built and kept until the end of the pass, so the frame and the
    // expected sizes use the same scale.
    const ScopedTextScale scaled(scale);
    QDialog dialog;
    // `headerHeight` belongs to SheetBandMeasures alone, so the banded constructor is chosen
    // although a QDialog is passed.
    SheetFrame frame(dialog, QStringLiteral("Shortcuts"),
                     {.width = 400,
                      .headerHeight = 40,
                      .headerMargins = {20, 0, 20, 0},
                      .bodyMargins = {20, 10, 20, 10},
                      .footerHeight = 44,
                      .footerInset = 20,
                      .titlePoints = 15,
                      .subtitlePoints = 11});
    frame.subtitle()->setText(QStringLiteral("A note on the right"));
    auto* field = new QLineEdit;
    frame.body()->addWidget(field);
    auto* note = new QLabel(QStringLiteral("note"));
    frame.addFooterItem(note);
    auto* done =
        frame.addButton(new QPushButton(QStringLiteral("Done")), SheetButtonRole::defaultAction);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const std::string at = "at " + std::to_string(scale);
    // At scale 1.25 the header becomes 50, the footer 55 and the width 500, while the insets of 20
    // stay 20.
    const Sizes sizes = currentSizes();
    const int header = sizes.length(40);
    const int footer = sizes.length(44);
    const auto top = [&](QWidget* w) { return w->mapTo(&dialog, QPoint(0, 0)).y(); };
    const auto left = [&](QWidget* w) { return w->mapTo(&dialog, QPoint(0, 0)).x(); };

    EXPECT_EQ(dialog.width(), sizes.length(400)) << at;
    EXPECT_EQ(left(frame.title()), 20) << at;
    EXPECT_EQ(left(frame.subtitle()) + frame.subtitle()->width(), dialog.width() - 20) << at;
    // The title and subtitle differ in font size, so their tops differ too; only the baselines can
    // be compared, to within half a point.
    EXPECT_NEAR(baseline(frame.subtitle(), &dialog), baseline(frame.title(), &dialog), 0.5) << at;
    // Header, one row of separator, then the body's top margin: 40 + 1 + 10 = 51 at scale 1.
    EXPECT_EQ(top(field), header + 1 + 10) << at;
    EXPECT_EQ(left(field), 20) << at;
    EXPECT_EQ(left(note), 20) << at;
    EXPECT_LT(left(note), left(done)) << at;
    EXPECT_EQ(left(done) + done->width(), dialog.width() - 20) << at;
    // Centred in the band with whole-number division: in a 44-high band, a 24-high button starts
    // 10 below the band's top.
    EXPECT_EQ(top(done), dialog.height() - footer + (footer - done->height()) / 2) << at;

    const QImage image = grab(dialog);
    // The last row, not the height. In a dialog 200 high with a 44-high footer, `bottom` is 199,
    // the separator is row 155 and the band covers rows 156 to 199.
    const int bottom = dialog.height() - 1;
    const std::vector<std::pair<int, QColor>> rows{{0, Theme::raised},
                                                   {header - 1, Theme::raised},
                                                   {header, Theme::separator},
                                                   {header + 1, Theme::panel},
                                                   {bottom - footer, Theme::separator},
                                                   {bottom - footer + 1, Theme::raised},
                                                   {bottom, Theme::raised}};
    for (const auto& [y, colour] : rows) {
      // The outermost columns on both sides show that bands and separators ignore the insets of
      // their contents.
      for (const int x : {0, dialog.width() - 1}) {
        EXPECT_TRUE(near(image.pixel(x, y), colour))
            << at << " (" << x << ", " << y << ") is " << describe(image.pixel(x, y));
      }
    }
  }
}

// The header on the panel over a view that fills the sheet: rows above the title with their
// gaps, the subtitle under it, and a footer band whose separator is its own top row.
TEST_F(SheetFrameTest, AStackedHeaderOnAViewOfTheSheetAndAFooterThatCarriesItsRule) {
  const ScopedTextScale scaled(1.1);
  // Scaled from 50 to 55 at 1.1; the margins and gaps below are expected unscaled.
  const int footer = currentSizes().length(50);
  QDialog dialog;
  // A fixed height leaves spare room, which the body has to absorb.
  dialog.setFixedSize(500, 400);
  auto* outer = new QVBoxLayout(&dialog);
  // Without margins the view covers the dialog, so its bands reach the dialog's edges.
  outer->setContentsMargins(0, 0, 0, 0);
  auto* view = new QWidget;
  outer->addWidget(view);
  SheetFrame frame(*view, QStringLiteral("Pick one"),
                   {.headerMargins = {30, 24, 30, 0},
                    .subtitleGap = 6,
                    .bodyMargins = {30, 20, 30, 20},
                    .footerHeight = 50,
                    .footerInset = 30,
                    .footerRuleOverBand = true,
                    .titlePoints = 24,
                    .subtitlePoints = 13});
  auto* steps = new QLabel(QStringLiteral("Step 1"));
  auto* eyebrow = new QLabel(QStringLiteral("WELCOME"));
  // Rows above the title keep call order, so the steps end up on top and the eyebrow next to the
  // title.
  frame.addAboveTitle(steps, 14);
  frame.addAboveTitle(eyebrow, 6);
  frame.subtitle()->setText(QStringLiteral("Then a line under the title."));
  auto* page = new QWidget;
  // The stretch of 1 lets the page grow into the free height.
  frame.body()->addWidget(page, 1);
  auto* cancel = frame.addButton(new QPushButton(QStringLiteral("Skip")), SheetButtonRole::cancel);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const auto top = [&](QWidget* w) { return w->mapTo(&dialog, QPoint(0, 0)).y(); };
  const auto bottom = [&](QWidget* w) { return top(w) + w->height(); };

  // Each expected top starts from the measured bottom of the widget above, so the checks don't
  // depend on font heights.
  EXPECT_EQ(top(steps), 24);
  EXPECT_EQ(top(eyebrow), bottom(steps) + 14);
  EXPECT_EQ(top(frame.title()), bottom(eyebrow) + 6);
  EXPECT_EQ(top(frame.subtitle()), bottom(frame.title()) + 6);
  EXPECT_EQ(top(page), bottom(frame.subtitle()) + 20);
  // The rule is drawn over the band, so no extra row is taken off for it: 400 - 55 - 20 = 325.
  EXPECT_EQ(bottom(page), dialog.height() - footer - 20) << "the body takes the free height";

  const QImage image = grab(dialog);
  // The band starts at row 345, so 344 is still panel, 345 is the rule and 346 is raised. Column 5
  // lies left of the 30-point insets, clear of any contents.
  const int band = dialog.height() - footer;
  EXPECT_TRUE(near(image.pixel(5, band - 1), Theme::panel)) << describe(image.pixel(5, band - 1));
  EXPECT_TRUE(near(image.pixel(5, band), Theme::separator)) << describe(image.pixel(5, band));
  EXPECT_TRUE(near(image.pixel(5, band + 1), Theme::raised)) << describe(image.pixel(5, band + 1));

  // The Cancel role reaches the dialog the view is in.
  cancel->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A header band with a status mark and the subtitle under the title: the mark at the inset, the
// title after it, the subtitle under the title by its gap, wrapping, and the pair centred in
// the band at every text size.
TEST_F(SheetFrameTest, AHeaderBandKeepsAMarkThenTheTitleWithItsSubtitleUnderIt) {
  for (const double scale : textScales) {
    const ScopedTextScale scaled(scale);
    QDialog dialog;
    SheetFrame frame(dialog, QStringLiteral("2 files can't be found"),
                     {.width = 420,
                      .headerHeight = 64,
                      .headerMargins = {20, 0, 20, 0},
                      .subtitleGap = 3,
                      .footerInset = 20,
                      .subtitleUnderTitle = true});
    auto* mark = new SymbolView("photo.badge.exclamationmark", 22, Theme::danger);
    frame.setHeaderMark(mark);
    frame.subtitle()->setText(QStringLiteral("Locate a file, or search a folder."));
    frame.body()->addWidget(new QWidget);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const std::string at = "at " + std::to_string(scale);
    // QRect's right() and bottom() are the last column and row inside it, hence the + 1 or - 1 in
    // the distances below.
    const auto box = [&](QWidget* w) { return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()); };
    const QRect m = box(mark);
    const QRect title = box(frame.title());
    const QRect subtitle = box(frame.subtitle());
    const int band = currentSizes().length(64);

    EXPECT_EQ(m.left(), 20) << at;
    EXPECT_LE(std::abs(m.center().y() - band / 2), 1) << at;
    // The 12 after the mark is the frame's own gap, not one of the measures passed in, and it
    // doesn't scale.
    EXPECT_EQ(title.left(), m.right() + 1 + 12) << at;
    EXPECT_EQ(subtitle.left(), title.left()) << at;
    EXPECT_TRUE(frame.subtitle()->wordWrap()) << at;
    EXPECT_EQ(subtitle.top() - title.bottom() - 1, 3) << at;
    // Compares the space above the title with the space under the subtitle. An odd remainder can't
    // be split evenly: a pair 35 high in a band of 64 leaves 29, or 14 and 15.
    EXPECT_LE(std::abs(title.top() - (band - subtitle.bottom() - 1)), 1) << at;
  }
}

}  // namespace
