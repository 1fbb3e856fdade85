/*
 * Turns typed text into a whole number of frames and gives that length to a set of clips. Text
 * edits and unit changes both lead to refresh(), which reads the field through parsed() and sets
 * the preview and the Apply button from the result. applyDuration() parses once more, changes the
 * workspace and closes the sheet. The workspace is held weakly, so the methods that use it after
 * construction check that it still exists.
 */
#include "app/shell/set_duration_sheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/accessible_notice.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/sheet_frame.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app {

std::pair<QString, DurationInput::Unit> SetDurationSheet::initialValue(std::int64_t frames,
                                                                       const FrameRate& rate) {
  // At 30000/1001 the rate rounds to 30: 29 frames open as "29" in frames, while 30 frames open as
  // 30 × 1001 / 30000 = "1.001" in seconds.
  const double fps = std::round(rate.fps());
  if (static_cast<double>(frames) < fps)
    return {QString::number(frames), DurationInput::Unit::frames};
  return {QString::fromStdString(FrameRate::fpsText(rate.secondsForFrames(frames))),
          DurationInput::Unit::seconds};
}

// The number fills %1 first; the two texts then fill %2 and %3 in a single call, so nothing inside
// one text can be taken for a placeholder.
QString SetDurationSheet::previewText(std::int64_t frames, const FrameRate& rate) {
  return QStringLiteral("%1 frames · %2 · %3")
      .arg(frames)
      .arg(QString::fromStdString(Timecode::string(frames, rate)),
           QString::fromStdString(DurationInput::format(rate.secondsForFrames(frames))));
}

SetDurationSheet::SetDurationSheet(Workspace& workspace, IDSet clipIDs, QWidget* parent)
    : QDialog(parent),
      workspace_(&workspace),
      clipIDs_(std::move(clipIDs)),
      field_(new QLineEdit(this)),
      picker_(new SegmentedPicker(QStringLiteral("Unit"),
                                  {QStringLiteral("Seconds"), QStringLiteral("Frames")}, {}, this)),
      preview_(new QLabel(this)),
      apply_(new BarButton(QStringLiteral("Set Duration"), true, this)) {
  setObjectName(QStringLiteral("setDurationSheet"));
  const Sizes sizes = TextScale::shared().sizes();
  // The parameter clipIDs was moved from in the initialiser list, so the count has to come from
  // clipIDs_.
  const QString title = clipIDs_.size() == 1
                            ? QStringLiteral("Set Clip Duration")
                            : QStringLiteral("Set Duration of %1 Clips").arg(clipIDs_.size());
  setWindowTitle(title);
  SheetFrame frame(*this, title, {.width = 360});
  QVBoxLayout* column = frame.body();

  auto* input = new QHBoxLayout;
  input->setSpacing(8);
  field_->setObjectName(QStringLiteral("setDuration.field"));
  field_->setPlaceholderText(QStringLiteral("Duration"));
  field_->setFixedWidth(sizes.length(120));
  picker_->setFixedWidth(sizes.length(160));
  input->addWidget(field_);
  input->addWidget(picker_);
  input->addStretch(1);
  column->addLayout(input);

  preview_->setObjectName(QStringLiteral("setDuration.preview"));
  preview_->setTextFormat(Qt::PlainText);
  preview_->setFont(KitFonts::font(this, sizes.font(11)));
  column->addWidget(preview_);

  auto* cancel = new BarButton(QStringLiteral("Cancel"), false, this);
  frame.addButton(cancel, SheetButtonRole::cancel);
  frame.addButton(apply_, SheetButtonRole::defaultAction);
  // Tab follows the reading order: the field, the unit, then the buttons left to right.
  QWidget::setTabOrder(picker_, cancel);
  QWidget::setTabOrder(cancel, apply_);

  // The clip the sheet opens with: the first in timeline order of those it changes.
  const Project& project = workspace.project();
  // The project's default length stands in when none of the ids matches a clip.
  std::int64_t frames = project.sequence.defaultClipFrames.value();
  for (const Clip& clip : project.clips) {
    if (clipIDs_.contains(clip.id)) {
      frames = clip.durationFrames.value();
      break;
    }
  }
  const auto [text, unit] = initialValue(frames, project.sequence.frameRate);
  field_->setText(text);
  field_->selectAll();  // the sheet opens on the field: what is typed replaces the length
  // Comes after setText because setUnit refreshes the preview from the field. Neither the field
  // nor the picker is connected yet, so filling them in here announces nothing.
  setUnit(unit);

  connect(field_, &QLineEdit::textChanged, this, &SetDurationSheet::refresh);
  // Index 1 is Frames, the same mapping setUnit uses when it sets the selection. Choosing the unit
  // already in force returns early, so it is not announced again.
  picker_->onSelect = [this](int index) {
    const auto chosen = index == 1 ? DurationInput::Unit::frames : DurationInput::Unit::seconds;
    if (chosen == unit_) return;
    // Must run before the announcement, which reads the preview text this call renews.
    setUnit(chosen);
    // The typed number now means another length; the reader says which.
    announceAccessibly(preview_, preview_->text());
  };
  // Return reaches the default button once: the field hands it on, the dialog presses Apply.
  connect(apply_, &QPushButton::clicked, this, &SetDurationSheet::applyDuration);
  refresh();
}

// The typed text stays as it is and only its meaning changes: at 30 fps "3" goes from 90 frames to
// 3 when the unit becomes frames. unit_ is set first because refresh() parses with it.
void SetDurationSheet::setUnit(DurationInput::Unit unit) {
  unit_ = unit;
  field_->setAccessibleName(unit == DurationInput::Unit::frames
                                ? QStringLiteral("Duration in frames")
                                : QStringLiteral("Duration in seconds"));
  picker_->setSelection(Mixed<int>::uniform(unit == DurationInput::Unit::frames ? 1 : 0));
  refresh();
}

// Empty both for text that gives no duration and for a workspace that is gone; callers treat the
// two alike. The frame rate is read on each call, so a change to it is picked up at the next
// parse.
std::optional<std::int64_t> SetDurationSheet::parsed() const {
  const Workspace* workspace = workspace_.data();
  if (workspace == nullptr) return std::nullopt;
  return DurationInput::parse(field_->text().toStdString(), unit_, workspace->sequence().frameRate);
}

void SetDurationSheet::refresh() {
  const Workspace* workspace = workspace_.data();
  const std::optional<std::int64_t> frames = parsed();
  apply_->setEnabled(frames.has_value());
  // parsed() has already covered a missing workspace, but the pointer is used directly below, so
  // it is tested here too.
  if (!frames || workspace == nullptr) {
    preview_->setText(QStringLiteral("Enter seconds, frames, or timecode (HH:MM:SS:FF)."));
    setLabelColour(preview_, Theme::textTertiary);
    return;
  }
  preview_->setText(previewText(*frames, workspace->sequence().frameRate));
  setLabelColour(preview_, Theme::textSecondary);
}

void SetDurationSheet::applyDuration() {
  const std::optional<std::int64_t> frames = parsed();
  Workspace* workspace = workspace_.data();
  if (!frames || workspace == nullptr) return;
  // Changes the project before accept(), so whoever reacts to the sheet closing sees the new
  // lengths. Every id given to the sheet is passed on, not just the clip whose length it opened
  // with.
  workspace->setDuration(*frames, clipIDs_);
  accept();
}

}  // namespace quorvale::app
