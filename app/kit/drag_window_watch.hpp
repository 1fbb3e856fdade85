#pragma once

// Ends a pointer drag when its window stops getting the pointer: a sheet or dialog blocks the
// window, or the window is deactivated or hidden. It watches only while a drag runs, so idle
// controls cost the window nothing.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace quorvale::app {

class DragWindowWatch : public QObject {
 public:
  // `lost` runs when the watched window takes the pointer away; it may call `stop`.
  explicit DragWindowWatch(std::function<void()> lost) : lost_(std::move(lost)) {}
  ~DragWindowWatch() override { stop(); }

  // Starts watching `window` (a drag began); a window already watched is left first.
  void watch(QWidget* window);
  void stop();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> lost_;
  QPointer<QWidget> window_;
};

}  // namespace quorvale::app
