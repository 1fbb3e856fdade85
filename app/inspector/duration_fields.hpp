#pragma once

// A duration typed as frames or as seconds: two number fields side by side that both read
// suffixed values and timecode, and report one frame count.

#include <QWidget>
#include <cstdint>
#include <functional>

#include "core/base/frame_rate.hpp"
#include "core/editor/mixed.hpp"

namespace quorvale::app {

class NumberField;
class PropertyRow;

class DurationFields : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::int64_t maximumFrames = 1'000'000;
  static constexpr double maximumSeconds = 100'000;

  DurationFields(const QString& label, bool allowsZero, QWidget* parent = nullptr);

  void setFrames(const Mixed<std::int64_t>& frames, const FrameRate& rate);
  void setOnCommit(std::function<void(std::int64_t)> commit);

  NumberField* framesField() const { return frames_; }
  NumberField* secondsField() const { return seconds_; }
  PropertyRow* row() const { return row_; }

 private:
  std::optional<std::int64_t> parse(const QString& text, bool seconds) const;

  bool allowsZero_;
  FrameRate rate_{};
  std::function<void(std::int64_t)> commit_;
  NumberField* frames_;
  NumberField* seconds_;
  PropertyRow* row_;
};

}  // namespace quorvale::app
