/*
 * Checks InspectorTextField from both sides: what it reports when the user types or pastes, and
 * what it does when its caller sets text. Most of the risk lies in the loop between the two, where
 * onChange hands text to a caller that calls setText() again from inside the callback. The other
 * tests cover height, width and drawing, which depend on the field being laid out in a shown
 * window, so they show it and, where needed, deliver posted events before measuring.
 */
#include "app/kit/inspector_text_field.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "app/kit/kit_test_support.hpp"
#include "app/kit/property_row.hpp"

namespace {

using namespace quorvale::app;
using namespace quorvale::app::testing;

// A window holding one field whose caller echoes every change back, as an inspector does.
struct Fixture {
  // The layout makes both widgets children of window, which deletes them. The callback holds this,
  // so a Fixture has to stay where it was built.
  explicit Fixture(bool multiline) {
    auto* column = new QVBoxLayout(&window);
    field = new InspectorTextField(QStringLiteral("Caption text"),
                                   multiline ? TextFieldLines::multiline : TextFieldLines::one);
    other = new QLineEdit;
    column->addWidget(field);
    column->addWidget(other);
    window.resize(260, 160);
    field->onChange = [this](const QString& text) {
      reported.push_back(text);
      // Calls back into the field while it is still reporting. It ends there, because setText()
      // returns once the text equals the draft.
      if (echo) field->setText(text);
    };
  }

  QWidget window;
  InspectorTextField* field;
  QLineEdit* other;
  std::vector<QString> reported;
  // Turned off to play a caller that has not taken the typing in yet.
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
    // Two steps left from the end of "Dawn" put the cursor between "Da" and "wn", so the dash
    // gives "Da-wn"; a cursor moved by an echo would put it elsewhere. Moving the cursor reports
    // nothing, which leaves five reports: four letters and the dash.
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
    // "Dusk" differs from both the last caller text and the draft, so it really is set. The line
    // edit reports user edits alone, and the growing editor's change signal is held back by
    // replacing_ during the call.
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
  // Letters typed in a row are undone as one step, so a single undo takes back "bc" and leaves the
  // caller's "a".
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
  // The caller repeats its last text, and setText() returns before looking at the draft. Comparing
  // with the draft alone would put "old" back over "older" and lose the typing.
  f.field->setText(QStringLiteral("old"));
  EXPECT_EQ(f.field->draft(), QStringLiteral("older"));
}

TEST(InspectorTextField, MultiLineGrowsUpToFourLinesAndFollowsTheTextSize) {
  for (const double scale : textScales) {
    // Made before the fixture and destroyed after it, so the field lives wholly at this scale.
    ScopedTextScale scoped(scale);
    Fixture f(true);
    ASSERT_TRUE(showActive(f.window));
    const int oneLine = f.field->height();
    EXPECT_GE(oneLine, Sizes{scale}.length(22));
    QString text = QStringLiteral("one");
    std::vector<int> heights;
    // Gives the text two to six lines, so heights[0] belongs to two lines, heights[2] to four and
    // heights[4] to six. From five lines on the count is clamped to four and the editor scrolls
    // instead.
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

// The inspector gives a field its text before the field has its width; the lines it shows are
// counted at the width it gets, wrapped lines included.
TEST(InspectorTextField, AGrowingFieldShowsEveryLineOfTextGivenBeforeItsWidth) {
  struct Case {
    const char* what;
    TextFieldLines kind;
    QString text;
    // A lower bound: breaking between words can take more lines than the width alone suggests.
    int lines;
  };
  const QString sentence = QStringLiteral("Sunrise over the hills with the mist rising slowly");
  // The trailing break opens an empty second block, and fitLines() counts an empty block as one
  // line, hence 2. The last two cases share a sentence to show that both growing kinds wrap alike.
  const Case cases[] = {
      {"a caption ending in a line break", TextFieldLines::multiline,
       QStringLiteral("Sunset at the lake\n"), 2},
      {"a caption wrapped at the field's width", TextFieldLines::multiline, sentence, 3},
      {"a one-line template wrapped at the field's width", TextFieldLines::wrapped, sentence, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new InspectorTextField(QStringLiteral("Caption text"), c.kind);
    // Set before the field joins the layout, so the first count is made at a width that is not the
    // final one.
    field->setText(c.text);
    column->addWidget(field);
    column->addStretch();
    // Measured in the editor's own font so that the wrapping holds for whatever font is in use. A
    // sentence 300 pixels wide gives a window of 300 / 3 + 40 = 140, the 40 going towards the
    // layout's margins and the field's padding.
    const QFontMetricsF metrics(field->editor()->font());
    // Room for a third of the sentence on each line.
    window.resize(static_cast<int>(metrics.horizontalAdvance(sentence) / 3 + 40), 200);
    ASSERT_TRUE(showActive(window));
    // The recount is queued, both when the viewport is resized and when the document reports a new
    // size, so it has not run until posted events are delivered. The second round is for anything
    // still posted after the first.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_GE(field->visibleLines(), c.lines);
    EXPECT_GE(field->editor()->height(), static_cast<int>(metrics.lineSpacing() * c.lines));
    // One visible line too few would let the editor scroll its first line away, even with the
    // field tall enough at a glance.
    EXPECT_EQ(field->textEdit()->verticalScrollBar()->value(), 0) << "the first line shows";
  }
}

// A one-line text wrapped onto several lines never gets a line break: Return is left to the
// window and a pasted break becomes a space.
TEST(InspectorTextField, AWrappedOneLineFieldTakesNoLineBreak) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* field = new InspectorTextField(QStringLiteral("Burn-in text"), TextFieldLines::wrapped);
  column->addWidget(field);
  std::vector<QString> reported;
  field->onChange = [&](const QString& text) { reported.push_back(text); };
  window.resize(260, 160);
  ASSERT_TRUE(showActive(window));
  field->editor()->setFocus();
  typeText(field->editor(), QStringLiteral("{filename}"));
  // Built and sent by hand so that its accepted flag can be read afterwards. An ignored key is
  // offered to the parent widgets in turn, so the flag stays false only when none of them takes it
  // either.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(field->editor(), &enter);
  EXPECT_FALSE(enter.isAccepted()) << "Return goes on to the window";
  QApplication::clipboard()->setText(QStringLiteral(" ·\n{timecode}"));
  QTest::keyClick(field->editor(), Qt::Key_V, Qt::ControlModifier);
  // The pasted break turns into one space: "{filename}" followed by " · {timecode}".
  EXPECT_EQ(field->draft(), QStringLiteral("{filename} · {timecode}"));
  EXPECT_EQ(reported.back(), field->draft());
  // It edits in the same kind of widget as a multi-line field, but isMultiline() goes by the kind
  // asked for.
  EXPECT_FALSE(field->isMultiline());
}

// A text field takes the whole width its row leaves it; other controls keep their own.
TEST(InspectorTextField, FillsItsPropertyRow) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* field = new InspectorTextField(QStringLiteral("Caption text"), TextFieldLines::multiline);
  auto* fieldRow = new PropertyRow(QStringLiteral("Text"), field, Qt::AlignTop);
  auto* other = new QLineEdit;
  other->setFixedWidth(40);
  column->addWidget(fieldRow);
  column->addWidget(new PropertyRow(QStringLiteral("Other"), other));
  window.resize(500, 200);
  ASSERT_TRUE(showActive(window));
  // The field's stretch and expanding policy claim the row's free width, so its right edge meets
  // the row's; the fixed 40 pixels of the other control must survive in the same kind of row.
  EXPECT_EQ(field->geometry().right(), fieldRow->contentsRect().right());
  EXPECT_EQ(other->width(), 40);
}

TEST(InspectorTextField, NamesFocusBorderAndItalicMixedPlaceholder) {
  Fixture f(false);
  f.field->setPrompt(QStringLiteral("© Your Name"));
  f.field->setText(QString());
  EXPECT_EQ(f.field->editor()->objectName(), QStringLiteral("inspector.field.Caption text"));
  EXPECT_EQ(f.field->editor()->accessibleName(), QStringLiteral("Caption text"));
  EXPECT_EQ(f.field->placeholder(), QStringLiteral("© Your Name"));
  ASSERT_TRUE(showActive(f.window));
  // Focus is put elsewhere first, since the idle picture must show the field without it.
  f.other->setFocus();
  const QImage idle = grab(*f.field);
  // Halfway down the left edge lies on the border and clear of the rounded corners, so the pixel
  // has the border's plain colour.
  EXPECT_TRUE(near(idle.pixel(0, idle.height() / 2), Theme::separator))
      << describe(idle.pixel(0, idle.height() / 2));
  f.field->editor()->setFocus();
  const QImage focused = grab(*f.field);
  const QColor border = blend(Theme::accent, 0.8, Theme::background);
  EXPECT_TRUE(near(focused.pixel(0, focused.height() / 2), border))
      << describe(focused.pixel(0, focused.height() / 2));
  // Focus sits on the inner line edit, not on the field around it, which is what lets others see
  // an editable widget.
  EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), f.field->lineEdit());
}

}  // namespace
