#pragma once

// Paces what assistive technology is told of a value that changes fast (a reader speaks every
// change it hears): the first change is told at once, then at most one per pause, the latest
// once the pause is over; an urgent change is told at once.

#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <functional>

class QTimer;

namespace quorvale::app {

class NoticePacer : public QObject {
 public:
  static constexpr std::chrono::milliseconds defaultPause{250};

  // `tell` says whether it told anything: a change nobody was told of starts no pause.
  NoticePacer(QObject* parent, std::function<bool()> tell,
              std::chrono::milliseconds pause = defaultPause);

  // The value changed; `urgent` tells it now whatever the pause.
  void changed(bool urgent = false);

 private:
  void tellNow();

  std::function<bool()> tell_;
  std::chrono::milliseconds pause_;
  QElapsedTimer sinceTold_;
  QTimer* later_;
};

}  // namespace quorvale::app
