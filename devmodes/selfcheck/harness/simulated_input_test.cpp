/*
 * Sends simulated gestures to a small widget that records what reaches its handlers, then compares
 * the record with what a real left-button gesture or copy drag would bring. The widget sits away
 * from its window's corner, so a mix-up of view and window coordinates shows up as a wrong slot or
 * position. Drags are tried with a payload it takes, one it refuses, and a wish for a move that
 * the drag does not offer.
 */
#include "devmodes/selfcheck/harness/simulated_input.hpp"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "devmodes/selfcheck/harness/test_support.hpp"

namespace quorvale::selfcheck {
namespace {

// A drop target like the timeline canvas: takes asset ids as a copy, shows an insertion slot
// every 100 px while hovering, inserts on drop; records the mouse events it gets.
class DropTarget : public QWidget {
 public:
  // Without this, Qt would not deliver drag events to the widget.
  explicit DropTarget(QWidget* parent = nullptr) : QWidget(parent) { setAcceptDrops(true); }

  struct Press {
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    QPointF position;
    bool operator==(const Press&) const = default;
  };
  std::vector<Press> mouse;
  // The slot under the last accepted move; an accepted drop clears it, a refused drag leaves it
  // alone.
  std::optional<int> indicator;
  QByteArray dropped;
  bool wantsMove = false;
  Qt::DropAction droppedAs = Qt::IgnoreAction;

 protected:
  void mousePressEvent(QMouseEvent* e) override { record(e); }
  void mouseMoveEvent(QMouseEvent* e) override { record(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { record(e); }
  // The entry only answers; the slot is set by the move that follows it.
  void dragEnterEvent(QDragEnterEvent* e) override { answer(e); }
  void dragMoveEvent(QDragMoveEvent* e) override {
    answer(e);
    if (e->isAccepted()) indicator = static_cast<int>(e->position().x()) / 100;
  }
  void dropEvent(QDropEvent* e) override {
    answer(e);
    if (!e->isAccepted()) return;
    indicator.reset();
    // The bytes are copied out here because the payload belongs to the sender.
    dropped = e->mimeData()->data(assetIDsMimeType);
    droppedAs = e->dropAction();
  }

 private:
  // Accepting makes sendMouseEvent() answer true and keeps Qt from passing the event on to the
  // parent.
  void record(QMouseEvent* e) {
    mouse.push_back({e->type(), e->button(), e->buttons(), e->modifiers(), e->position()});
    e->accept();
  }
  // Qt's enter and move events derive from QDropEvent, so one method can answer entry, move and
  // drop alike.
  void answer(QDropEvent* e) {
    if (!e->mimeData()->hasFormat(assetIDsMimeType)) {
      e->ignore();
      return;
    }
    // Qt replaces an action that the drag does not offer with a copy, so the wish for a move has
    // no effect when only copying is possible.
    e->setDropAction(wantsMove ? Qt::MoveAction : Qt::CopyAction);
    e->accept();
  }
};

class SimulatedInputTest : public ::testing::Test {
 protected:
  SimulatedInputTest() {
    auto* layout = new QVBoxLayout(&window);
    // The margins put the target's corner at (200, 50) in the window.
    layout->setContentsMargins(200, 50, 0, 0);  // the canvas is not at the window's origin
    target = new DropTarget;
    // The layout hands the target to the window, which deletes it.
    layout->addWidget(target);
    window.resize(800, 300);
    window.show();
  }
  QApplication& application = testing::application();  // before any widget
  QWidget window;
  DropTarget* target;
};

TEST_F(SimulatedInputTest, PressDragReleaseReachTheViewAsALeftButtonGesture) {
  EXPECT_TRUE(sendMouseEvent(target, MouseAction::press, Qt::NoModifier, {10, 60}));
  EXPECT_TRUE(sendMouseEvent(target, MouseAction::drag, Qt::NoModifier, {150, 60}));
  // The half pixel and the Shift key must both arrive unchanged.
  EXPECT_TRUE(sendMouseEvent(target, MouseAction::release, Qt::ShiftModifier, {150.5, 60}));
  using P = DropTarget::Press;
  const std::vector<P> expected = {
      {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {10, 60}},
      {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, {150, 60}},
      {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier, {150.5, 60}},
  };
  EXPECT_EQ(target->mouse, expected);
  EXPECT_FALSE(sendMouseEvent(nullptr, MouseAction::press, Qt::NoModifier, {0, 0}));
}

TEST_F(SimulatedInputTest, HoverAndDropUseTheViewsOwnPointAndOfferOnlyACopy) {
  QMimeData ids;
  ids.setData(assetIDsMimeType, QByteArray("A\nB"));
  EXPECT_TRUE(hoverDrag(target, ids, {250, 60}));
  // 250 / 100 gives slot 2; the same point in window coordinates, 450, would give 4.
  EXPECT_EQ(target->indicator, 2);  // in the canvas's coordinates, not the window's
  EXPECT_TRUE(dropPayload(target, ids, {250, 60}));
  EXPECT_EQ(target->dropped, QByteArray("A\nB"));
  EXPECT_EQ(target->indicator, std::nullopt);

  // Text only is refused, and the indicator stays as it was.
  ASSERT_TRUE(hoverDrag(target, ids, {50, 60}));
  QMimeData text;
  text.setText(QStringLiteral("hello"));
  EXPECT_FALSE(hoverDrag(target, text, {350, 60}));
  EXPECT_FALSE(dropPayload(target, text, {350, 60}));
  // Slot 0 comes from the accepted hover at 50; a 3 would mean that the text at 350 had been
  // taken.
  EXPECT_EQ(target->indicator, 0);

  // Only a copy is possible: a view that asks for a move still gets a copy.
  target->wantsMove = true;
  EXPECT_TRUE(dropPayload(target, ids, {50, 60}));
  EXPECT_EQ(target->droppedAs, Qt::CopyAction);
}

TEST_F(SimulatedInputTest, LoadDataReadsTheDragPayloadAtOnce) {
  QMimeData ids;
  ids.setData(assetIDsMimeType, QByteArray("A"));
  EXPECT_EQ(loadData(ids, assetIDsMimeType), QByteArray("A"));
  // A type the payload does not carry gives no value, not an empty one.
  EXPECT_EQ(loadData(ids, QStringLiteral("text/uri-list")), std::nullopt);
}

}  // namespace
}  // namespace quorvale::selfcheck
