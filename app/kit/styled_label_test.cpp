/*
 * Checks plain text labels against the fonts and colours they should carry, at several text
 * scales. Expected fonts come straight from KitFonts with sizes that are already scaled, so the
 * label code is not measured against itself. The last test lays a label out in a shown window,
 * since the height a wrapping label gets is settled between the label and its layouts.
 */
#include "app/kit/styled_label.hpp"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {
namespace styled_label_test {

TEST(StyledLabel, ShowsTextAsTypedInItsStyle) {
  testing::installTheme();
  const testing::ScopedTextScale scaled(1.25);
  QLabel* label = styledLabel(QStringLiteral("<b>frame</b> 1.jpg"), {.points = 11,
                                                                     .colour = Theme::textTertiary,
                                                                     .weight = FontWeight::semibold,
                                                                     .tracking = 0.9});
  // The label is made without a parent, so the test has to delete it.
  const std::unique_ptr<QLabel> owner(label);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  // 11 points at scale 1.25 come to 13.75, and the label is expected to use the font for 14.
  const QFont& base = KitFonts::font(label, 14, FontWeight::semibold);
  EXPECT_EQ(label->font().family(), base.family());
  EXPECT_DOUBLE_EQ(label->font().pointSizeF(), base.pointSizeF());
  EXPECT_EQ(label->font().weight(), base.weight());
  // QFont stores letter spacing in coarser steps than a double, so 0.9 does not come back exactly.
  EXPECT_NEAR(label->font().letterSpacing(), 0.9, 0.02);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::textTertiary);
  EXPECT_FALSE(label->wordWrap());
}

// A label made at one text size: it keeps its size unless asked to follow, and a fixed size
// stays put even when following.
TEST(StyledLabel, FollowsTheTextSizeOnlyWhenAskedAndAFixedSizeNever) {
  testing::installTheme();
  const testing::ScopedTextScale small(1.0);
  const auto size = [](double points) {
    return KitFonts::font(nullptr, points, FontWeight::regular).pointSizeF();
  };
  const struct {
    bool follows, fixed;
    double before, after;
  } cases[] = {{false, false, 11, 11}, {true, false, 11, 14}, {true, true, 11, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "follows " << c.follows << ", fixed " << c.fixed);
    const std::unique_ptr<QLabel> label(
        styledLabel(QStringLiteral("Caption"), {.points = 11,
                                                .colour = Theme::textSecondary,
                                                .followsTextSize = c.follows,
                                                .fixedSize = c.fixed}));
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), size(c.before));
    // The scale changes while the label is alive, so only a label connected to the change can take
    // the new size. The third case is connected too, but sets its 11 points again.
    const testing::ScopedTextScale large(1.25);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), size(c.after));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::textSecondary);
  }
}

// A wrapping label held narrower than its column, under a heading in a header of their own
// whose first row runs the column's full width, over a body that takes the free height: each
// text gets its full height, at every text size.
TEST(StyledLabel, AWrappingLabelNarrowerThanItsColumnGetsTheHeightOfItsOwnWidth) {
  testing::installTheme();
  for (const double scale : testing::textScales) {
    const testing::ScopedTextScale scaled(scale);
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* heading = styledLabel(QStringLiteral("Heading"),
                                  {.points = 24, .colour = Theme::textPrimary}, &column);
    QLabel* text =
        styledLabel(QStringLiteral("These words fit on one line in the column, "
                                   "never in the narrower label."),
                    {.points = 13, .colour = Theme::textSecondary, .wrap = true}, &column);
    const int full = QFontMetrics(text->font()).horizontalAdvance(text->text());
    // Two thirds of the one-line width forces at least two lines, while the column, 40 wider than
    // the whole text, would hold it on one.
    text->setMaximumWidth(full * 2 / 3);
    auto* header = new QVBoxLayout;
    header->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->addWidget(new QWidget(&column));
    row->addStretch(1);
    header->addLayout(row);
    header->addWidget(heading);
    header->addWidget(text);
    layout->addLayout(header);
    // The body takes all the spare height, so the header gets only what it asks for; otherwise
    // spare height could hide an answer that is too small.
    layout->addWidget(new QWidget(&column), 1);
    column.resize(full + 40, 400);
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    const std::string at = "at " + std::to_string(scale);
    // The height check below means something only if the label really is held to its maximum
    // width.
    ASSERT_EQ(text->width(), full * 2 / 3) << at;
    EXPECT_GE(heading->height(), QFontMetrics(heading->font()).height()) << at;
    // A height worked out for the column's width would be that of one line and fail here.
    EXPECT_GE(text->height(), 2 * QFontMetrics(text->font()).height()) << at;
  }
}

}  // namespace styled_label_test
}  // namespace quorvale::app
