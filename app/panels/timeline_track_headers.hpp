#pragma once

// The column beside the timeline's lanes naming the tracks: V1 beside the clip lane, A1 beside
// the soundtrack lane with the soundtrack's mute button (or a plain symbol without one). Its
// rows follow the same metrics as the lanes, so they line up at every text size.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace quorvale::app {

class Workspace;

class TimelineTrackHeaders : public QWidget {
  Q_OBJECT

 public:
  explicit TimelineTrackHeaders(Workspace* workspace, QWidget* parent = nullptr);

  QAbstractButton* muteButton() const { return mute_; }
  QWidget* videoHeader() const { return videoHeader_; }
  // The header rows in the column's coordinates.
  QRectF videoHeaderRect() const;
  QRectF audioHeaderRect() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();

  QPointer<Workspace> workspace_;
  QAbstractButton* mute_;
  QWidget* videoHeader_ = nullptr;
};

}  // namespace quorvale::app
