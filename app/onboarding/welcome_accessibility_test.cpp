#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "app/kit/accessibility_event_recorder.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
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
  s.act(card, toggle,
        [&] { return s.flow.model()->projectTemplate() == ProjectTemplate::slideshow; });
  EXPECT_TRUE(Sheet::face(card)->state().checked);
  s.act(s.sheet->continueButton(), press, [&] { return s.title() == "Pick a shape"; });
  EXPECT_EQ(Sheet::face(s.find("welcome.title"))->role(), QAccessible::Heading);
  QWidget* square = s.find("welcome.shape.square");
  s.act(square, toggle, [&] { return Sheet::face(square)->state().checked; });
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

// Each page is heard when it comes, by a reader's action or by the keys: the focus lands in a
// group named by the page's title (the first page's, on the sheet, which it describes). The
// cards and shape rows are radio buttons whose choice is heard as checked, the summary is a
// line of text, every focus lands on something named, and no value event goes where the
// bridge can only log a warning.
TEST(WelcomeAccessibility, EachPageIsHeardWhenItComes) {
  testing::AccessibleEventRecorder recorder;
  Sheet s;
  ASSERT_TRUE(testing::showActive(*s.sheet));
  testing::processPendingEvents();
  const QString toggle = QAccessibleActionInterface::toggleAction();
  // The page the last focus was heard on: a group's title around it, or the sheet's
  // description when the sheet itself has it.
  const auto heardPage = [&]() -> QString {
    const auto focus = recorder.of(QStringLiteral("focus"));
    if (focus.empty()) return {};
    for (const auto& event : focus) EXPECT_FALSE(event.name.isEmpty());
    QAccessibleInterface* at = focus.back().face;
    if (focus.back().object == s.sheet.get()) return focus.back().description;
    for (; at != nullptr; at = at->parent())
      if (at->role() == QAccessible::Grouping && at->object() != nullptr &&
          at->object()->findChild<QObject*>(QStringLiteral("welcome.title")) != nullptr)
        return at->text(QAccessible::Name);
    return {};
  };
  EXPECT_EQ(heardPage(), WelcomeSheet::title(WelcomePage::intent));

  for (const char* name : {"welcome.intent.timelapse", "welcome.intent.stopMotion"}) {
    QAccessibleInterface* choice = Sheet::face(s.find(name));
    EXPECT_EQ(choice->role(), QAccessible::RadioButton);
    EXPECT_TRUE(choice->state().checkable);
    EXPECT_FALSE(choice->state().checked);
  }
  recorder.clear();
  QWidget* card = s.find("welcome.intent.stopMotion");
  s.act(card, toggle,
        [&] { return s.flow.model()->projectTemplate() == ProjectTemplate::stopMotion; });
  const auto checked = recorder.of(QStringLiteral("state-changed:checked"));
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(checked[0].object, card);
  EXPECT_EQ(checked[0].detail, 1);

  const struct {
    bool byKey;
    WelcomePage page;
  } steps[] = {
      {false, WelcomePage::shape}, {true, WelcomePage::workspace}, {false, WelcomePage::start}};
  for (const auto& step : steps) {
    SCOPED_TRACE(WelcomeSheet::title(step.page).toStdString());
    recorder.clear();
    if (step.byKey) {
      ASSERT_EQ(QApplication::focusWidget(), s.sheet->continueButton());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      testing::processPendingEvents();
    } else {
      s.act(s.sheet->continueButton(), QAccessibleActionInterface::pressAction(),
            [&] { return s.title() == WelcomeSheet::title(step.page); });
    }
    ASSERT_EQ(s.title(), WelcomeSheet::title(step.page));
    EXPECT_EQ(heardPage(), WelcomeSheet::title(step.page));
  }
  QAccessibleInterface* summary = Sheet::face(s.find("welcome.summary"));
  EXPECT_EQ(summary->role(), QAccessible::StaticText);
  ASSERT_TRUE(s.flow.model()->setup());
  EXPECT_EQ(summary->text(QAccessible::Name),
            WelcomeSheet::setupSummaryLabel(*s.flow.model()->setup()));
  EXPECT_TRUE(recorder.warnings.empty()) << recorder.warnings.front().toStdString();
}

}  // namespace welcome_accessibility_test
}  // namespace quorvale::app
