#pragma once

// The two read-only views that say what a window holds and what it is doing: the sequence
// summary (a capsule in the command bar: canvas size, frame rate, length) and the status bar
// along the window's bottom (contents on the left, at most one activity on the right). Both
// follow the workspace and redraw when a value they read changes.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "app/shell/status_texts.hpp"
#include "app/workspace/workspace.hpp"

class QLabel;
class QProgressBar;

namespace quorvale::app {

class SequenceSummary : public QWidget {
  Q_OBJECT

 public:
  explicit SequenceSummary(Workspace& workspace, QWidget* parent = nullptr);

  const SequenceSummaryText& text() const { return text_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  QPointer<Workspace> workspace_;
  SequenceSummaryText text_;
};

class StatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit StatusBar(Workspace& workspace, QWidget* parent = nullptr);

  QString summaryText() const;
  const Activity& activity() const { return activity_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  void relayout();
  std::int64_t estimatedBytes(const Workspace& workspace);

  QPointer<Workspace> workspace_;
  QLabel* summary_;
  QLabel* activityIcon_;
  QLabel* activityText_;
  QProgressBar* progress_;
  Activity activity_;
  QString announced_;  // the message last spoken, while it shows
  // The estimate depends on the project alone: kept until the workspace's revision changes.
  std::optional<std::pair<std::int64_t, std::int64_t>> estimate_;  // revision, bytes
  bool refreshQueued_ = false;
};

}  // namespace quorvale::app
