#pragma once

// The transport bar's own buttons: the accent play/pause button and the playhead position,
// which also switches between timecode and frame numbers.

#include <QAbstractButton>
#include <QPointer>
#include <cstdint>

namespace quorvale::app {

class NoticePacer;

class Workspace;

class PlayButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PlayButton(QWidget* parent = nullptr);

  bool isPlaying() const { return playing_; }
  void setPlaying(bool playing);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  bool playing_ = false;
};

class TimecodeButton : public QAbstractButton {
  Q_OBJECT

 public:
  // `compact` shows the position alone, without the total.
  TimecodeButton(Workspace* workspace, bool compact, QWidget* parent = nullptr);

  bool isCompact() const { return compact_; }
  QString positionText() const { return position_; }
  // The playhead's frame and the timeline's length, as the value assistive technology reads.
  std::int64_t frame() const;
  std::int64_t totalFrames() const;
  // "/ " and the total; empty when compact.
  QString totalText() const { return total_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  QPointer<Workspace> workspace_;
  bool compact_;
  QString position_;
  QString total_;
  NoticePacer* pacer_;
};

}  // namespace quorvale::app
