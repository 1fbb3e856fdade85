/*
 * Drives a real handle in a shown window with hand-made mouse events and records what its
 * callbacks report. Each case calls make for a fresh window, attaches a Recorder, then sends a
 * press, moves and a release at screen points. The tests cover the reported translation, a press
 * without movement, drags that are cut short, and the geometry of the hit band.
 */
#include "app/kit/split_handle.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "app/kit/kit_test_support.hpp"

namespace split_handle_test {

using namespace quorvale::app;
using Axis = SplitHandle::Axis;

// Sends the pointer event the window system would: at a screen point, local to the handle
// wherever the layout has put it by then.
void send(SplitHandle& handle, QEvent::Type type, QPointF screen, Qt::MouseButtons buttons) {
  // Worked out for each event, because onDrag may have moved the handle since the last one.
  const QPointF local = handle.mapFromGlobal(screen);
  // Qt gives a move no button of its own; the buttons held down travel separately in `buttons`.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, local, screen, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&handle, &event);
}

// The callbacks keep a pointer to the recorder, so a drag has to end before the recorder goes out
// of scope.
struct Recorder {
  std::vector<double> drags;
  int ends = 0;
  void attach(SplitHandle& handle) {
    handle.onDrag = [this](double d) { drags.push_back(d); };
    handle.onEnd = [this] { ++ends; };
  }
};

// A window with a handle over a gap between two panes; the gap follows the drag as a layout's
// does, so the handle moves under the pointer.
class SplitHandleTest : public ::testing::Test {
 protected:
  void make(Axis axis) {
    // Replacing the window deletes the previous one together with its child handle, so handle_
    // must be set anew below.
    window_ = std::make_unique<QWidget>();
    window_->resize(600, 400);
    handle_ = new SplitHandle(axis, window_.get());
    gap_ = axis == Axis::vertical ? QRect(200, 0, 4, 400) : QRect(0, 200, 600, 4);
    handle_->placeOver(gap_);
    window_->show();
  }

  std::unique_ptr<QWidget> window_;
  SplitHandle* handle_ = nullptr;
  QRect gap_;
};

TEST_F(SplitHandleTest, ReportsTheTranslationSinceTheDragBeganWhileTheLayoutMovesIt) {
  struct Case {
    Axis axis;
    std::vector<QPointF> moves;  // from the press point
    std::vector<double> reported;
  };
  const Case cases[] = {
      {Axis::vertical, {{5, 0}, {12, 3}, {20, -7}}, {5, 12, 20}},
      {Axis::vertical, {{-8, 0}, {-3, 40}}, {-8, -3}},
      {Axis::horizontal, {{10, 30}}, {30}},
      {Axis::horizontal, {{0, -15}, {4, -40}}, {-15, -40}},
  };
  for (const Case& c : cases) {
    make(c.axis);
    Recorder recorder;
    recorder.attach(*handle_);
    // The gap as it was at the press. Translations count from there, so the handle is placed from
    // this copy each time: 5 and then 12 put the gap at 205 and 212, not 217.
    const QRect gap = gap_;
    handle_->onDrag = [&, gap](double d) {
      recorder.drags.push_back(d);
      handle_->placeOver(c.axis == Axis::vertical ? gap.translated(int(d), 0)
                                                  : gap.translated(0, int(d)));
    };
    const QPointF start = handle_->mapToGlobal(QPointF(handle_->rect().center()));
    send(*handle_, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (const QPointF& m : c.moves) send(*handle_, QEvent::MouseMove, start + m, Qt::LeftButton);
    EXPECT_EQ(recorder.ends, 0);
    send(*handle_, QEvent::MouseButtonRelease, start + c.moves.back(), Qt::NoButton);
    // Totals along the axis, not steps: moves to x = 5, 12 and 20 report just those, where steps
    // would be 5, 7 and 8, and the y values 3 and -7 are dropped.
    EXPECT_EQ(recorder.drags, c.reported);
    EXPECT_EQ(recorder.ends, 1);
  }
}

TEST_F(SplitHandleTest, APressThatDoesNotMoveIsNoDrag) {
  make(Axis::vertical);
  Recorder recorder;
  recorder.attach(*handle_);
  const QPointF start = handle_->mapToGlobal(QPointF(5, 100));
  send(*handle_, QEvent::MouseButtonPress, start, Qt::LeftButton);
  // A move event at the press point has distance 0, below the one point that starts a drag.
  send(*handle_, QEvent::MouseMove, start, Qt::LeftButton);
  send(*handle_, QEvent::MouseButtonRelease, start, Qt::NoButton);
  EXPECT_TRUE(recorder.drags.empty());
  EXPECT_EQ(recorder.ends, 0);
}

TEST_F(SplitHandleTest, ADragCutShortEndsExactlyOnce) {
  enum class Cut { hidden, destroyed, blockedBySheet, windowDeactivated };
  for (const Cut cut : {Cut::hidden, Cut::destroyed, Cut::blockedBySheet, Cut::windowDeactivated}) {
    make(Axis::horizontal);
    Recorder recorder;
    recorder.attach(*handle_);
    const QPointF start = handle_->mapToGlobal(QPointF(300, 5));
    send(*handle_, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Nine points down starts the drag and reports 9, the one value expected in every case below.
    send(*handle_, QEvent::MouseMove, start + QPointF(0, 9), Qt::LeftButton);
    switch (cut) {
      case Cut::hidden:
        handle_->hide();
        break;
      case Cut::destroyed:
        // Deleting a child also takes it out of its parent, so the window will not delete it
        // again.
        delete handle_;
        handle_ = nullptr;
        break;
      case Cut::blockedBySheet: {
        // The window owns the sheet, which goes away when the next case replaces the window.
        auto* sheet = new QDialog(window_.get());
        sheet->setWindowModality(Qt::WindowModal);
        sheet->open();
        break;
      }
      case Cut::windowDeactivated: {
        QEvent deactivated(QEvent::WindowDeactivate);
        QApplication::sendEvent(window_.get(), &deactivated);
        break;
      }
    }
    // Checked before any release is sent, so the end can only come from the cut itself; the same
    // check after the release catches a second one.
    EXPECT_EQ(recorder.ends, 1) << int(cut);
    if (handle_) {
      // What follows of the gesture reports nothing more.
      send(*handle_, QEvent::MouseMove, start + QPointF(0, 20), Qt::LeftButton);
      send(*handle_, QEvent::MouseButtonRelease, start + QPointF(0, 20), Qt::NoButton);
    }
    EXPECT_EQ(recorder.drags, std::vector<double>{9}) << int(cut);
    EXPECT_EQ(recorder.ends, 1) << int(cut);
  }
}

TEST_F(SplitHandleTest, HitBandAndCursorFollowTheAxis) {
  make(Axis::vertical);
  // The gap at (200, 0), 4 by 400, grows by 3 on each side: it starts at (197, -3) and measures 4
  // + 6 by 400 + 6.
  EXPECT_EQ(handle_->geometry(), QRect(197, -3, 10, 406));
  EXPECT_EQ(handle_->cursor().shape(), Qt::SplitHCursor);
  make(Axis::horizontal);
  EXPECT_EQ(handle_->geometry(), QRect(-3, 197, 606, 10));
  EXPECT_EQ(handle_->cursor().shape(), Qt::SplitVCursor);
  // Sizes of the gap and band do not follow the text size.
  quorvale::app::testing::ScopedTextScale large(1.25);
  EXPECT_EQ(handle_->sizeHint(), QSize(10, 10));
}

}  // namespace split_handle_test
