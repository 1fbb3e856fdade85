/*
 * Calls tell_ at once or through a single-shot timer, measuring the pause from the last call that
 * returned true.
 */
#include "app/kit/notice_pacer.hpp"

#include <QTimer>

namespace quorvale::app {

NoticePacer::NoticePacer(QObject* parent, std::function<bool()> tell,
                         std::chrono::milliseconds pause)
    : QObject(parent), tell_(std::move(tell)), pause_(pause), later_(new QTimer(this)) {
  later_->setSingleShot(true);
  connect(later_, &QTimer::timeout, this, &NoticePacer::tellNow);
}

void NoticePacer::changed(bool urgent) {
  const auto since = std::chrono::milliseconds(sinceTold_.isValid() ? sinceTold_.elapsed() : 0);
  if (urgent || !sinceTold_.isValid() || since >= pause_) {
    tellNow();
  } else if (!later_->isActive()) {
    // With 100 ms of 250 gone, this waits 150; a running timer is left alone, so steady changes
    // can't postpone it.
    later_->start(pause_ - since);
  }
}

void NoticePacer::tellNow() {
  // An urgent telling also cancels the one still waiting.
  later_->stop();
  if (tell_ && tell_()) sinceTold_.start();
}

}  // namespace quorvale::app
