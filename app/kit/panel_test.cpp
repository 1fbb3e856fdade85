#include "app/kit/panel.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/kit_test_support.hpp"

namespace {

using namespace quorvale::app;
using namespace quorvale::app::testing;

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override { installTheme(); }
  void TearDown() override { TextScale::shared().setScale(TextScale::defaultScale); }
};

TEST_F(PanelTest, OutlineCornersAndTitleFollowTheActiveState) {
  Panel panel(QStringLiteral("Program"));
  panel.setContent(new QWidget);
  panel.resize(300, 200);
  EXPECT_EQ(panel.titleLabel()->text(), QStringLiteral("PROGRAM"));
  EXPECT_EQ(panel.title(), QStringLiteral("Program"));

  struct Case {
    bool active;
    QColor edge;   // the outline over the body, as seen
    QColor inner;  // the column inside it
    QColor title;  // the title's ink
  };
  const Case cases[] = {{true, Theme::accent, Theme::accent, Theme::textPrimary},
                        {false, Theme::separator, Theme::panel, Theme::textSecondary}};
  for (const Case& c : cases) {
    panel.setActive(c.active);
    const QImage image = grab(panel, QColor(255, 0, 255));
    const int y = 150;  // inside the body, clear of the corners
    EXPECT_TRUE(near(image.pixel(0, y), c.edge)) << c.active << " " << describe(image.pixel(0, y));
    EXPECT_TRUE(near(image.pixel(1, y), c.inner)) << c.active << " " << describe(image.pixel(1, y));
    EXPECT_TRUE(near(image.pixel(299, y), c.edge))
        << c.active << " " << describe(image.pixel(299, y));
    EXPECT_TRUE(near(image.pixel(150, 199), c.edge))
        << c.active << " " << describe(image.pixel(150, 199));
    EXPECT_TRUE(near(image.pixel(150, y), Theme::panel)) << describe(image.pixel(150, y));
    // The cut-off corners show what lies behind the panel, not the bar or the body.
    EXPECT_TRUE(near(image.pixel(0, 0), Theme::background)) << describe(image.pixel(0, 0));
    EXPECT_TRUE(near(image.pixel(299, 199), Theme::background)) << describe(image.pixel(299, 199));
    EXPECT_EQ(panel.titleLabel()->palette().color(QPalette::WindowText), c.title);
  }
}

// The active outline is told from an inactive one at a glance: at least 3:1 between them.
TEST_F(PanelTest, TheActiveOutlineContrastsWithAnInactiveOne) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  Panel panel(QStringLiteral("Program"));
  panel.setContent(new QWidget);
  panel.resize(300, 200);
  panel.setActive(true);
  const QImage active = grab(panel, QColor(255, 0, 255));
  panel.setActive(false);
  const QImage inactive = grab(panel, QColor(255, 0, 255));
  const double a = luminance(QColor(active.pixel(0, 150)));
  const double b = luminance(QColor(inactive.pixel(0, 150)));
  EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 3.0);
}

TEST_F(PanelTest, OverlayLetsThePointerThroughToTheBodyAndStaysOnTop) {
  Panel panel(QStringLiteral("Media"));
  auto* accessory = new QPushButton(QStringLiteral("Add"));
  panel.setAccessory(accessory);
  auto* body = new QPushButton(QStringLiteral("Body"));
  panel.setContent(body);
  panel.resize(320, 240);
  ASSERT_TRUE(showActive(panel));
  int clicks = 0;
  QObject::connect(body, &QPushButton::clicked, [&] { ++clicks; });
  // Through the window, as the pointer goes: the overlay above the body must not take it.
  QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, body->geometry().center());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(panel.childAt(body->geometry().center()), body);
  // The accessory sits at the right end of the bar, inside its padding.
  EXPECT_EQ(accessory->geometry().right(), panel.titleBar()->width() - 10 - 1);

  // A child added later still lies under the outline.
  auto* late = new QWidget(&panel);
  late->setGeometry(0, 100, 50, 50);
  QPalette red = late->palette();
  red.setColor(QPalette::Window, Qt::red);
  late->setPalette(red);
  late->setAutoFillBackground(true);
  late->show();
  panel.setActive(true);
  const QImage image = grab(panel);
  EXPECT_TRUE(near(image.pixel(0, 120), Theme::accent)) << describe(image.pixel(0, 120));
  EXPECT_TRUE(near(image.pixel(25, 120), Qt::red)) << describe(image.pixel(25, 120));
}

TEST_F(PanelTest, TextSizeChangeRelaysOutALivePanel) {
  Panel panel(QStringLiteral("Timeline"));
  auto* body = new QWidget;
  panel.setContent(body);
  panel.resize(400, 300);
  ASSERT_TRUE(showActive(panel));
  const std::pair<double, int> cases[] = {{1.0, 30}, {1.1, 33}, {1.25, 38}, {1.0, 30}};
  int lastTitleWidth = 0;
  for (const auto& [scale, bar] : cases) {
    TextScale::shared().setScale(scale);
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(panel.titleBar()->height(), bar) << scale;
    EXPECT_EQ(body->y(), bar) << scale;
    EXPECT_EQ(body->height(), 300 - bar) << scale;
    const int titleWidth = panel.titleLabel()->width();
    if (scale > 1.0) {
      EXPECT_GT(titleWidth, lastTitleWidth) << scale;
    }
    lastTitleWidth = titleWidth;
  }
}

// When the focused field goes, because an edit or an undo hid or disabled it, the focus stays
// with its panel, and the next Tab goes on from there; Tab itself still walks the fields.
TEST(PanelFocus, AFieldThatGoesLeavesTheFocusWithItsPanel) {
  enum class Gone { hidden, disabled };
  for (const Gone gone : {Gone::hidden, Gone::disabled}) {
    SCOPED_TRACE(gone == Gone::hidden ? "hidden" : "disabled");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outside = new QLineEdit;
    layout->addWidget(outside);
    auto* panel = new Panel(QStringLiteral("Inspector"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    column->addWidget(first);
    column->addWidget(second);
    panel->setContent(body);
    layout->addWidget(panel);
    ASSERT_TRUE(showActive(window));
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    if (gone == Gone::hidden)
      second->hide();
    else
      second->setEnabled(false);
    EXPECT_TRUE(panel->hasFocus());
    QTest::keyClick(panel, Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus());
  }
}

}  // namespace
