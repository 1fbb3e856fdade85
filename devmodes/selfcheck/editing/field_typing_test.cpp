/*
 * Exercises finding, ordering and typing into a window's line edits. The two plain tests hand
 * frames straight to sortInReadingOrder, with no window shown. The FieldWindow tests place real
 * line edits in a main window, show it, then read them through inspectorFields or drive
 * typeIntoField on an event loop. Typing returns an empty optional on success and the failure text
 * otherwise, so the tests compare that text whole.
 */
#include "devmodes/selfcheck/editing/field_typing.hpp"

#include <gtest/gtest.h>

#include <QMainWindow>

#include "devmodes/selfcheck/harness/test_support.hpp"

namespace quorvale::devmodes {
namespace {

using selfcheck::testing::runOnEventLoop;

// Keeps only the frames, so the expected order can be written without naming any widget.
std::vector<QRectF> framesOf(const std::vector<Placed>& fields) {
  std::vector<QRectF> frames;
  for (const Placed& placed : fields) frames.push_back(placed.frame);
  return frames;
}

TEST(FieldTyping, RowsAreTopEdgesWithinThreePixels) {
  struct Case {
    const char* what;
    std::vector<QRectF> given;
    std::vector<QRectF> expected;
  };
  // Tops of 100 and 103 differ by exactly 3, so they share a row and the left edge decides, 800
  // before 900. Tops of 103.5 and 96.5 are 3.5 away from 100 and make rows of their own, where the
  // left edge no longer counts.
  const QRectF left(800, 100, 50, 20);
  const QRectF rightThreeLower(900, 103, 50, 20);
  const QRectF rightHalfMoreLower(900, 103.5, 50, 20);
  const QRectF higherRight(900, 96.5, 50, 20);
  const Case cases[] = {
      {"3 px apart is one row, left to right", {rightThreeLower, left}, {left, rightThreeLower}},
      {"3.5 px apart, the higher first", {rightHalfMoreLower, left}, {left, rightHalfMoreLower}},
      {"3.5 px apart, the higher first whatever its left edge",
       {left, higherRight},
       {higherRight, left}},
      {"rows top to bottom",
       {QRectF(800, 300, 1, 1), QRectF(900, 200, 1, 1), QRectF(800, 200, 1, 1)},
       {QRectF(800, 200, 1, 1), QRectF(900, 200, 1, 1), QRectF(800, 300, 1, 1)}},
  };
  for (const Case& c : cases) {
    std::vector<Placed> fields;
    // The fields are null here, so the sort has to work from the frames alone.
    for (const QRectF& frame : c.given) fields.push_back({nullptr, frame});
    EXPECT_EQ(framesOf(sortInReadingOrder(fields)), c.expected) << c.what;
  }
}

TEST(FieldTyping, EqualPlacesKeepTheOrderFound) {
  // Qt needs the application object before the first widget is constructed.
  selfcheck::testing::application();
  QLineEdit first;
  QLineEdit second;
  QLineEdit third;
  // first and second tie on both edges and must keep their input order. third is 1 px lower, still
  // the same row, and its left edge of 700 puts it ahead of 800.
  const QRectF place(800, 100, 50, 20);
  const auto sorted =
      sortInReadingOrder({{&first, place}, {&second, place}, {&third, QRectF(700, 101, 5, 5)}});
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_EQ(sorted[0].field, &third);
  EXPECT_EQ(sorted[1].field, &first);
  EXPECT_EQ(sorted[2].field, &second);
}

// A window 1000 px wide whose inspector column starts beyond 720 px.
class FieldWindow : public ::testing::Test {
 protected:
  FieldWindow() {
    // The window takes ownership of content here and deletes it, with the fields inside, when it
    // is destroyed.
    window.setCentralWidget(content);
    window.resize(1000, 600);
  }

  // The position is relative to the parent, which also owns the new edit, so callers never delete
  // it.
  QLineEdit* field(const char* text, int x, int y, QWidget* parent = nullptr) {
    auto* edit = new QLineEdit(QString::fromUtf8(text), parent ? parent : content);
    edit->setGeometry(x, y, 80, 22);
    return edit;
  }

  std::vector<std::string> shownTexts() {
    std::vector<std::string> texts;
    for (const Placed& placed : inspectorFields(window))
      texts.push_back(placed.field->text().toStdString());
    return texts;
  }

  std::optional<std::string> type(int number, std::string expected, std::string text) {
    QObject context;
    std::stop_source interruption;
    selfcheck::Waits waits(context, interruption.get_token());
    auto outcome =
        runOnEventLoop(typeIntoField(waits, &window, number, std::move(expected), std::move(text)));
    // Takes the task's value; std::get throws on another alternative, which fails the test.
    return std::get<0>(outcome);
  }

  // Members are initialised in declaration order, so this line has to stay above the two widgets.
  QApplication& application = selfcheck::testing::application();  // before any widget
  QMainWindow window;
  QWidget* content = new QWidget;
};

TEST_F(FieldWindow, OnlyEditableEnabledVisibleFieldsOfTheColumnCount) {
  field("outside the column", 100, 10);
  field("3", 800, 10);
  field("disabled", 800, 40)->setEnabled(false);
  field("read-only", 800, 70)->setReadOnly(true);
  auto* hiddenPage = new QWidget(content);
  // The page starts at 760, which puts its field at 770 in the window, inside the column. Only
  // hiding the page can keep that field out.
  hiddenPage->setGeometry(760, 100, 200, 100);
  field("on a hidden page", 10, 10, hiddenPage);
  hiddenPage->hide();
  // This top is 2 px below that of “3”, so both are one row and “3” comes first by its left edge.
  field("0.50", 900, 12);
  field("100", 800, 250);
  // Child widgets count as visible only once their window is shown.
  window.show();
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"3", "0.50", "100"}));
}

TEST_F(FieldWindow, TypingReplacesTheWholeTextAndCommitsWithReturn) {
  QLineEdit* duration = field("144", 800, 10);
  int returns = 0;
  QObject::connect(duration, &QLineEdit::returnPressed, [&returns] { ++returns; });
  window.show();
  EXPECT_EQ(type(0, "144", "12"), std::nullopt);
  EXPECT_EQ(duration->text(), QStringLiteral("12"));
  EXPECT_EQ(returns, 1);
}

TEST_F(FieldWindow, AMissingFieldOrAnotherTextFailsWithTheFieldsShown) {
  field("3", 800, 10);
  field("0.5", 800, 40);
  field("100", 800, 70);
  window.show();
  EXPECT_EQ(type(9, "0", "1"), "only 3 inspector fields: [\"3\", \"0.5\", \"100\"]");
  // A negative number gets the same answer as one past the end.
  EXPECT_EQ(type(-1, "0", "1"), "only 3 inspector fields: [\"3\", \"0.5\", \"100\"]");
  // The comparison is on text, not on value: “0.5” and “0.50” are the same number but do not
  // match.
  EXPECT_EQ(type(1, "0.50", "1.5"),
            "field 1 shows “0.5”, expected “0.50”; all: [\"3\", \"0.5\", \"100\"]");
  // None of the failed attempts may have changed a field.
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"3", "0.5", "100"}));
}

TEST_F(FieldWindow, AWindowWithoutContentHasNoFields) {
  // Without a central widget there is nothing to search: the list is empty, and typing reports
  // that instead of a missing field number.
  QMainWindow empty;
  EXPECT_TRUE(inspectorFields(empty).empty());
  QObject context;
  std::stop_source interruption;
  selfcheck::Waits waits(context, interruption.get_token());
  auto outcome = runOnEventLoop(typeIntoField(waits, &empty, 0, "", "1"));
  EXPECT_EQ(std::get<0>(outcome), "no content view");
}

}  // namespace
}  // namespace quorvale::devmodes
