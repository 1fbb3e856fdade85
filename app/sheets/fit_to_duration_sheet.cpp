#include "app/sheets/fit_to_duration_sheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app {

namespace {

QLabel* label(double points, QColor colour, FontWeight weight = FontWeight::regular) {
  auto* l = new QLabel;
  l->setFont(KitFonts::font(l, currentSizes().font(points), weight));
  QPalette palette = l->palette();
  palette.setColor(QPalette::WindowText, colour);
  l->setPalette(palette);
  return l;
}

void setColour(QLabel* l, QColor colour) {
  QPalette palette = l->palette();
  palette.setColor(QPalette::WindowText, colour);
  l->setPalette(palette);
}

}  // namespace

FitToDurationSheet::FitToDurationSheet(Workspace& workspace, QWidget* parent)
    : QDialog(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("fitToDurationSheet"));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(currentSizes().length(380));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Theme::panel);
  setPalette(palette);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  QLabel* title = label(13, Theme::textPrimary, FontWeight::semibold);
  title->setText(QStringLiteral("Fit to Duration"));
  column->addWidget(title);
  summary_ = label(11, Theme::textSecondary);
  summary_->setObjectName(QStringLiteral("fitSummary"));
  summary_->setWordWrap(true);
  column->addWidget(summary_);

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
  units_->onSelect = [this](int i) {
    setUnit(i == 0 ? DurationInput::Unit::seconds : DurationInput::Unit::frames);
  };
  input->addWidget(field_);
  input->addWidget(units_);
  input->addStretch();
  column->addLayout(input);

  hint_ = label(11, Theme::textTertiary);
  hint_->setObjectName(QStringLiteral("fitHint"));
  hint_->setFont(KitFonts::font(hint_, currentSizes().font(11)));
  column->addWidget(hint_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("Cancel"));
  fit_ = new QPushButton(QStringLiteral("Fit"));
  fit_->setObjectName(QStringLiteral("Fit"));
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    fusion->setParent(this);
    cancel->setStyle(fusion);
    fit_->setStyle(fusion);
  }
  cancel->setAutoDefault(false);
  fit_->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(fit_);
  column->addLayout(buttons);

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(fit_, &QPushButton::clicked, this, &FitToDurationSheet::apply);
  // Return in the field applies, also with no clips; the dialog's default button may see the
  // same key, which `apply` ignores once it has applied.
  connect(field_, &QLineEdit::returnPressed, this, &FitToDurationSheet::apply);
  connect(field_, &QLineEdit::textChanged, this, &FitToDurationSheet::refresh);
  connect(&workspace_, &Workspace::indexChanged, this, &FitToDurationSheet::refresh);
  connect(&workspace_, &Workspace::sequenceChanged, this, &FitToDurationSheet::refresh);
  connect(&workspace_.editor(), &EditorState::isFitToDurationPresentedChanged, this, [this] {
    if (!workspace_.editor().isFitToDurationPresented() && isVisible()) done(QDialog::Rejected);
  });
  connect(this, &QDialog::finished, this,
          [this] { workspace_.editor().setFitToDurationPresented(false); });

  // The field starts with the timeline's length in seconds.
  const FrameRate& rate = workspace_.sequence().frameRate;
  const double seconds = static_cast<double>(workspace_.timeline().totalFrames) / rate.fps();
  field_->setText(QString::fromStdString(FrameRate::fpsText(seconds)));
  units_->setSelection(Mixed<int>::uniform(0));
  refresh();
}

std::optional<std::int64_t> FitToDurationSheet::requestedFrames() const {
  return DurationInput::parse(field_->text().toStdString(), unit_, workspace_.sequence().frameRate);
}

void FitToDurationSheet::setUnit(DurationInput::Unit unit) {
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
    setColour(hint_, Theme::textTertiary);
  } else {
    QString text = QStringLiteral("%1 frames · %2")
                       .arg(*frames)
                       .arg(QString::fromStdString(Timecode::string(*frames, rate)));
    const bool short_ = *frames < clips;
    if (short_) text += QStringLiteral(" — shorter than one frame per clip");
    hint_->setText(text);
    setColour(hint_, short_ ? Theme::accent : Theme::textSecondary);
  }
  fit_->setEnabled(frames.has_value() && clips > 0);
}

void FitToDurationSheet::apply() {
  const std::optional<std::int64_t> frames = requestedFrames();
  if (!frames || applied_) return;
  applied_ = true;
  workspace_.fitToDuration(*frames);
  accept();
}

}  // namespace quorvale::app
