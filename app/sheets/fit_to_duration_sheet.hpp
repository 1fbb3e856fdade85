#pragma once

// The sheet that spreads one typed length evenly over every clip of the timeline. The hint
// under the field reads the text on every keystroke; applying is one undo step.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/timeline/duration_input.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvale::app {

class Workspace;
class SegmentedPicker;

class FitToDurationSheet : public QDialog {
  Q_OBJECT

 public:
  FitToDurationSheet(Workspace& workspace, QWidget* parent = nullptr);

  // The frames the text asks for, read in the chosen unit at the sequence's rate.
  std::optional<std::int64_t> requestedFrames() const;
  void setUnit(DurationInput::Unit unit);
  DurationInput::Unit unit() const { return unit_; }
  // Fits the timeline to the typed length and closes; text that reads as nothing does nothing.
  void apply();

 private:
  void refresh();

  Workspace& workspace_;
  DurationInput::Unit unit_ = DurationInput::Unit::seconds;
  bool applied_ = false;
  QLabel* summary_ = nullptr;
  QLineEdit* field_ = nullptr;
  SegmentedPicker* units_ = nullptr;
  QLabel* hint_ = nullptr;
  QPushButton* fit_ = nullptr;
};

}  // namespace quorvale::app
