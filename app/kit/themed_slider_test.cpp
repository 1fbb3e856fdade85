/*
 * Sends synthetic mouse, key, accessibility and window events to a ThemedSlider and checks which
 * callbacks it makes, in what order and with which values. The mouse and accessibility tests
 * mostly build their slider with makeSlider, whose fixed width turns pixel positions into easy
 * fractions of the track, and attach a Recorder before the first event. Further tests read painted
 * pixels back from a grabbed image. The last two cover SliderField, which joins a slider to a
 * number field and converts between stored and displayed units.
 */
#include "app/kit/themed_slider.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/number_field.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/theme.hpp"

namespace themed_slider_test {

using namespace quorvale;
using namespace quorvale::app;
using namespace quorvale::app::testing;

// What a slider told its caller, in order: "begin", "change 0.5", "end".
struct Recorder {
  // Holds only the names of the calls; the numbers go to values, so the n-th value belongs to the
  // n-th "change".
  std::vector<std::string> calls;
  std::vector<double> values;

  // The callbacks keep a pointer to this recorder. It must stay where it is and outlive any drag
  // still open, because a slider destroyed in mid-drag calls onEnd from its destructor.
  void attach(ThemedSlider& slider) {
    slider.onBegin = [this] { calls.push_back("begin"); };
    slider.onChange = [this](double v) {
      calls.push_back("change");
      values.push_back(v);
    };
    slider.onEnd = [this] { calls.push_back("end"); };
  }
};

using Calls = std::vector<std::string>;

// 112 points wide: a track of 100 from x = 6 to x = 106.
std::unique_ptr<ThemedSlider> makeSlider(double lo, double hi,
                                         SliderCurve curve = SliderCurve::linear) {
  // The range comes first because setRange also resets the step; a test that wants its own step
  // sets it afterwards. The slider is shown because Qt sends a hide event only to a widget that
  // was visible, and one test depends on it.
  auto slider = std::make_unique<ThemedSlider>();
  slider->setRange(lo, hi, curve);
  slider->resize(112, 24);
  slider->show();
  return slider;
}

// x = 31 lies 25 points into the 100-point track, a quarter of the range 0 to 10, hence 2.5. The
// release must add no second change.
TEST(ThemedSlider, APressWithoutMovementBeginsChangesAndEnds) {
  auto slider = makeSlider(0, 10);
  Recorder r;
  r.attach(*slider);
  QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(31, 12));
  QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(31, 12));
  EXPECT_EQ(r.calls, (Calls{"begin", "change", "end"}));
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_DOUBLE_EQ(r.values[0], 2.5);
}

// The press at x = 56 is the middle of the track, so 0 on a range of -1 to 1. The two moves land
// far outside the widget on either side and must give exactly -1 and 1, not values extrapolated
// past the ends.
TEST(ThemedSlider, DragsReportEveryMovementAndStopAtTheEnds) {
  auto slider = makeSlider(-1, 1);
  Recorder r;
  r.attach(*slider);
  QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(56, 12));
  QTest::mouseMove(slider.get(), QPoint(-40, 12));
  QTest::mouseMove(slider.get(), QPoint(400, 12));
  QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(400, 12));
  EXPECT_EQ(r.calls, (Calls{"begin", "change", "change", "change", "end"}));
  EXPECT_EQ(r.values, (std::vector<double>{0, -1, 1}));
}

// Halfway along a logarithmic track from 0.1 to 10 the value is 0.1 * 100^0.5 = 1, where a linear
// one would give 5.05. Setting 1.0 and reading thumbX checks the inverse mapping, back to x = 56.
TEST(ThemedSlider, LogarithmicMiddleIsTheGeometricMean) {
  auto slider = makeSlider(0.1, 10, SliderCurve::logarithmic);
  Recorder r;
  r.attach(*slider);
  QTest::mouseClick(slider.get(), Qt::LeftButton, {}, QPoint(56, 12));
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_NEAR(r.values[0], 1.0, 1e-12);
  slider->setValue(Mixed<double>::uniform(1.0));
  EXPECT_NEAR(slider->thumbX(), 56, 1e-9);
}

// Goes through Qt's accessibility interface, as a screen reader would, instead of calling the
// slider's own methods. 0.9 + 0.25 would be 1.15, so the increase also shows the limit at the
// upper end.
TEST(ThemedSlider, AccessibilityAdjustmentsAreOneCompleteEdit) {
  auto slider = makeSlider(0, 1);
  slider->setStep(0.25);
  slider->setValue(Mixed<double>::uniform(0.9));
  Recorder r;
  r.attach(*slider);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(slider.get());
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(r.calls, (Calls{"begin", "change", "end"}));
  EXPECT_EQ(r.values, (std::vector<double>{1.0}));  // limited to the upper end
  slider->setValue(Mixed<double>());                // none counts as the lower end
  accessible->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
  EXPECT_EQ(r.values.back(), 0.0);
}

// A Tab stop that takes the arrows: each key is one complete adjustment from the value shown,
// by a fiftieth of the range, a tenth for the page keys, to the ends for Home and End.
TEST(ThemedSlider, TabReachesItAndTheKeysAdjustIt) {
  QWidget window;
  auto* before = new QPushButton(QStringLiteral("before"), &window);
  auto* slider = new ThemedSlider(&window);
  slider->setRange(0, 100);
  slider->setGeometry(0, 40, 112, 24);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Focus starts on the button because Qt's default Tab order follows creation order, which makes
  // the slider the next stop. The window has to be active first, or no widget would hold the
  // focus.
  before->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), slider);
  EXPECT_TRUE(showsFocusRing(slider));

  struct Case {
    Qt::Key key;
    double expected;
  };
  // From 50 on a range of 0 to 100, an arrow moves by 100 / 50 = 2 and a page key by 100 / 10 =
  // 10. Home and End ignore the starting value.
  const std::vector<Case> cases{
      {Qt::Key_Right, 52},  {Qt::Key_Up, 52},       {Qt::Key_Left, 48}, {Qt::Key_Down, 48},
      {Qt::Key_PageUp, 60}, {Qt::Key_PageDown, 40}, {Qt::Key_Home, 0},  {Qt::Key_End, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    slider->setValue(Mixed<double>::uniform(50));
    Recorder r;
    r.attach(*slider);
    QTest::keyClick(slider, c.key);
    EXPECT_EQ(r.calls, (Calls{"begin", "change", "end"}));
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_NEAR(r.values[0], c.expected, 1e-9);
  }
}

TEST(ThemedSlider, ADragCutShortStillEndsOnce) {
  {  // hidden mid-drag
    auto slider = makeSlider(0, 1);
    Recorder r;
    r.attach(*slider);
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(20, 12));
    // Hiding must report the end by itself; the release that follows belongs to no drag and must
    // not report another.
    slider->hide();
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(r.calls, (Calls{"begin", "change", "end"}));
  }
  {  // destroyed mid-drag
    auto slider = makeSlider(0, 1);
    Recorder r;
    r.attach(*slider);
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(20, 12));
    // The destructor makes the last call into the recorder, so the slider is destroyed here, while
    // r is still alive.
    slider.reset();
    EXPECT_EQ(r.calls, (Calls{"begin", "change", "end"}));
  }
  {  // a sheet opens over the window and takes the pointer
    QMainWindow window;
    auto* slider = new ThemedSlider;
    slider->setRange(0, 1);
    window.setCentralWidget(slider);
    window.resize(200, 40);
    window.show();
    Recorder r;
    r.attach(*slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(20, 12));
    // Qt sends WindowBlocked to a window when a modal one blocks it. Sending it by hand to the
    // window, not to the slider, checks that the slider watches the window it sits in, without
    // opening a real sheet.
    QEvent blocked(QEvent::WindowBlocked);
    QCoreApplication::sendEvent(&window, &blocked);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(r.calls, (Calls{"begin", "change", "end"}));
  }
}

// With debug assertions on, an improper range stops the program where it is made instead.
TEST(ThemedSlider, ImproperRangesReportNoNaN) {
#ifndef QT_NO_DEBUG
  GTEST_SKIP() << "preconditions are asserted in debug builds";
#endif
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Equal ends, reversed ends, a NaN end and infinite ends, each tried with both curves. The step
  // and the value are NaN as well, so no usable number comes from the caller.
  const double ranges[][2] = {{1, 1}, {2, 1}, {nan, 1}, {0, inf}, {-inf, inf}};
  for (const auto& range : ranges) {
    for (const auto curve : {SliderCurve::linear, SliderCurve::logarithmic}) {
      auto slider = makeSlider(range[0], range[1], curve);
      slider->setStep(nan);
      slider->setValue(Mixed<double>::uniform(nan));
      Recorder r;
      r.attach(*slider);
      QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(80, 12));
      QTest::mouseMove(slider.get(), QPoint(100, 12));
      QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(100, 12));
      slider->accessibilityIncrement();
      slider->accessibilityDecrement();
      // One value each from the press, the move, the increment and the decrement; the release adds
      // none. The count is asserted so that the loop below can't pass on an empty list.
      ASSERT_EQ(r.values.size(), 4u);
      for (const double v : r.values)
        EXPECT_TRUE(std::isfinite(v)) << range[0] << "..." << range[1];
      EXPECT_EQ(slider->thumbX(), 6);  // the left end, no fill
    }
  }
}

// On a range of -1 to 1 the value 0.5 puts the thumb at 6 + 0.75 * 100 = 81, and the fill starts
// at zero, x = 56. So x = 70 samples the fill, while 40 and 95 sample bare track on either side of
// it.
TEST(ThemedSlider, DrawsFillFromTheZeroTickAndMutesAMixedValue) {
  auto slider = makeSlider(-1, 1);
  slider->setValue(Mixed<double>::uniform(0.5));
  QImage image = grab(*slider);
  const int mid = image.height() / 2;
  // The fill runs from the middle (x 56) to three quarters (x 81).
  EXPECT_TRUE(near(image.pixel(70, mid), Theme::accent)) << describe(image.pixel(70, mid));
  EXPECT_TRUE(near(image.pixel(40, mid), Theme::separator)) << describe(image.pixel(40, mid));
  EXPECT_TRUE(near(image.pixel(95, mid), Theme::separator)) << describe(image.pixel(95, mid));
  // The tick, one point wide centred on the origin, above and below the track.
  const int tick = std::max(qRed(image.pixel(55, mid - 3)), qRed(image.pixel(56, mid - 3)));
  EXPECT_GT(tick, Theme::panel.red() + 30);
  EXPECT_EQ(image.pixel(30, mid - 3), Theme::panel.rgb());
  EXPECT_TRUE(near(image.pixel(81, mid), Theme::textPrimary, 6)) << describe(image.pixel(81, mid));

  // A mixed value keeps the same geometry, so the same pixels can be compared: only the colours of
  // the fill and the thumb change.
  slider->setValue(Mixed<double>::mixed(0.5));
  image = grab(*slider);
  EXPECT_TRUE(near(image.pixel(70, mid), Theme::textTertiary)) << describe(image.pixel(70, mid));
  EXPECT_TRUE(near(image.pixel(81, mid), Theme::textSecondary, 6))
      << describe(image.pixel(81, mid));

  // Disabled drawing shows at 40 percent over the panel; x = 40 is bare track, so the mixed value
  // still set doesn't affect it.
  slider->setEnabled(false);
  image = grab(*slider);
  EXPECT_TRUE(near(image.pixel(40, mid), blend(Theme::separator, 0.4, Theme::panel)))
      << describe(image.pixel(40, mid));
}

// The display scale of 100 applies in both directions: 0.25 is shown as 25, and a typed 40 is
// committed as 0.4. The slider's step stays in stored units, 0.02 and not 2.
TEST(SliderField, TypesInDisplayUnitsAndSpeaksTheValue) {
  SliderFieldOptions options;
  options.displayScale = 100;
  options.unit = QStringLiteral("%");
  SliderField field(QStringLiteral("Opacity"), options);
  field.resize(240, 24);
  field.show();
  field.setValue(Mixed<double>::uniform(0.25));
  EXPECT_EQ(field.field()->text(), QStringLiteral("25"));
  EXPECT_EQ(field.slider()->accessibilityText(), QStringLiteral("25 %"));
  EXPECT_EQ(field.slider()->step(), 0.02);
  EXPECT_EQ(field.field()->objectName(), QStringLiteral("inspector.field.Opacity"));
  std::vector<double> commits;
  field.setOnCommit([&](double v) { commits.push_back(v); });
  field.field()->setFocus();
  // Selecting the text first makes the typed digits replace the 25 instead of joining it.
  field.field()->selectAll();
  QTest::keyClicks(field.field(), QStringLiteral("40"));
  QTest::keyClick(field.field(), Qt::Key_Return);
  EXPECT_EQ(commits, (std::vector<double>{0.4}));

  // A mixed value is spoken as a word without its number, and no value at all as empty text.
  field.setValue(Mixed<double>::mixed(0.3));
  EXPECT_EQ(field.slider()->accessibilityText(), QStringLiteral("Mixed"));
  field.setValue(Mixed<double>());
  EXPECT_EQ(field.slider()->accessibilityText(), QString());
}

TEST(SliderField, ADisplayScaleOfZeroCountsAsOne) {
#ifndef QT_NO_DEBUG
  GTEST_SKIP() << "preconditions are asserted in debug builds";
#endif
  // None of these can convert between stored and displayed numbers, so the field falls back to a
  // factor of 1 and a typed 1 is committed as 1.0.
  for (const double bad :
       {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SliderFieldOptions options;
    options.displayScale = bad;
    SliderField field(QStringLiteral("Amount"), options);
    options.hi = 100;
    EXPECT_EQ(field.displayScale(), 1.0);
    field.show();
    std::vector<double> commits;
    field.setOnCommit([&](double v) { commits.push_back(v); });
    field.field()->setFocus();
    QTest::keyClicks(field.field(), QStringLiteral("1"));
    QTest::keyClick(field.field(), Qt::Key_Return);
    EXPECT_EQ(commits, (std::vector<double>{1.0}));
  }
}

}  // namespace themed_slider_test
