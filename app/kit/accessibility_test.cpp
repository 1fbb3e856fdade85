/*
 * Checks, through Qt's accessibility interfaces, what the kit's controls tell assistive
 * technology: role, name, value, states, actions and events. The tests build real controls, change
 * or press them, and read the result back through face(), while act() performs a named action and
 * then lets the event loop run, because the kit starts presses from a zero timer after doAction
 * returns. Tests about announcements also keep an event recorder or log alive, which switches
 * accessibility on for as long as it exists. The fixture supplies the application and shared
 * preferences in a temporary folder, and both have to be there before a control is made.
 */
#include "app/kit/accessibility.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/kit/accessibility_event_recorder.hpp"
#include "app/kit/accessibility_events_test_support.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/color_swatches.hpp"
#include "app/kit/inspector_section.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/number_field.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/themed_slider.hpp"
#include "app/platform/qt_test_support.hpp"
#include "app/settings/preferences.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

// Asks Qt at each use instead of keeping the pointer, since setKitAccessibleRole deletes an
// interface made for another role. The helpers below use the result without a null check, so pass
// a live widget.
QAccessibleInterface* face(QWidget* widget) {
  return QAccessible::queryAccessibleInterface(widget);
}

// The names in the order they are offered. The kit puts its own action first, so value(0) of the
// result is Press, Toggle or ShowMenu, and an empty string where nothing is offered.
QStringList actions(QWidget* widget) {
  QAccessibleActionInterface* actions = face(widget)->actionInterface();
  return actions ? actions->actionNames() : QStringList();
}

// Runs an action as assistive technology does, then lets its work run.
void act(QWidget* widget, const QString& name) {
  // A failed ASSERT here returns from this helper alone: the calling test goes on, with the action
  // not performed.
  QAccessibleActionInterface* offered = face(widget)->actionInterface();
  ASSERT_NE(offered, nullptr);
  ASSERT_TRUE(offered->actionNames().contains(name)) << name.toStdString();
  offered->doAction(name);
  // A kit press, toggle or menu action has merely queued a timer by now; without this the caller
  // would look before the click had happened.
  qt_test::processPendingEvents();
}

// Waits for work a press starts on a timer (Qt's own buttons release a moment after).
bool eventually(const std::function<bool()>& done) {
  // At most 200 waits of 10 ms, about two seconds. `done` is asked before each wait, so it must be
  // free of side effects, and finished work costs no wait.
  for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(10);
  // Asked once more, so that work finished during the last wait still counts.
  return done();
}

// Each test gets its own application, folder and shared preferences, so a section collapsed by one
// test is not still collapsed in the next.
class KitAccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here keeps the test body from running, so no control is made without preferences
    // behind it.
    ASSERT_TRUE(folder_.isValid());
    Preferences::replaceShared(std::make_unique<Preferences>(
        std::filesystem::path(folder_.filePath(QStringLiteral("p.json")).toStdString()),
        std::chrono::milliseconds(0)));
  }
  // Runs before the fixture's members are destroyed, so the shared preferences are replaced while
  // their folder and the application still exist.
  void TearDown() override { Preferences::replaceShared(nullptr); }

  qt_test::TestApplication application_;
  QTemporaryDir folder_;
};

// Every pressable kind of control offers Press, and Press does what a click does.
TEST_F(KitAccessibilityTest, PressWorksAsAClickOnEveryKindOfButton) {
  // `make` returns the widget that should offer Press, which may be a part of the control, such as
  // one segment of a picker, and not the control itself.
  struct Case {
    const char* kind;
    // Makes the control in `holder`; `pressed` counts what its click does.
    std::function<QWidget*(QWidget& holder, int& pressed)> make;
  };
  const std::vector<Case> cases{
      {"bar button",
       [](QWidget& holder, int& pressed) {
         auto* b = new BarButton(QStringLiteral("Export"), true, &holder);
         QObject::connect(b, &QPushButton::clicked, [&pressed] { ++pressed; });
         return b;
       }},
      {"inspector button",
       [](QWidget& holder, int& pressed) {
         auto* b = new InspectorButton(QStringLiteral("Replace"), "photo", false, &holder);
         QObject::connect(b, &QPushButton::clicked, [&pressed] { ++pressed; });
         return b;
       }},
      {"icon button",
       [](QWidget& holder, int& pressed) {
         auto* b = new IconButton("plus", QStringLiteral("Import"), 22, &holder);
         QObject::connect(b, &QAbstractButton::clicked, [&pressed] { ++pressed; });
         return b;
       }},
      {"section text button",
       [](QWidget& holder, int& pressed) {
         auto* b =
             new SectionTextButton(QStringLiteral("Apply to All"), QStringLiteral("help"), &holder);
         QObject::connect(b, &QAbstractButton::clicked, [&pressed] { ++pressed; });
         return b;
       }},
      {"picker segment",
       [](QWidget& holder, int& pressed) {
         auto* p =
             new SegmentedPicker(QStringLiteral("Text size"),
                                 {QStringLiteral("Small"), QStringLiteral("Large")}, {}, &holder);
         // The segment returned below has index 1, so the right choice adds 1 and another adds
         // 100; a wrong choice then fails the comparison with 1 instead of passing as a press.
         p->onSelect = [&pressed](int index) { pressed += index == 1 ? 1 : 100; };
         // The action is looked for on the segment because the picker itself is a grouping, a role
         // for which the kit offers no action.
         return p->segment(1);
       }},
      {"position cell",
       [](QWidget& holder, int& pressed) {
         auto* g = new PositionGrid(QStringLiteral("Position"), &holder);
         g->onSelect = [&pressed](OverlayPosition p) {
           pressed += p == OverlayPosition::bottomRight ? 1 : 100;
         };
         return g->cell(OverlayPosition::bottomRight);
       }},
      {"swatch",
       [](QWidget& holder, int& pressed) {
         auto* s = new ColorSwatches(QStringLiteral("Colour"),
                                     {RGBA::white(), RGBA::fromHex(0xF5A524)}, &holder);
         s->onChange = [&pressed](RGBA c) { pressed += c == RGBA::fromHex(0xF5A524) ? 1 : 100; };
         return s->swatchButton(1);
       }},
      {"custom colour marker",
       [](QWidget& holder, int& pressed) {
         auto* s = new ColorSwatches(QStringLiteral("Colour"), {RGBA::white()}, &holder);
         // This colour is not in the palette, which holds just white, so the marker stands for it;
         // pressing the marker has to report the same colour again.
         s->setColor(Mixed<RGBA>::uniform(RGBA::fromHex(0x1E3A5F)));
         s->onChange = [&pressed](RGBA c) { pressed += c == RGBA::fromHex(0x1E3A5F) ? 1 : 100; };
         return s->marker();
       }},
      {"section header",
       [](QWidget& holder, int& pressed) {
         InspectorSectionOptions options;
         options.id = "test.accessible";
         options.title = QStringLiteral("Timing");
         options.content = [] { return new QLabel(QStringLiteral("rows")); };
         auto* s = new InspectorSection(options, &holder);
         // The header's press is seen by its effect, the change of the collapsed sections in the
         // shared preferences, so the fixture's preferences have to be in place.
         QObject::connect(&Preferences::shared(), &Preferences::collapsedInspectorSectionsChanged,
                          [&pressed] { ++pressed; });
         return s->disclosure();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Declared inside the loop and parent of the control, so one case's widgets are gone before
    // the next case makes its own.
    QWidget holder;
    int pressed = 0;
    QWidget* control = c.make(holder, pressed);
    EXPECT_EQ(actions(control).value(0), QAccessibleActionInterface::pressAction());
    act(control, QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(eventually([&] { return pressed != 0; }));
    // Exactly one: 2 would mean that the press was handled twice, and 100 a wrong choice in the
    // cases that check it.
    EXPECT_EQ(pressed, 1);
    // A disabled control presses nothing.
    control->setEnabled(false);
    // Not through act(), which insists that the action is on offer. The kit's interface still
    // lists Press for a disabled control; it is the isEnabled check in the queued call that drops
    // it.
    if (QAccessibleActionInterface* offered = face(control)->actionInterface())
      offered->doAction(QAccessibleActionInterface::pressAction());
    // A press wrongly let through would land here and not inside doAction, so the events have to
    // run before the count is read again.
    qt_test::processPendingEvents();
    EXPECT_EQ(pressed, 1);
  }
}

// On/off controls are checkable, say their state in it (not only as value text) and toggle.
TEST_F(KitAccessibilityTest, TogglesAndSwitchesAreCheckableAndToggle) {
  QWidget holder;
  auto* toggle = new IconToggle("rotate.left", QStringLiteral("Flip Horizontal"), 28, &holder);
  int flips = 0;
  QObject::connect(toggle, &QAbstractButton::clicked, [&] { ++flips; });
  struct State {
    std::optional<bool> isOn;
    bool checked, mixed;
  };
  // An absent state stands for a mixed selection and must read as mixed without also reading as
  // checked; setKitAccessibleChecked keeps the three as 1, 0 and 2.
  for (const State& s :
       {State{true, true, false}, State{false, false, false}, State{std::nullopt, false, true}}) {
    toggle->setState(s.isOn);
    const QAccessible::State state = face(toggle)->state();
    EXPECT_TRUE(state.checkable);
    EXPECT_EQ(bool(state.checked), s.checked);
    EXPECT_EQ(bool(state.checkStateMixed), s.mixed);
  }
  EXPECT_EQ(face(toggle)->role(), QAccessible::CheckBox);
  // The toggle is still mixed from the loop's last case. Toggle is offered in place of Press
  // because the control has a checked state.
  act(toggle, QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(flips, 1);

  auto* burnIn = new MiniSwitch(QStringLiteral("Burn-in"), &holder);
  std::vector<bool> asked;
  burnIn->action = [&](bool on) { asked.push_back(on); };
  EXPECT_TRUE(face(burnIn)->state().checkable);
  EXPECT_FALSE(face(burnIn)->state().checked);
  act(burnIn, QAccessibleActionInterface::toggleAction());
  // The test plays the owner that shows the new state: with the switch now on, the next toggle
  // asks for off, which gives the pair true, false.
  burnIn->setOn(true);
  EXPECT_TRUE(face(burnIn)->state().checked);
  act(burnIn, QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

// Follows one header from expanded to collapsed, in its state flags and in what it announces. The
// preferences are new, so no stored collapse applies and the section starts expanded.
TEST_F(KitAccessibilityTest, SectionHeadersAreExpandableAndSayWhichWay) {
  InspectorSectionOptions options;
  options.id = "test.expand";
  options.title = QStringLiteral("Framing");
  options.content = [] { return new QLabel(QStringLiteral("rows")); };
  InspectorSection section(options);
  QAccessible::State state = face(section.disclosure())->state();
  EXPECT_TRUE(state.expandable);
  EXPECT_TRUE(state.expanded);
  EXPECT_FALSE(state.collapsed);
  // Started once the section is built, so the events of its making are not in the log.
  quorvale::app::testing::AccessibleEventLog log;
  act(section.disclosure(), QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(section.isCollapsed());
  // Read again because state() returns a copy: the earlier one would still say expanded.
  state = face(section.disclosure())->state();
  EXPECT_FALSE(state.expanded);
  EXPECT_TRUE(state.collapsed);
  // The bridge forwards no expanded or collapsed state change: the change is told by the
  // description, and by no value change it would refuse.
  std::vector<QString> told;
  for (const auto& e : log.from(section.disclosure()))
    if (e.type == QAccessible::DescriptionChanged) told.push_back(e.description);
  // Comparing the whole list also rules out a second announcement or a passing wording in between.
  EXPECT_EQ(told, std::vector<QString>{QStringLiteral("Collapsed. Shows the Framing settings")});
  EXPECT_TRUE(log.unforwardedValueChanges().empty());
}

// The chosen segment and cell are selected; the others are selectable and not selected.
TEST_F(KitAccessibilityTest, ChosenSegmentsAndCellsAreSelected) {
  SegmentedPicker picker(QStringLiteral("Text size"),
                         {QStringLiteral("Small"), QStringLiteral("Medium")});
  picker.setSelection(Mixed<int>::uniform(1));
  EXPECT_EQ(face(&picker)->role(), QAccessible::Grouping);
  EXPECT_EQ(face(&picker)->text(QAccessible::Name), QStringLiteral("Text size"));
  EXPECT_FALSE(face(picker.segment(0))->state().selected);
  // An item that is not chosen still has to say that it can be; for cells and tabs state() takes
  // this from the role alone.
  EXPECT_TRUE(face(picker.segment(0))->state().selectable);
  EXPECT_TRUE(face(picker.segment(1))->state().selected);
  // mixed(0) carries an index too, but segment 0 must not read as chosen because of it.
  picker.setSelection(Mixed<int>::mixed(0));
  EXPECT_FALSE(face(picker.segment(0))->state().selected);

  PositionGrid grid(QStringLiteral("Position"));
  grid.setSelection(Mixed<OverlayPosition>::uniform(OverlayPosition::top));
  EXPECT_TRUE(face(grid.cell(OverlayPosition::top))->state().selected);
  EXPECT_FALSE(face(grid.cell(OverlayPosition::center))->state().selected);
}

// A menu is a combo box that opens its menu and gives the chosen title as its value.
TEST_F(KitAccessibilityTest, MenusShowTheirMenuAndTellTheChoice) {
  InspectorMenu menu(QStringLiteral("Easing"),
                     {{QStringLiteral("Linear"), QStringLiteral("Ease In")}});
  EXPECT_EQ(face(&menu)->role(), QAccessible::ComboBox);
  menu.setSelection(Mixed<int>::uniform(1));
  EXPECT_EQ(face(&menu)->text(QAccessible::Value), QStringLiteral("Ease In"));
  // One pointer serves for both selections: the kit's text interface keeps no copy but reads the
  // widget's value at each call, so it gives Ease In first and Mixed later.
  QAccessibleTextInterface* text = face(&menu)->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("Ease In"));
  menu.setSelection(Mixed<int>::mixed(0));
  EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("Mixed"));
  EXPECT_EQ(actions(&menu).value(0), QAccessibleActionInterface::showMenuAction());
  bool shown = false;
  // Connected before the action runs, because QPushButton::showMenu returns only when the menu has
  // closed; with nothing to close it, the test would hang.
  QObject::connect(menu.popup(), &QMenu::aboutToShow, [&] {
    shown = true;
    // Queued, since aboutToShow comes before the menu is visible and closing it at once would have
    // no effect.
    QTimer::singleShot(0, menu.popup(), &QMenu::close);
  });
  act(&menu, QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(shown);
}

// The slider gives its value through the value interface in the units it is spoken in, and
// setting one is one adjustment; the number field beside it has a name of its own.
TEST_F(KitAccessibilityTest, SlidersHaveAValueAndTheirFieldANameOfItsOwn) {
  SliderField scale(QStringLiteral("Scale"), {.lo = 0.1,
                                              .hi = 4,
                                              .displayScale = 100,
                                              .unit = QStringLiteral("%"),
                                              .decimals = 0,
                                              .typedRange = std::nullopt,
                                              .curve = SliderCurve::linear});
  scale.setValue(Mixed<double>::uniform(1.0));
  std::vector<std::string> calls;
  scale.onBegin = [&] { calls.push_back("begin"); };
  // Recorded in spoken units, so 2.5 becomes "250"; rounding comes first because int() cuts off
  // and a product just under 250 would give 249.
  scale.onChange = [&](double v) { calls.push_back(std::to_string(int(std::round(v * 100)))); };
  scale.onEnd = [&] { calls.push_back("end"); };
  QAccessibleInterface* slider = face(scale.slider());
  QAccessibleValueInterface* value = slider->valueInterface();
  ASSERT_NE(value, nullptr);
  // Spoken values are the stored ones times 100: 1.0 reads as 100, and the ends 0.1 and 4 as 10
  // and 400.
  EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 100);
  EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 10);
  EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 400);
  // 7.8 spoken is 0.078 stored, a fiftieth of the 3.9 between the ends.
  EXPECT_NEAR(value->minimumStepSize().toDouble(), 7.8, 1e-9);
  EXPECT_EQ(slider->text(QAccessible::Value), QStringLiteral("100 %"));
  value->setCurrentValue(250.0);
  value->setCurrentValue(9000.0);  // limited to the range
  // Each setting has its own begin and end, so two settings give six calls. 250 is divided by 100
  // to 2.5; 9000 becomes 90, is held at 4, and is recorded as 400.
  EXPECT_EQ(calls, (std::vector<std::string>{"begin", "250", "end", "begin", "400", "end"}));
  // Without a value the interface answers with an invalid QVariant, not 0, which a listener could
  // take for a real value.
  scale.setValue(Mixed<double>::none());
  EXPECT_FALSE(value->currentValue().isValid());

  EXPECT_EQ(slider->text(QAccessible::Name), QStringLiteral("Scale"));
  EXPECT_NE(face(scale.field())->text(QAccessible::Name), QStringLiteral("Scale"));
  EXPECT_EQ(scale.field()->objectName(), QStringLiteral("inspector.field.Scale"));
}

// A row's label is not heard beside the control that carries the same name.
TEST_F(KitAccessibilityTest, RowLabelsAreHidden) {
  auto* control = new QWidget;
  PropertyRow row(QStringLiteral("Fit"), control);
  // The label is kept quiet in two ways: its state says invisible, and its name is empty for a
  // reader that asks anyway.
  EXPECT_TRUE(face(row.label())->state().invisible);
  EXPECT_TRUE(face(row.label())->text(QAccessible::Name).isEmpty());
}

TEST_F(KitAccessibilityTest, SwatchesReadAsColourNames) {
  ColorSwatches row(
      QStringLiteral("Background colour"),
      {RGBA::black(), RGBA::fromHex(0x1C1C20), RGBA::fromHex(0x6C6C78), RGBA::fromHex(0x1E3A5F)});
  // In the palette's order, one name for each colour. 1C1C20 and 6C6C78 have nearly equal channels
  // and read as greys of two depths; in 1E3A5F blue is clearly the strongest.
  const std::vector<QString> names{QStringLiteral("Black"), QStringLiteral("Very dark grey"),
                                   QStringLiteral("Dark grey"), QStringLiteral("Dark blue")};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(face(row.swatchButton(i))->text(QAccessible::Name), names[std::size_t(i)]);
  // The tooltip keeps the colour's code.
  EXPECT_EQ(row.swatchButton(1)->toolTip(), QStringLiteral("#1C1C20"));
}

// A step in a chooser that has the keyboard focus is heard as a reader on Linux hears it: the
// new choice is selected and takes the focus, the old one is no longer selected; the focus
// taken by the chooser lands on its choice, and each named.
TEST_F(KitAccessibilityTest, AStepInAChooserIsHeardWhereTheFocusIs) {
  // Declared before the widgets, so accessibility is on while they are built and take the focus,
  // and the handler outlives them.
  app::testing::AccessibleEventRecorder recorder;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* picker = new SegmentedPicker(
      QStringLiteral("Frame rate"),
      {QStringLiteral("24"), QStringLiteral("25"), QStringLiteral("30")}, {}, &window);
  // Plays the owner's part by giving the reported choice back as the selection, so a key press
  // ends in a changed selected state.
  picker->onSelect = [picker](int i) { picker->setSelection(Mixed<int>::uniform(i)); };
  picker->setSelection(Mixed<int>::uniform(0));
  auto* grid = new PositionGrid(QStringLiteral("Position"), &window);
  grid->onSelect = [grid](OverlayPosition p) {
    grid->setSelection(Mixed<OverlayPosition>::uniform(p));
  };
  grid->setSelection(Mixed<OverlayPosition>::uniform(OverlayPosition::center));
  column->addWidget(picker);
  column->addWidget(grid);
  // In a window that is not active, setFocus sends no focus-in event and hasFocus() stays false,
  // so nothing would be heard.
  ASSERT_TRUE(app::testing::showActive(window));

  // The cases run in order and each starts where the one before left its chooser: the picker goes
  // from 24 to 25 and back, then stays at 24. Equal `was` and `now` mean a key that changes
  // nothing.
  struct Case {
    QWidget* chooser;
    Qt::Key key;
    QWidget* was;
    QWidget* now;
    QString nowName;
  };
  const std::vector<Case> cases{
      {picker, Qt::Key_Right, picker->segment(0), picker->segment(1), QStringLiteral("25")},
      {picker, Qt::Key_Left, picker->segment(1), picker->segment(0), QStringLiteral("24")},
      {picker, Qt::Key_Left, picker->segment(0), picker->segment(0), QStringLiteral("24")},
      {grid, Qt::Key_Up, grid->cell(OverlayPosition::center), grid->cell(OverlayPosition::top),
       QStringLiteral("Top")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nowName.toStdString() + " after " + std::to_string(c.key));
    // Skipped when the chooser already has the focus, so a run of cases on one chooser does not
    // move it again.
    if (!c.chooser->hasFocus()) {
      recorder.clear();
      c.chooser->setFocus(Qt::TabFocusReason);
      qt_test::processPendingEvents();
      const auto focus = recorder.of(QStringLiteral("focus"));
      ASSERT_FALSE(focus.empty());
      // Qt announces the chooser itself first and the kit's event for the chosen item follows from
      // a timer, so the last event is the one that counts.
      EXPECT_EQ(focus.back().object, c.was);
      EXPECT_FALSE(focus.back().name.isEmpty());
    }
    recorder.clear();
    QTest::keyClick(c.chooser, c.key);
    qt_test::processPendingEvents();
    const auto selected = recorder.of(QStringLiteral("state-changed:selected"));
    const auto focus = recorder.of(QStringLiteral("focus"));
    if (c.was == c.now) {  // at the first already: nothing changed, nothing said
      EXPECT_TRUE(selected.empty());
      EXPECT_TRUE(focus.empty());
      continue;
    }
    // One event for the item that lost the choice and one for the item that gained it, in either
    // order.
    ASSERT_EQ(selected.size(), 2u);
    for (const auto& event : selected)
      EXPECT_EQ(event.detail, event.object == c.now ? 1 : 0) << event.name.toStdString();
    // The loop alone would accept two unrelated items with detail 0; these two lines tie the
    // events to the old and the new choice.
    EXPECT_TRUE(selected[0].object == c.now || selected[1].object == c.now);
    EXPECT_TRUE(selected[0].object == c.was || selected[1].object == c.was);
    // The keyboard focus stays on the chooser throughout, so the single event is the one
    // setKitAccessibleSelected sends for the new choice.
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].object, c.now);
    EXPECT_EQ(focus[0].name, c.nowName);
    // Comparing pointers works because Qt keeps one interface for an object and returns it again.
    EXPECT_EQ(face(c.chooser)->focusChild(), face(c.now));
    EXPECT_TRUE(face(c.now)->state().focused);
    EXPECT_FALSE(face(c.was)->state().focused);
  }
  // clear() leaves the warnings alone, so this covers the whole test, building included.
  EXPECT_TRUE(recorder.warnings.empty());
}

// Value changes go out only from what a reader reads a value of, a slider or a menu; elsewhere
// the bridge could do nothing with them but log a warning.
TEST_F(KitAccessibilityTest, ValueChangesComeOnlyFromSlidersAndMenus) {
  app::testing::AccessibleEventRecorder recorder;
  SliderField scale(QStringLiteral("Scale"), {.lo = 0.1,
                                              .hi = 4,
                                              .displayScale = 100,
                                              .unit = QStringLiteral("%"),
                                              .decimals = 0,
                                              .typedRange = std::nullopt,
                                              .curve = SliderCurve::linear});
  InspectorMenu menu(QStringLiteral("Easing"), {{QStringLiteral("Linear"), QStringLiteral("Out")}});
  QWidget plain;
  // The button role has no value interface, so setKitAccessibleValue stores the text but
  // notifyAccessibleValue returns before sending an event.
  setKitAccessibleRole(&plain, KitRole::button);
  plain.setAccessibleName(QStringLiteral("Card"));
  const struct {
    std::function<void()> change;
    QString signal;
  } cases[] = {
      {[&] { scale.setValue(Mixed<double>::uniform(2.0)); },
       QStringLiteral("property-change:accessible-value")},
      {[&] { menu.setSelection(Mixed<int>::uniform(1)); }, QStringLiteral("selection-changed")},
      {[&] { setKitAccessibleValue(&plain, QStringLiteral("Timelapse")); }, QString()},
  };
  for (const auto& c : cases) {
    // Drops what building the controls and the earlier cases caused, so the counts below belong to
    // this change.
    recorder.clear();
    c.change();
    // The message is put together only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(recorder.warnings.empty()) << recorder.warnings.front().toStdString();
    // An empty signal asks for complete silence. A menu's change is heard as a name change and a
    // selection change, of which the named one is counted.
    if (c.signal.isEmpty())
      EXPECT_TRUE(recorder.heard.empty());
    else
      EXPECT_EQ(recorder.of(c.signal).size(), 1u) << c.signal.toStdString();
  }
}

}  // namespace
