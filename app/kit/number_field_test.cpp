#include "app/kit/number_field.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/panel.hpp"
#include "app/kit/theme.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;
using namespace quorvale::app::testing;

// A field in a window with a second widget to move the focus to, and a caller that stores
// what it is given and hands it back as the field's value, as the inspectors do.
class NumberFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    field_ = new NumberField(QStringLiteral("Width"));
    other_ = new QLineEdit;
    layout->addWidget(field_);
    layout->addWidget(other_);
    field_->setRange(0, 100);
    field_->setDecimals(1);
    field_->setOnCommit([this](double v) {
      commits_.push_back(v);
      if (echo_) field_->setValue(Mixed<double>::uniform(v));
    });
    ASSERT_TRUE(showActive(window_));
  }

  void type(const QString& text) {
    field_->setFocus();
    field_->selectAll();
    typeText(field_, text);
  }

  QWidget window_;
  NumberField* field_ = nullptr;
  QLineEdit* other_ = nullptr;
  std::vector<double> commits_;
  bool echo_ = true;
};

using Commits = std::vector<double>;

TEST_F(NumberFieldTest, CommitsTypedNumbersLimitedToTheRange) {
  const struct {
    double value;
    const char* typed;
    Commits reported;
    const char* shown;
  } cases[] = {
      {50, "150", {100}, "100"}, {50, "abc", {}, "50"},  // reverts silently
      {2, "2.04", {}, "2"},                              // displays as the value already shown
      {2, "2.1", {2.1}, "2.1"},  {50, "12 PX", {12}, "12"}, {50, "1,5", {1.5}, "1.5"},
      {50, "+7", {7}, "7"},      {50, "\u22123", {0}, "0"},  // a typographic minus, limited to 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    commits_.clear();
    field_->setValue(Mixed<double>::uniform(c.value));
    type(QString::fromUtf8(c.typed));
    other_->setFocus();
    EXPECT_EQ(commits_, c.reported);
    EXPECT_EQ(field_->text(), QString::fromUtf8(c.shown));
  }
}

TEST_F(NumberFieldTest, ReturnCommitsOnceAndTheLossOfFocusAfterItIsSilent) {
  field_->setValue(Mixed<double>::uniform(10));
  type(QStringLiteral("42"));
  QTest::keyClick(field_, Qt::Key_Return);
  // Outside a panel the field keeps the focus, its number selected for the next one.
  EXPECT_TRUE(field_->hasFocus());
  EXPECT_EQ(field_->selectedText(), field_->text());
  other_->setFocus();
  EXPECT_EQ(commits_, (Commits{42}));
}

// Tabbing in selects the number, so what is typed replaces it; Return then leaves the focus
// with the panel the field is in, from where the next Tab goes on to the stop after the field
// and Shift+Tab to the one before it, not to the panel's first stop.
TEST(NumberFieldKeys, TabSelectsTheNumberAndReturnHandsTheFocusToItsPanel) {
  for (const bool inPanel : {false, true}) {
    SCOPED_TRACE(inPanel ? "in a panel" : "in a window");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    layout->addWidget(before);
    auto* field = new NumberField(QStringLiteral("Seconds"));
    // The panel's fields around the number, made only where the panel takes them.
    QLineEdit* first = nullptr;
    QLineEdit* after = nullptr;
    Panel* panel = nullptr;
    if (inPanel) {
      first = new QLineEdit;
      after = new QLineEdit;
      panel = new Panel(QStringLiteral("Inspector"));
      auto* body = new QWidget;
      auto* column = new QVBoxLayout(body);
      column->addWidget(first);
      column->addWidget(field);
      column->addWidget(after);
      panel->setContent(body);
      layout->addWidget(panel);
      QWidget::setTabOrder(before, first);
      QWidget::setTabOrder(first, field);
      QWidget::setTabOrder(field, after);
    } else {
      layout->addWidget(field);
    }
    field->setDecimals(2);
    field->setRange(0, 100);
    std::vector<double> commits;
    field->setOnCommit([&](double v) {
      commits.push_back(v);
      field->setValue(Mixed<double>::uniform(v));
    });
    field->setValue(Mixed<double>::uniform(0.33));
    ASSERT_TRUE(showActive(window));
    (inPanel ? first : before)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), QStringLiteral("0.33"));
    QTest::keyClicks(field, QStringLiteral("0.5"));
    EXPECT_EQ(field->text(), QStringLiteral("0.5"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(commits, (std::vector<double>{0.5}));
    if (!inPanel) {
      EXPECT_TRUE(field->hasFocus());
      EXPECT_EQ(field->selectedText(), QStringLiteral("0.5"));
      continue;
    }
    EXPECT_TRUE(panel->hasFocus());
    QTest::keyClick(panel, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(commits, (std::vector<double>{0.5}));

    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(panel->hasFocus());
    QTest::keyClick(panel, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(first->hasFocus());
  }
}

// Escape takes what was typed back to the value shown, and reports nothing; with nothing
// typed it is the window's.
TEST_F(NumberFieldTest, EscapePutsTypedTextBack) {
  field_->setValue(Mixed<double>::uniform(10));
  type(QStringLiteral("42"));
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(field_, &escape);
  EXPECT_TRUE(escape.isAccepted());
  EXPECT_EQ(field_->text(), QStringLiteral("10"));
  EXPECT_FALSE(field_->hasPendingText());
  other_->setFocus();
  EXPECT_EQ(commits_, Commits{});

  field_->setFocus();
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(field_, &again);
  EXPECT_FALSE(again.isAccepted());
}

TEST_F(NumberFieldTest, AParserOfItsOwnIsTheOnlyReading) {
  // Reads "3x" as thirty and nothing else, not even plain numbers.
  field_->setParse([](const QString& text) -> std::optional<double> {
    if (text.endsWith(QLatin1Char('x'))) return text.chopped(1).toDouble() * 10;
    return std::nullopt;
  });
  field_->setValue(Mixed<double>::uniform(10));
  const struct {
    const char* typed;
    Commits reported;
    const char* shown;
  } cases[] = {{"3x", {30}, "30"}, {"7", {}, "30"}, {"0", {}, "30"}};
  for (const auto& c : cases) {
    commits_.clear();
    type(QString::fromUtf8(c.typed));
    QTest::keyClick(field_, Qt::Key_Return);
    EXPECT_EQ(commits_, c.reported) << c.typed;
    EXPECT_EQ(field_->text(), c.shown) << c.typed;
  }
}

TEST_F(NumberFieldTest, MixedShowsAPlaceholderAndReportsAnyNumber) {
  echo_ = false;
  field_->setUnit(QStringLiteral("px"));
  other_->setFocus();
  field_->setValue(Mixed<double>::mixed(30));
  EXPECT_TRUE(field_->text().isEmpty());
  EXPECT_TRUE(field_->isMixedIdle());
  field_->setFocus();
  EXPECT_FALSE(field_->isMixedIdle());
  other_->setFocus();  // left empty: reverts, reports nothing
  EXPECT_TRUE(commits_.empty());
  type(QStringLiteral("30"));  // equal to the first item's value, still reported
  other_->setFocus();
  EXPECT_EQ(commits_, (Commits{30}));
}

TEST_F(NumberFieldTest, OutsideChangesLeaveTypedTextAloneUntilFocusGoes) {
  echo_ = false;
  field_->setValue(Mixed<double>::uniform(10));
  type(QStringLiteral("33"));
  field_->setValue(Mixed<double>::uniform(20));
  EXPECT_EQ(field_->text(), QStringLiteral("33"));
  other_->setFocus();
  EXPECT_EQ(commits_, (Commits{33}));
  // Unfocused, the field follows the value.
  field_->setValue(Mixed<double>::uniform(5));
  EXPECT_EQ(field_->text(), QStringLiteral("5"));
}

// Typed text reaches the items it was typed for, even when the selection changes under a
// focused field; whichever order the caller passes the new value and binding in.
TEST_F(NumberFieldTest, RebindingWhileTypingCommitsToTheOldTargets) {
  for (const bool valueFirst : {false, true}) {
    SCOPED_TRACE(valueFirst ? "value, then binding" : "binding, then value");
    std::vector<double> a, b;
    field_->setValue(Mixed<double>::uniform(10));
    field_->setOnCommit([&](double v) { a.push_back(v); });
    type(QStringLiteral("40"));
    ASSERT_TRUE(field_->hasFocus());
    if (valueFirst) field_->setValue(Mixed<double>::uniform(40));  // B happens to show 40
    field_->setOnCommit([&](double v) { b.push_back(v); });
    if (!valueFirst) field_->setValue(Mixed<double>::uniform(40));
    other_->setFocus();
    EXPECT_EQ(a, (Commits{40}));
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(field_->text(), QStringLiteral("40"));
  }
}

TEST_F(NumberFieldTest, AFieldDestroyedWithPendingTextCallsNothing) {
  type(QStringLiteral("77"));
  delete field_;
  field_ = nullptr;
  EXPECT_TRUE(commits_.empty());
}

TEST(NumberFieldLook, SizesFollowTheTextScale) {
  const struct {
    double scale;
    int base;
    QSize hint;
    int minimum;
  } cases[] = {
      {1.0, 56, {56, 20}, 38},
      {1.1, 56, {62, 22}, 42},
      {1.25, 56, {70, 25}, 48},
      {1.25, 36, {45, 25}, 45},  // narrower than the floor: does not shrink
  };
  for (const auto& c : cases) {
    const ScopedTextScale scale(c.scale);
    NumberField field(QStringLiteral("W"));
    field.setBaseWidth(c.base);
    EXPECT_EQ(field.sizeHint(), c.hint) << c.scale;
    EXPECT_EQ(field.minimumSizeHint().width(), c.minimum) << c.scale;
  }
  // A live field re-lays out when the scale changes.
  NumberField live(QStringLiteral("W"));
  const ScopedTextScale small(1.0);
  EXPECT_EQ(live.sizeHint().height(), 20);
  const ScopedTextScale large(1.25);
  EXPECT_EQ(live.sizeHint().height(), 25);
  EXPECT_DOUBLE_EQ(QFontInfo(live.font()).pixelSize(), 14);
}

TEST(NumberFieldLook, FocusedBorderIsTheAccentAtEightyPercent) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new NumberField(QStringLiteral("W"));
  layout->addWidget(field);
  ASSERT_TRUE(showActive(window));
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  const QImage image = grab(*field);
  const QRgb border = image.pixel(field->width() / 2, 0);
  EXPECT_TRUE(near(border, QColor(200, 136, 33))) << describe(border);
  const QRgb well = image.pixel(field->width() / 2, field->height() / 2 + 6);
  EXPECT_TRUE(near(well, Theme::background)) << describe(well);
}

// A disabled field's value is drawn in the tertiary ink of disabled controls, not at full
// contrast: its brightest pixel is no brighter than that ink, where an enabled one reaches the
// primary ink.
TEST(NumberFieldLook, ADisabledFieldsValueIsDimmed) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new NumberField(QStringLiteral("Amount"));
  field->setValue(Mixed<double>::uniform(35));
  layout->addWidget(field);
  window.show();
  QApplication::processEvents();
  const auto brightest = [&] {
    const QImage image = grab(*field);
    int most = 0;
    for (int y = 3; y < image.height() - 3; ++y)
      for (int x = 3; x < image.width() - 3; ++x) most = std::max(most, qGreen(image.pixel(x, y)));
    return most;
  };
  EXPECT_GE(brightest(), Theme::textPrimary.green() - 40);
  field->setEnabled(false);
  EXPECT_LE(brightest(), Theme::textTertiary.green() + 8);
}

}  // namespace
