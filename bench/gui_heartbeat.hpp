#pragma once

// How long the window would have stood still: a 5 ms timer on the GUI thread, and the longest
// time between two of its ticks while it runs. Work that holds the GUI thread for one turn
// shows as a gap that long; 16 ms is one frame of a 60 Hz display.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace quorvale::bench {

class GuiHeartbeat {
 public:
  GuiHeartbeat() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout,
                     [this] { longest_ = std::max(longest_, clock_.restart()); });
    clock_.start();
    timer_.start(5);
  }
  double longestMilliseconds() const { return static_cast<double>(longest_); }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
};

}  // namespace quorvale::bench
