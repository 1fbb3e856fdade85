#pragma once

// The Program panel: the monitor's picture with, over it, the empty state while the timeline
// has no clips, the offer to match the sequence's shape and the playback speed badge; the
// transport bar below; and the name of the photo under the playhead in the header.

#include <QPointer>
#include <QWidget>
#include <optional>

#include "app/kit/panel.hpp"
#include "app/panels/monitor_actions.hpp"

namespace quorvale::app {

class EmptyStateView;
class MatchBanner;
class MonitorCanvasView;
class TransportBar;
class Workspace;

// The speed capsule in the monitor's top-right corner.
class SpeedBadge : public QWidget {
  Q_OBJECT

 public:
  explicit SpeedBadge(QWidget* parent = nullptr);
  QString text() const { return text_; }
  void setText(const QString& text);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

// One line of text shortened in the middle when it does not fit.
class MiddleElidedLabel : public QWidget {
  Q_OBJECT

 public:
  explicit MiddleElidedLabel(QWidget* parent = nullptr);
  QString text() const { return text_; }
  void setText(const QString& text);
  QString shownText() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

class ProgramMonitorPanel : public Panel {
  Q_OBJECT

 public:
  static constexpr double badgeInset = 10;

  explicit ProgramMonitorPanel(Workspace* workspace, QWidget* parent = nullptr);

  // What the window points at its workspace: import, sample project, Export Frame.
  MonitorActions& actions() { return *actions_; }

  MonitorCanvasView* canvas() const { return canvas_; }
  TransportBar* transportBar() const { return bar_; }
  // Shown only while the timeline is empty.
  EmptyStateView* emptyState() const { return emptyState_; }
  // Present while the window holds an offer (and while it slides out).
  MatchBanner* banner() const { return banner_; }
  SpeedBadge* speedBadge() const { return badge_; }
  // The file name in the header, or none.
  std::optional<QString> playheadFileName() const;
  QWidget* monitorArea() const { return area_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshEmptyState();
  void refreshBanner();
  void refreshBadge();
  void refreshHeader();
  void placeOverlays();
  // Every click in the area makes the monitor the active panel, and still reaches its target.
  void watchClicks(QWidget* widget);

  QPointer<Workspace> workspace_;
  SharedMonitorActions actions_ = std::make_shared<MonitorActions>();
  QWidget* area_;
  MonitorCanvasView* canvas_;
  TransportBar* bar_;
  EmptyStateView* emptyState_ = nullptr;
  std::optional<std::pair<bool, std::int64_t>> emptyStateKey_;
  MatchBanner* banner_ = nullptr;
  SpeedBadge* badge_;
  MiddleElidedLabel* fileName_;
};

}  // namespace quorvale::app
