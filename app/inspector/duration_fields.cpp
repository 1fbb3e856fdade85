/*
 * Shows one duration in two number fields and reports a commit from either as a frame count.
 * setFrames brings in the value, the ranges and the frame rate; typed text goes through parse, and
 * a commit reaches the callback given to setOnCommit. Parsing and the seconds conversions use the
 * rate of the latest setFrames call, so a change of frame rate has to be passed in even if the
 * duration is the same.
 */
#include "app/inspector/duration_fields.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "app/kit/number_field.hpp"
#include "app/kit/property_row.hpp"
#include "core/editor/number_input.hpp"
#include "core/timeline/duration_input.hpp"

namespace quorvale::app {

DurationFields::DurationFields(const QString& label, bool allowsZero, QWidget* parent)
    : QWidget(parent), allowsZero_(allowsZero) {
  auto* fields = new QWidget;
  auto* row = new QHBoxLayout(fields);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  frames_ = new NumberField(label + QStringLiteral(" in frames"));
  frames_->setUnit(QStringLiteral("f"));
  frames_->setDecimals(0);
  frames_->setBaseWidth(62);
  seconds_ = new NumberField(label + QStringLiteral(" in seconds"));
  seconds_->setUnit(QStringLiteral("s"));
  seconds_->setDecimals(2);
  seconds_->setBaseWidth(66);
  seconds_->setFormat([](double value) { return QString::asprintf("%.2f", value); });
  row->addWidget(frames_);
  row->addWidget(seconds_);
  row->addStretch(1);
  row_ = new PropertyRow(label, fields);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(row_);

  // Both fields hand over frame counts: the seconds field's range and value stay in seconds,
  // so its parse converts the frames back and its commit forward again.
  frames_->setParse([this](const QString& text) -> std::optional<double> {
    if (auto frames = parse(text, false)) return static_cast<double>(*frames);
    return std::nullopt;
  });
  seconds_->setParse([this](const QString& text) -> std::optional<double> {
    if (auto frames = parse(text, true)) return rate_.secondsForFrames(*frames);
    return std::nullopt;
  });
  frames_->setOnCommit([this](double value) {
    if (commit_) commit_(static_cast<std::int64_t>(std::llround(value)));
  });
  // A short time can come to less than a frame: 0.01 s at 25 fps is a quarter of one. The lower
  // bound keeps the reported count at 1 or more unless zero is allowed.
  seconds_->setOnCommit([this](double value) {
    const std::int64_t lowest = allowsZero_ ? 0 : 1;
    if (commit_) commit_(std::max(lowest, rate_.framesForSeconds(value)));
  });
  // Gives both fields their ranges and an empty value until the owner calls setFrames.
  setFrames(Mixed<std::int64_t>::none(), rate_);
}

std::optional<std::int64_t> DurationFields::parse(const QString& text, bool seconds) const {
  const std::string typed = text.trimmed().toStdString();
  // Where zero is allowed, it is accepted here in either unit before DurationInput sees the text.
  if (allowsZero_) {
    if (auto number = NumberInput::parse(typed); number && *number == 0) return 0;
  }
  return DurationInput::parse(
      typed, seconds ? DurationInput::Unit::seconds : DurationInput::Unit::frames, rate_);
}

void DurationFields::setFrames(const Mixed<std::int64_t>& frames, const FrameRate& rate) {
  rate_ = rate;
  const double lowest = allowsZero_ ? 0 : 1;
  frames_->setRange(lowest, static_cast<double>(maximumFrames));
  // The lowest time is the length of the lowest frame count, so at 25 fps a minimum of 1 frame is
  // 0.04 s.
  seconds_->setRange(rate.secondsForFrames(static_cast<std::int64_t>(lowest)), maximumSeconds);
  frames_->setValue(frames.map([](std::int64_t n) { return static_cast<double>(n); }));
  seconds_->setValue(frames.map([&](std::int64_t n) { return rate.secondsForFrames(n); }));
}

void DurationFields::setOnCommit(std::function<void(std::int64_t)> commit) {
  commit_ = std::move(commit);
}

}  // namespace quorvale::app
