/*
 * Builds a dialog that turns typed text into a frame count and hands it to the workspace. Edits to
 * the text, a change of unit and workspace signals all lead to `refresh`, which parses the text
 * again through `requestedFrames` and updates summary, hint and button. `apply` parses once more,
 * so it uses the current text, not a stored result. The editor's presented flag and the dialog's
 * visibility follow each other in both directions.
 */
#include "app/sheets/fit_to_duration_sheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kit/choice_controls.hpp"
#include "app/kit/sheet_frame.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app {

FitToDurationSheet::FitToDurationSheet(Workspace& workspace, QWidget* parent)
    : QDialog(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("fitToDurationSheet"));
  setWindowModality(Qt::WindowModal);
  SheetFrame frame(*this, QStringLiteral("Fit to Duration"), {.width = 380});
  summary_ = frame.subtitle();
  summary_->setObjectName(QStringLiteral("fitSummary"));
  QVBoxLayout* column = frame.body();

  auto* input = new QHBoxLayout;
  input->setSpacing(8);
  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("Duration"));
  field_->setAccessibleName(QStringLiteral("Duration"));
  field_->setPlaceholderText(QStringLiteral("Duration"));
  field_->setFixedWidth(currentSizes().length(120));
  units_ = new SegmentedPicker(QStringLiteral("Unit"),
                               {QStringLiteral("Seconds"), QStringLiteral("Frames")});
  units_->setObjectName(QStringLiteral("fitUnit"));
  units_->setFixedWidth(currentSizes().length(160));
  // Index 0 is seconds and 1 is frames; `setUnit` maps the unit back to the same indices, so the
  // two must change together with the order of the segments.
  units_->onSelect = [this](int i) {
    setUnit(i == 0 ? DurationInput::Unit::seconds : DurationInput::Unit::frames);
  };
  input->addWidget(field_);
  input->addWidget(units_);
  input->addStretch();
  column->addLayout(input);

  hint_ = styledLabel(11, Theme::textTertiary, FontWeight::regular, QStringLiteral("fitHint"));
  column->addWidget(hint_);

  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("Cancel"));
  fit_ = new QPushButton(QStringLiteral("Fit"));
  fit_->setObjectName(QStringLiteral("Fit"));
  frame.addButton(cancel, SheetButtonRole::cancel);
  frame.addButton(fit_, SheetButtonRole::defaultAction);

  connect(fit_, &QPushButton::clicked, this, &FitToDurationSheet::apply);
  // Return in the field applies, also with no clips; the dialog's default button may see the
  // same key, which `apply` ignores once it has applied.
  connect(field_, &QLineEdit::returnPressed, this, &FitToDurationSheet::apply);
  connect(field_, &QLineEdit::textChanged, this, &FitToDurationSheet::refresh);
  connect(&workspace_, &Workspace::indexChanged, this, &FitToDurationSheet::refresh);
  connect(&workspace_, &Workspace::sequenceChanged, this, &FitToDurationSheet::refresh);
  connect(&workspace_.editor(), &EditorState::isFitToDurationPresentedChanged, this, [this] {
    // Closes the sheet when the flag is cleared elsewhere. When the dialog closes itself, it is
    // already hidden by the time `finished` clears the flag, so the visibility check keeps `done`
    // from running a second time.
    if (!workspace_.editor().isFitToDurationPresented() && isVisible()) done(QDialog::Rejected);
  });
  // `finished` follows both accepting and rejecting, so Fit, Cancel and Escape all clear the flag
  // here.
  connect(this, &QDialog::finished, this,
          [this] { workspace_.editor().setFitToDurationPresented(false); });

  // The field starts with the timeline's length in seconds.
  const FrameRate& rate = workspace_.sequence().frameRate;
  const double seconds = static_cast<double>(workspace_.timeline().totalFrames) / rate.fps();
  // Setting the text emits `textChanged` and so runs `refresh` at once; the labels and the Fit
  // button must already exist. With 48 clips of 72 frames at 24 fps, 3456 frames give "144".
  field_->setText(QString::fromStdString(FrameRate::fpsText(seconds)));
  field_->selectAll();  // the sheet opens on the field: what is typed replaces the length
  units_->setSelection(Mixed<int>::uniform(0));
  refresh();
}

std::optional<std::int64_t> FitToDurationSheet::requestedFrames() const {
  // The unit decides only how a bare number is read: "15s" is 15 seconds, 360 frames at 24 fps,
  // even with Frames selected. Text that can't be read, or "0", gives no value.
  return DurationInput::parse(field_->text().toStdString(), unit_, workspace_.sequence().frameRate);
}

void FitToDurationSheet::setUnit(DurationInput::Unit unit) {
  // Stored before `refresh`, which parses with it. The text stays as typed, so at 24 fps "10" goes
  // from 240 frames to 10.
  unit_ = unit;
  units_->setSelection(Mixed<int>::uniform(unit == DurationInput::Unit::seconds ? 0 : 1));
  refresh();
}

void FitToDurationSheet::refresh() {
  const FrameRate& rate = workspace_.sequence().frameRate;
  const std::int64_t clips = workspace_.timeline().count;
  const double seconds = static_cast<double>(workspace_.timeline().totalFrames) / rate.fps();
  summary_->setText(QStringLiteral("Spreads the length evenly over all %1 clips. Now %2.")
                        .arg(QLocale().toString(qint64{clips}),
                             QString::fromStdString(DurationInput::format(seconds))));
  const std::optional<std::int64_t> frames = requestedFrames();
  if (!frames) {
    hint_->setText(QStringLiteral("Enter seconds, frames, or timecode (HH:MM:SS:FF)."));
    setLabelColour(hint_, Theme::textTertiary);
  } else {
    QString text = QStringLiteral("%1 frames · %2")
                       .arg(*frames)
                       .arg(QString::fromStdString(Timecode::string(*frames, rate)));
    // A length below one frame per clip, such as 10 frames for 48 clips, is only warned about; Fit
    // stays enabled.
    const bool short_ = *frames < clips;
    if (short_) text += QStringLiteral(" — shorter than one frame per clip");
    hint_->setText(text);
    setLabelColour(hint_, short_ ? Theme::accent : Theme::textSecondary);
  }
  fit_->setEnabled(frames.has_value() && clips > 0);
}

void FitToDurationSheet::apply() {
  const std::optional<std::int64_t> frames = requestedFrames();
  // Unreadable text returns with `applied_` still false, so the user can correct it and try again.
  if (!frames || applied_) return;
  // Set before the workspace is changed, so a second call from the same key press, during the fit
  // or after it, stops at the check above and adds no second undo step.
  applied_ = true;
  workspace_.fitToDuration(*frames);
  accept();
}

}  // namespace quorvale::app
