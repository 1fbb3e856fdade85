/*
 * Drives InspectorSection the way a user and a maintainer would: through toggle(), key presses, a
 * mouse click and a text size change. Each test gets its own preferences file, because a section's
 * collapsed state is kept in the shared preferences under its id rather than in the widget. The
 * tests that need focus, pixels or settled heights put the section in a shown, active window; the
 * others work on bare sections. Where the rows slide, a test reads the state right after the
 * toggle and again once isMoving() turns false and pending layout requests are delivered.
 */
#include "app/kit/inspector_section.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/settings/preferences.hpp"

namespace {

using namespace quorvale::app;

// Shared preferences over a private file for the test, put back afterwards.
class InspectorSectionTest : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so no test runs against
  // preferences without a folder.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    file_ =
        std::filesystem::path(folder_.filePath(QStringLiteral("preferences.json")).toStdString());
    Preferences::replaceShared(std::make_unique<Preferences>(file_, std::chrono::milliseconds(0)));
  }
  // Runs before the members are destroyed, so the shared preferences over file_ are replaced while
  // its folder still exists. The text scale is shared as well and goes back to its default, so one
  // test's size can't reach the next.
  void TearDown() override {
    Preferences::replaceShared(nullptr);
    TextScale::shared().setScale(TextScale::defaultScale);
  }

  QTemporaryDir folder_;
  // Kept so that a test can read the written file from outside the preferences.
  std::filesystem::path file_;
};

TEST_F(InspectorSectionTest, CollapsingWritesTheSortedIdsAndDropsTheRows) {
  int built = 0;
  InspectorSectionOptions options;
  options.id = "clip.timing";
  options.title = QStringLiteral("Timing");
  options.reset = [] {};
  options.applyToAll = [] {};
  // Every copy of the options shares this one counter by reference, so it counts the builds of all
  // the sections made below.
  options.content = [&] {
    ++built;
    return new QLabel(QStringLiteral("rows"));
  };
  InspectorSection section(options);
  InspectorSectionOptions other = options;
  other.id = "audio.level";
  InspectorSection second(other);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(section.resetButton()->toolTip(), QStringLiteral("Reset Timing"));

  // Collapsed in the order clip.timing, audio.level; the file is expected to list them the other
  // way round, sorted.
  section.toggle();
  second.toggle();
  EXPECT_TRUE(section.isCollapsed());
  EXPECT_EQ(section.content(), nullptr);
  EXPECT_TRUE(section.applyToAllButton()->isHidden());
  // Another process reads the file next, so the change has to be on disk by now.
  Preferences::shared().flush();
  QProcess jq;
  // The key holds a dot, so the filter quotes it; bare, jq would look for collapsedSections inside
  // inspector. With -c the array comes out on one line and can be compared as bytes once the final
  // newline is trimmed.
  jq.start(QStringLiteral("jq"),
           {QStringLiteral("-c"), QStringLiteral(".\"inspector.collapsedSections\""),
            QString::fromStdString(file_.string())});
  ASSERT_TRUE(jq.waitForFinished(5000));
  EXPECT_EQ(jq.readAllStandardOutput().trimmed(), QByteArray(R"(["audio.level","clip.timing"])"));

  // A section made collapsed never builds its rows; two with one id move together.
  InspectorSection twin(options);
  // The id was already collapsed when the twin was made, so the count stays at the two builds from
  // the start.
  EXPECT_EQ(built, 2);
  twin.toggle();
  EXPECT_FALSE(section.isCollapsed());
  EXPECT_NE(section.content(), nullptr);
  EXPECT_NE(twin.content(), nullptr);
}

InspectorSectionOptions rowsOfText(const std::string& id, const QString& title) {
  InspectorSectionOptions options;
  options.id = id;
  options.title = title;
  options.content = [] {
    auto* rows = new QLabel(QStringLiteral("one\ntwo\nthree\nfour"));
    // Makes expanded and collapsed heights differ by at least 80 pixels, enough for the motion
    // test's margin of 60.
    rows->setMinimumHeight(80);
    return rows;
  };
  return options;
}

// Tab reaches the header after the field before it; Space and Return toggle it, and what a
// screen reader hears follows.
TEST_F(InspectorSectionTest, TheHeaderIsAButtonForTheKeyboardAndSaysItsState) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QLineEdit;
  auto* section = new InspectorSection(rowsOfText("clip.caption", QStringLiteral("Caption")));
  column->addWidget(before);
  column->addWidget(section);
  // Keyboard focus needs an active window; without one the focus checks below would say nothing
  // about the section.
  ASSERT_TRUE(quorvale::app::testing::showActive(window));
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), section->disclosure());
  // Joins name, value and description into one string, and asks for the interface on each call so
  // that it reads the state after the latest key.
  const auto heard = [&] {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(section->disclosure());
    return face->text(QAccessible::Name) + QStringLiteral(": ") + face->text(QAccessible::Value) +
           QStringLiteral(" (") + face->text(QAccessible::Description) + QStringLiteral(")");
  };
  EXPECT_EQ(heard(), QStringLiteral("Caption: Expanded (Expanded. Hides the Caption settings)"));
  QTest::keyClick(section->disclosure(), Qt::Key_Space);
  EXPECT_TRUE(section->isCollapsed());
  EXPECT_EQ(heard(), QStringLiteral("Caption: Collapsed (Collapsed. Shows the Caption settings)"));
  QTest::keyClick(section->disclosure(), Qt::Key_Return);
  EXPECT_FALSE(section->isCollapsed());
  EXPECT_EQ(heard(), QStringLiteral("Caption: Expanded (Expanded. Hides the Caption settings)"));
}

// The header's frame is the keyboard's: a click toggles the section and leaves no frame, Tab
// to the header shows it.
TEST_F(InspectorSectionTest, AClickOnTheHeaderLeavesNoFocusFrame) {
  quorvale::app::testing::installTheme();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QLineEdit;
  auto* section = new InspectorSection(rowsOfText("clip.look", QStringLiteral("Look")));
  column->addWidget(before);
  column->addWidget(section);
  ASSERT_TRUE(quorvale::app::testing::showActive(window));
  QWidget* header = section->disclosure();
  // Looks for the frame by colour: pixels within a tolerance of 30 of the accent laid at 0.8 over
  // a dark tone. More than 10 must match, so a few stray pixels don't pass for a frame.
  const auto framed = [&] {
    const QImage image = quorvale::app::testing::grab(*header);
    int accent = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (quorvale::app::testing::near(
                image.pixel(x, y),
                quorvale::app::testing::blend(Theme::accent, 0.8, QColor(28, 28, 32)), 30))
          ++accent;
    return accent > 10;
  };
  QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
  QApplication::processEvents();
  EXPECT_TRUE(section->isCollapsed());
  EXPECT_FALSE(framed());
  // Focus leaves the header first, so that it comes back through Tab and not from the click.
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), header);
  EXPECT_TRUE(framed());
}

// Collapsing slides the rows away and expanding slides them in, with the chevron turning,
// rather than jumping; when the motion ends the section has its new height.
TEST_F(InspectorSectionTest, CollapseAndExpandMoveTheRowsThenSettle) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* section = new InspectorSection(rowsOfText("clip.caption", QStringLiteral("Caption")));
  column->addWidget(section);
  // Takes the spare height of the 400 pixel window; otherwise the section could be stretched and
  // its height would not tell its own size.
  column->addStretch();
  window.resize(300, 400);
  ASSERT_TRUE(quorvale::app::testing::showActive(window));
  const int expanded = section->height();
  const int header = section->header()->height();
  ASSERT_GT(expanded, header + 60);

  section->toggle();
  EXPECT_EQ(section->content(), nullptr) << "a collapsed section holds no rows of its own";
  ASSERT_NE(section->leavingContent(), nullptr);
  // No events have run since toggle(), so the motion is still at its beginning and the chevron has
  // not yet reached 0.
  EXPECT_TRUE(section->isMoving());
  EXPECT_GT(section->chevronAngle(), 0);
  ASSERT_TRUE(quorvale::app::qt_test::processEventsUntil([&] { return !section->isMoving(); }));
  // The window lays out again on a posted request; delivering it now makes the height below the
  // settled one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_EQ(section->leavingContent(), nullptr);
  EXPECT_EQ(section->height(), header);
  EXPECT_EQ(section->chevronAngle(), 0);

  section->toggle();
  ASSERT_NE(section->content(), nullptr);
  EXPECT_TRUE(section->isMoving());
  // While sliding in, the rows are held below the height they ask for.
  EXPECT_LT(section->content()->maximumHeight(), section->content()->sizeHint().height());
  ASSERT_TRUE(quorvale::app::qt_test::processEventsUntil([&] { return !section->isMoving(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_EQ(section->height(), expanded);
  EXPECT_EQ(section->chevronAngle(), 90);
}

// The section is built once, before the sizes change, so this checks that a living header follows.
// It is not shown, so its height may not have been laid out; a matching minimum height counts too.
TEST_F(InspectorSectionTest, HeaderFollowsTheTextSize) {
  InspectorSectionOptions options;
  options.id = "sequence.canvas";
  options.title = QStringLiteral("Canvas");
  InspectorSection section(options);
  for (const auto& [size, height] :
       {std::pair{TextSize::small, 30}, {TextSize::medium, 33}, {TextSize::large, 38}}) {
    Preferences::shared().setTextSize(size);
    EXPECT_EQ(section.header()->height() == height || section.header()->minimumHeight() == height,
              true)
        << height;
  }
}

}  // namespace
