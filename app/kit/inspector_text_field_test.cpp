#include "app/kit/inspector_text_field.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "app/kit/kit_test_support.hpp"

namespace {

using namespace quorvale::app;
using namespace quorvale::app::testing;

// A window holding one field whose caller echoes every change back, as an inspector does.
struct Fixture {
  explicit Fixture(bool multiline) {
    auto* column = new QVBoxLayout(&window);
    field = new InspectorTextField(QStringLiteral("Caption text"), multiline);
    other = new QLineEdit;
    column->addWidget(field);
    column->addWidget(other);
    window.resize(260, 160);
    field->onChange = [this](const QString& text) {
      reported.push_back(text);
      if (echo) field->setText(text);
    };
  }

  QWidget window;
  InspectorTextField* field;
  QLineEdit* other;
  std::vector<QString> reported;
  bool echo = true;
};

TEST(InspectorTextField, TypingReportsTheWholeTextAndItsEchoLeavesTheFieldAlone) {
  for (const bool multiline : {false, true}) {
    Fixture f(multiline);
    f.field->setText(QString());
    f.field->setMixed(true);
    EXPECT_EQ(f.field->placeholder(), QStringLiteral("Mixed"));
    ASSERT_TRUE(showActive(f.window));
    f.field->editor()->setFocus();
    ASSERT_TRUE(f.field->editorHasFocus());

    // The echo would move the cursor to the end: type, step back, type again.
    typeText(f.field->editor(), QStringLiteral("Dawn"));
    EXPECT_EQ(f.field->placeholder(), QString());
    QTest::keyClick(f.field->editor(), Qt::Key_Left);
    QTest::keyClick(f.field->editor(), Qt::Key_Left);
    typeText(f.field->editor(), QStringLiteral("-"));
    const std::vector<QString> expected = {QStringLiteral("D"), QStringLiteral("Da"),
                                           QStringLiteral("Daw"), QStringLiteral("Dawn"),
                                           QStringLiteral("Da-wn")};
    EXPECT_EQ(f.reported, expected) << multiline;
    EXPECT_EQ(f.field->draft(), QStringLiteral("Da-wn"));

    // An undo elsewhere replaces the text even while the field has focus, and is not
    // reported as typing.
    f.field->setText(QStringLiteral("Dusk"));
    EXPECT_EQ(f.field->draft(), QStringLiteral("Dusk"));
    EXPECT_EQ(f.reported.size(), expected.size());
    EXPECT_TRUE(f.field->editorHasFocus());
  }
}

TEST(InspectorTextField, EchoNeverSetsTheFocusedEditorsText) {
  Fixture f(false);
  f.field->setText(QStringLiteral("a"));
  ASSERT_TRUE(showActive(f.window));
  f.field->editor()->setFocus();
  // setText on a QLineEdit clears its undo history; the user's own undo must still work.
  f.field->lineEdit()->end(false);
  typeText(f.field->editor(), QStringLiteral("bc"));
  EXPECT_TRUE(f.field->lineEdit()->isUndoAvailable());
  QTest::keyClick(f.field->editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.field->draft(), QStringLiteral("a"));
}

TEST(InspectorTextField, CallerTextThatDidNotChangeKeepsWhatIsTyped) {
  Fixture f(false);
  f.echo = false;  // a caller that refreshes without having taken the typing yet
  f.field->setText(QStringLiteral("old"));
  ASSERT_TRUE(showActive(f.window));
  f.field->editor()->setFocus();
  f.field->lineEdit()->end(false);
  typeText(f.field->editor(), QStringLiteral("er"));
  f.field->setText(QStringLiteral("old"));
  EXPECT_EQ(f.field->draft(), QStringLiteral("older"));
}

TEST(InspectorTextField, MultiLineGrowsUpToFourLinesAndFollowsTheTextSize) {
  for (const double scale : textScales) {
    ScopedTextScale scoped(scale);
    Fixture f(true);
    ASSERT_TRUE(showActive(f.window));
    const int oneLine = f.field->height();
    EXPECT_GE(oneLine, Sizes{scale}.length(22));
    QString text = QStringLiteral("one");
    std::vector<int> heights;
    for (int line = 2; line <= 6; ++line) {
      text += QStringLiteral("\nline");
      f.field->setText(text);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      heights.push_back(f.field->height());
    }
    EXPECT_EQ(f.field->visibleLines(), 4) << scale;
    EXPECT_LT(oneLine, heights[0]);
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_LT(heights[1], heights[2]);
    EXPECT_EQ(heights[2], heights[3]) << "stops at four lines";
    EXPECT_EQ(heights[3], heights[4]);
  }
}

TEST(InspectorTextField, NamesFocusBorderAndItalicMixedPlaceholder) {
  Fixture f(false);
  f.field->setPrompt(QStringLiteral("© Your Name"));
  f.field->setText(QString());
  EXPECT_EQ(f.field->editor()->objectName(), QStringLiteral("inspector.field.Caption text"));
  EXPECT_EQ(f.field->editor()->accessibleName(), QStringLiteral("Caption text"));
  EXPECT_EQ(f.field->placeholder(), QStringLiteral("© Your Name"));
  ASSERT_TRUE(showActive(f.window));
  f.other->setFocus();
  const QImage idle = grab(*f.field);
  EXPECT_TRUE(near(idle.pixel(0, idle.height() / 2), Theme::separator))
      << describe(idle.pixel(0, idle.height() / 2));
  f.field->editor()->setFocus();
  const QImage focused = grab(*f.field);
  const QColor border = blend(Theme::accent, 0.8, Theme::background);
  EXPECT_TRUE(near(focused.pixel(0, focused.height() / 2), border))
      << describe(focused.pixel(0, focused.height() / 2));
  EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), f.field->lineEdit());
}

}  // namespace
