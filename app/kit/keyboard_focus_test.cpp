#include "app/kit/keyboard_focus.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/kit/choice_controls.hpp"
#include "app/kit/color_swatches.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"

namespace quorvale::app {
namespace {

using testing::blend;
using testing::describe;
using testing::near;

// One control in a window behind a text field, and what Space on it did.
struct Control {
  const char* name;
  std::function<QWidget*(int& presses)> make;
  bool onAccent = false;
};

QWidget* counted(QAbstractButton* button, int& presses) {
  QObject::connect(button, &QAbstractButton::clicked, [&presses] { ++presses; });
  return button;
}

const Control controls[] = {
    {"bar button", [](int& n) { return counted(new BarButton(QStringLiteral("Cancel")), n); }},
    {"prominent bar button",
     [](int& n) { return counted(new BarButton(QStringLiteral("Export…"), true), n); }, true},
    {"icon button",
     [](int& n) { return counted(new IconButton("plus", QStringLiteral("Import")), n); }},
    {"icon toggle",
     [](int& n) {
       return counted(new IconToggle("speaker.wave.2.fill", QStringLiteral("Audio")), n);
     }},
    {"mini switch", [](int& n) { return counted(new MiniSwitch(QStringLiteral("Fade in")), n); }},
    {"section text button",
     [](int& n) {
       return counted(new SectionTextButton(QStringLiteral("Apply to All"), QString()), n);
     }},
    {"segmented picker",
     [](int& n) {
       auto* picker = new SegmentedPicker(QStringLiteral("Unit"),
                                          {QStringLiteral("Seconds"), QStringLiteral("Frames")});
       picker->onSelect = [&n](int) { ++n; };
       return picker;
     }},
    {"position grid",
     [](int& n) {
       auto* grid = new PositionGrid(QStringLiteral("Position"));
       grid->onSelect = [&n](OverlayPosition) { ++n; };
       return grid;
     }},
    {"swatch",
     [](int& n) {
       auto* row =
           new ColorSwatches(QStringLiteral("Colour"), {RGBA::white(), RGBA::fromHex(0x111111)});
       row->onChange = [&n](RGBA) { ++n; };
       return row;
     }},
};

// Tab from a field onto the control shows the ring on its edge; Space presses it; a focus
// the window hands out by itself shows no ring.
TEST(KeyboardFocus, EveryControlIsATabStopWithARingAndAnswersSpace) {
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    int presses = 0;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    QWidget* control = c.make(presses);
    ASSERT_NE(control, nullptr);
    layout->addWidget(control);
    window.resize(240, 160);
    ASSERT_TRUE(testing::showActive(window));
    field->setFocus(Qt::OtherFocusReason);
    // A swatch row is a row of stops; its first swatch is the one Tab reaches.
    auto* row = qobject_cast<ColorSwatches*>(control);
    QWidget* stop = row ? row->swatchButton(0) : control;

    const QImage before = testing::grab(*stop);
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), stop);
    EXPECT_TRUE(showsFocusRing(stop));
    const QImage ringed = testing::grab(*stop);
    // On the left edge, or the top of a round swatch.
    const QPoint side(1, stop->height() / 2);
    const QPoint probe = row ? QPoint(stop->width() / 2, 1) : side;
    EXPECT_NE(before.pixel(probe), ringed.pixel(probe)) << describe(ringed.pixel(probe));
    if (!row && !c.onAccent) {
      EXPECT_TRUE(
          near(ringed.pixel(side), blend(Theme::accent, 0.8, QColor(before.pixel(side))), 12))
          << describe(ringed.pixel(side));
    }
    // On an accent fill the ring is light, so it reads on the fill and on the window.
    if (c.onAccent) {
      EXPECT_TRUE(near(ringed.pixel(side), Theme::textPrimary, 40)) << describe(ringed.pixel(side));
    }

    QTest::keyClick(stop, Qt::Key_Space);
    EXPECT_EQ(presses, 1);
    // Outside a dialog Return presses a focused button as well.
    if (qobject_cast<QAbstractButton*>(stop) != nullptr) {
      QTest::keyClick(stop, Qt::Key_Return);
      EXPECT_EQ(presses, 2);
    }

    // Focus the window gives (on activation) shows the ring after a key, not after a click.
    QTest::mouseClick(field, Qt::LeftButton);
    stop->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(stop->hasFocus());
    EXPECT_FALSE(showsFocusRing(stop));
    QTest::keyClick(field, Qt::Key_A);
    field->setFocus(Qt::OtherFocusReason);
    stop->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(showsFocusRing(stop));
    // A click never takes the focus from the field.
    field->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(stop, Qt::LeftButton, {}, QPoint(stop->width() / 2, stop->height() / 2));
    EXPECT_TRUE(field->hasFocus());
  }
}

TEST(KeyboardFocus, ThePickerAndTheGridStepWithTheArrows) {
  SegmentedPicker picker(QStringLiteral("Size"), {QStringLiteral("Small"), QStringLiteral("Medium"),
                                                  QStringLiteral("Large")});
  std::vector<int> chosen;
  picker.onSelect = [&](int i) {
    chosen.push_back(i);
    picker.setSelection(Mixed<int>::uniform(i));
  };
  picker.setSelection(Mixed<int>::none());
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left,
                      Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space, Qt::Key_Space})
    QTest::keyClick(&picker, key);
  EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2, 2, 1, 0, 0, 1, 2, 0}));

  PositionGrid grid(QStringLiteral("Position"));
  std::vector<OverlayPosition> cells;
  grid.onSelect = [&](OverlayPosition p) {
    cells.push_back(p);
    grid.setSelection(Mixed<OverlayPosition>::uniform(p));
  };
  grid.setSelection(Mixed<OverlayPosition>::none());
  using P = OverlayPosition;
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Up, Qt::Key_Up, Qt::Key_Left, Qt::Key_Down,
                      Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right})
    QTest::keyClick(&grid, key);
  EXPECT_EQ(cells, (std::vector<P>{P::center, P::top, P::top, P::topLeft, P::left, P::bottomLeft,
                                   P::bottomLeft, P::bottom, P::bottomRight, P::bottomRight}));
}

// A window that opens hands its first control the focus: a keyboard user, who opened it with a
// key, sees the ring there; one who clicked does not.
TEST(KeyboardFocus, AWindowOpenedFromTheKeyboardShowsTheRingOnItsFirstControl) {
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "opened by a key" : "opened by a click");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    ASSERT_TRUE(testing::showActive(window));
    if (byKey)
      QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
    else
      QTest::mouseClick(field, Qt::LeftButton);

    QDialog sheet(&window);
    auto* sheetLayout = new QVBoxLayout(&sheet);
    auto* preset = new InspectorMenu(QStringLiteral("Preset"), {{QStringLiteral("One")}});
    sheetLayout->addWidget(preset);
    sheetLayout->addWidget(new BarButton(QStringLiteral("Cancel")));
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preset->hasFocus(); }));
    EXPECT_EQ(showsFocusRing(preset), byKey);
  }
}

// A menu chosen from with the keys hands the focus back to its button with the ring on it.
TEST(KeyboardFocus, AMenuClosedWithTheKeysGivesItsButtonTheRingBack) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit;
  auto* menu = new InspectorMenu(QStringLiteral("Motion"),
                                 {{QStringLiteral("None"), QStringLiteral("Zoom In")}});
  int chosen = -1;
  menu->onSelect = [&chosen](int i) { chosen = i; };
  layout->addWidget(field);
  layout->addWidget(menu);
  ASSERT_TRUE(testing::showActive(window));
  field->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(field, Qt::Key_Tab);
  ASSERT_TRUE(showsFocusRing(menu));
  // The menu runs a loop of its own while it shows: the keys go to it from within.
  QTimer::singleShot(0, menu->popup(), [popup = menu->popup()] {
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) QTest::keyClick(popup, key);
  });
  QTest::keyClick(menu, Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->popup()->isVisible(); }));
  EXPECT_EQ(chosen, 1);
  // The window system hands the window its activation back (the offscreen one leaves it with
  // the closed menu), and with it the focus to the button.
  if (QApplication::activeWindow() != &window) QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->hasFocus(); }));
  EXPECT_TRUE(showsFocusRing(menu));
}

}  // namespace

namespace keyboard_focus_test {

// Return as the window system delivers it to a window: to its focused widget, then on up
// while none takes it; held down, the press comes again marked as a repeat.
void holdReturn(QWidget& window, int repeats) {
  QWindow* handle = window.windowHandle();
  ASSERT_NE(handle, nullptr);
  for (int i = 0; i <= repeats; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), i > 0);
    QCoreApplication::sendEvent(handle, &press);
  }
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(handle, &release);
  QCoreApplication::processEvents();
}

}  // namespace keyboard_focus_test

// Return presses the focused button, the kit's or Qt's, in a dialog as in any window; the
// default button only when the focus is on no button (a field, a menu button). Held down, it
// presses once.
TEST(KeyboardFocus, ReturnPressesTheFocusedButtonOnceAndTheDefaultOnlyWhenNoButtonHasIt) {
  struct Case {
    const char* focused;  // object name
    const char* pressed;  // the one button that acts
    bool dialog;
  };
  const Case cases[] = {
      {"kit cancel", "kit cancel", true},
      {"qt button", "qt button", true},
      {"qt plain", "qt plain", true},
      {"icon", "icon", true},
      {"done", "done", true},
      {"field", "done", true},
      {"menu", "done", true},
      {"kit cancel", "kit cancel", false},
      {"icon", "icon", false},
      {"qt plain", "qt plain", false},
  };
  for (const Case& c : cases) {
    for (int repeats : {0, 5}) {
      SCOPED_TRACE(std::string(c.focused) + (c.dialog ? " in a dialog" : " in a window") +
                   " held for " + std::to_string(repeats) + " repeats");
      std::unique_ptr<QWidget> window =
          c.dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
      auto* layout = new QVBoxLayout(window.get());
      std::map<QString, int> presses;
      const auto add = [&](QWidget* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        layout->addWidget(widget);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
          QObject::connect(button, &QAbstractButton::clicked,
                           [&presses, name = widget->objectName()] { ++presses[name]; });
        }
      };
      add(new QLineEdit, "field");
      add(new BarButton(QStringLiteral("Cancel")), "kit cancel");
      add(new QPushButton(QStringLiteral("Qt")), "qt button");
      auto* plain = new QPushButton(QStringLiteral("Plain"));
      plain->setAutoDefault(false);
      add(plain, "qt plain");
      add(new IconButton("plus", QStringLiteral("Import")), "icon");
      add(new InspectorMenu(QStringLiteral("Motion"), {{QStringLiteral("None")}}), "menu");
      auto* done = new BarButton(QStringLiteral("Done"), true);
      done->setDefault(true);
      add(done, "done");
      ASSERT_TRUE(testing::showActive(*window));
      auto* focused = window->findChild<QWidget*>(QString::fromLatin1(c.focused));
      focused->setFocus(Qt::TabFocusReason);
      ASSERT_EQ(QApplication::focusWidget(), focused);

      keyboard_focus_test::holdReturn(*window, repeats);
      const auto* menu = window->findChild<InspectorMenu*>(QStringLiteral("menu"));
      EXPECT_FALSE(menu->popup()->isVisible());
      std::map<QString, int> expected;
      if (c.dialog || std::string_view(c.pressed) != "done") expected[c.pressed] = 1;
      EXPECT_EQ(presses, expected);
    }
  }
}

}  // namespace quorvale::app
