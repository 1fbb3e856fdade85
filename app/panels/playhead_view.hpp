#pragma once

// The playhead: a thin line with a handle hanging from the ruler, laid over the timeline
// canvas. Moving it only moves this small view; it never takes the mouse, so every click
// reaches the canvas below.

#include <QPointer>
#include <QWidget>

namespace quorvale::app {

class Workspace;

class PlayheadView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int viewWidth = 13;

  explicit PlayheadView(Workspace* workspace, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<Workspace> workspace_;
};

}  // namespace quorvale::app
