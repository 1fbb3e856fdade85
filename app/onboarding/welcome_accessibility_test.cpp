#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QTest>

#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/onboarding/welcome_controls.hpp"
#include "app/onboarding/welcome_sheet.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace welcome_accessibility_test {

using testing::WorkspaceFixture;

struct Sheet : WorkspaceFixture {
  Sheet() {
    flow.presentWelcome();
    sheet = std::make_unique<WelcomeSheet>(*workspace, nullptr);
    sheet->show();
    testing::processPendingEvents();
  }
  QWidget* find(const char* name) const {
    return sheet->findChild<QWidget*>(QString::fromUtf8(name));
  }
  static QAccessibleInterface* face(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
  }
  // Runs the widget's first action as assistive technology does and waits for its work (Qt's
  // own buttons release a moment after the press).
  void act(QWidget* widget, const QString& action, const std::function<bool()>& done) {
    ASSERT_NE(widget, nullptr);
    QAccessibleActionInterface* actions = face(widget)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->actionNames().value(0), action) << widget->objectName().toStdString();
    actions->doAction(action);
    for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(10);
    ASSERT_TRUE(done()) << widget->objectName().toStdString();
  }
  QString title() const { return find("welcome.title")->property("text").toString(); }

  WelcomeFlow& flow = WelcomeFlow::of(*workspace);
  std::unique_ptr<WelcomeSheet> sheet;
};

// The welcome flow can be finished by a screen reader's actions alone, and each page's title
// is a heading while the text size label stays silent beside its picker.
TEST(WelcomeAccessibility, TheFlowFinishesThroughActionsAlone) {
  Sheet s;
  const QString press = QAccessibleActionInterface::pressAction();
  const QString toggle = QAccessibleActionInterface::toggleAction();
  EXPECT_EQ(Sheet::face(s.find("welcome.title"))->role(), QAccessible::Heading);
  const auto labels = s.find("welcome.textSize")->parentWidget()->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_TRUE(Sheet::face(labels[0])->state().invisible);

  QWidget* card = s.find("welcome.intent.slideshow");
  s.act(card, press,
        [&] { return s.flow.model()->projectTemplate() == ProjectTemplate::slideshow; });
  EXPECT_TRUE(Sheet::face(card)->state().selected);
  s.act(s.sheet->continueButton(), press, [&] { return s.title() == "Pick a shape"; });
  EXPECT_EQ(Sheet::face(s.find("welcome.title"))->role(), QAccessible::Heading);
  QWidget* square = s.find("welcome.shape.square");
  s.act(square, press, [&] { return Sheet::face(square)->state().selected; });
  s.act(s.sheet->continueButton(), press, [&] { return s.title() == "Your workspace"; });
  s.act(s.sheet->continueButton(), press, [&] { return s.title() == "How do you want to start?"; });

  QWidget* tour = s.find("welcome.takeTour");
  EXPECT_EQ(Sheet::face(tour)->role(), QAccessible::CheckBox);
  EXPECT_TRUE(Sheet::face(tour)->state().checkable);
  EXPECT_TRUE(Sheet::face(tour)->state().checked);
  s.act(tour, toggle, [&] { return !s.flow.model()->takeTour(); });
  EXPECT_FALSE(Sheet::face(tour)->state().checked);
  s.act(s.find("welcome.start.empty"), press,
        [&] { return !s.workspace->editor().isWelcomePresented(); });
  EXPECT_TRUE(s.preferences.hasCompletedOnboarding());
  EXPECT_EQ(s.workspace->editor().tour(), std::nullopt);
}

}  // namespace welcome_accessibility_test
}  // namespace quorvale::app
