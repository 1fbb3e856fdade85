#pragma once

// A painted progress bar to assistive technology: the progress-bar role with a Value
// interface in whole percent. A reader speaks every value change it is sent, so changes are
// told a few times a second at most (the latest one once the pause is over), and at once when
// the bar reaches either end.

#include <QObject>
#include <chrono>

#include "app/kit/notice_pacer.hpp"

class QWidget;

namespace quorvale::app {

class AccessibleProgress : public QObject {
 public:
  // Gives `bar` the progress-bar face; the object goes with the bar.
  explicit AccessibleProgress(QWidget* bar,
                              std::chrono::milliseconds pause = NoticePacer::defaultPause);

  int percent() const { return percent_; }
  // Clamped to 0…100.
  void setPercent(int percent);

 private:
  bool tell();

  QWidget* bar_;
  int percent_ = 0;
  int told_ = 0;
  NoticePacer* pacer_;
};

// The bar's progress face, if it has one.
AccessibleProgress* accessibleProgress(const QWidget* bar);

}  // namespace quorvale::app
