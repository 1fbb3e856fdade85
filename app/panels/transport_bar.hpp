#pragma once

// The bar under the monitor's picture: the playhead position, the transport buttons and the
// monitor's own controls. When the bar narrows it gives up detail in steps: the total length,
// then the export-frame button, then every monitor control folds into "More".

#include <QPointer>
#include <QWidget>
#include <array>

#include "app/panels/monitor_actions.hpp"

namespace quorvale::app {

class IconButton;
class MonitorControls;
class PlayButton;
class TimecodeButton;
class Workspace;

class TransportBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr double gap = 8;
  static constexpr double sidePadding = 10;
  static constexpr double barHeight = 40;

  // One candidate row: the timecode's compactness and the monitor controls' level.
  struct Candidate {
    bool compact = false;
    int level = 0;
  };
  static constexpr std::array<Candidate, 4> candidates{
      {{false, 0}, {true, 0}, {true, 1}, {true, 2}}};

  TransportBar(Workspace* workspace, SharedMonitorActions actions, QWidget* parent = nullptr);

  // The candidate row on show.
  int chosenRow() const { return chosen_; }
  QWidget* row(int index) const { return rows_[static_cast<std::size_t>(index)].widget; }
  TimecodeButton* timecode(int index) const {
    return rows_[static_cast<std::size_t>(index)].timecode;
  }
  PlayButton* playButton(int index) const { return rows_[static_cast<std::size_t>(index)].play; }
  // Go to start, step back, step forward, go to end.
  const std::array<IconButton*, 4>& iconButtons(int index) const {
    return rows_[static_cast<std::size_t>(index)].buttons;
  }
  MonitorControls* monitorControls(int index) const {
    return rows_[static_cast<std::size_t>(index)].controls;
  }

  // Shows the first row whose ideal width fits, else the last.
  void choose();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    QWidget* widget = nullptr;
    TimecodeButton* timecode = nullptr;
    QWidget* transport = nullptr;
    PlayButton* play = nullptr;
    std::array<IconButton*, 4> buttons{};
    MonitorControls* controls = nullptr;
  };

  Row makeRow(Candidate candidate);
  void refresh();
  void placeRow();

  QPointer<Workspace> workspace_;
  SharedMonitorActions actions_;
  std::array<Row, 4> rows_;
  int chosen_ = -1;
};

}  // namespace quorvale::app
