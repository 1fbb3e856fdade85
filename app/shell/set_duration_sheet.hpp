#pragma once

// The small sheet in which one duration is typed for one or more clips: seconds, frames or a
// timecode, previewed on every keystroke in frames, timecode and seconds, applied as one undo
// step. Cancel and Escape close it without changing anything.

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <optional>

#include "app/workspace/workspace.hpp"
#include "core/timeline/duration_input.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvale::app {

class SegmentedPicker;

class SetDurationSheet : public QDialog {
  Q_OBJECT

 public:
  SetDurationSheet(Workspace& workspace, IDSet clipIDs, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  QPushButton* applyButton() const { return apply_; }
  QLabel* preview() const { return preview_; }
  DurationInput::Unit unit() const { return unit_; }
  void setUnit(DurationInput::Unit unit);

  // What the sheet opens with for a clip of `frames` at `rate`: frames below one second,
  // else seconds.
  static std::pair<QString, DurationInput::Unit> initialValue(std::int64_t frames,
                                                              const FrameRate& rate);
  static QString previewText(std::int64_t frames, const FrameRate& rate);

 private:
  std::optional<std::int64_t> parsed() const;
  void refresh();
  void applyDuration();

  QPointer<Workspace> workspace_;
  IDSet clipIDs_;
  QLineEdit* field_;
  SegmentedPicker* picker_;
  QLabel* preview_;
  QPushButton* apply_;
  DurationInput::Unit unit_ = DurationInput::Unit::seconds;
};

}  // namespace quorvale::app
