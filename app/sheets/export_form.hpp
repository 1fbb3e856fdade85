#pragma once

// The labelled rows of the export sheet's settings page: preset, format, codec, size, GIF
// frame rate and loop, quality and soundtrack. It shows the settings and estimate it is given
// and reports each user choice as one whole new settings value; it keeps no settings of its
// own and never touches the project.

#include <QWidget>
#include <functional>

#include "core/export/export_estimator.hpp"
#include "core/model/export_settings.hpp"

class QLabel;

namespace quorvale::app {

class Workspace;
class InspectorMenu;
class SegmentedPicker;
class IconToggle;
class NumberField;

class ExportForm : public QWidget {
  Q_OBJECT

 public:
  // Reads the project's soundtrack from `workspace`, which must outlive the form.
  explicit ExportForm(const Workspace& workspace, QWidget* parent = nullptr);

  std::function<void(const ExportSettings&)> onChange;

  void show(const ExportSettings& settings, const ExportEstimate& estimate);

 private:
  void write(const ExportSettings& next);

  const Workspace& workspace_;
  ExportSettings settings_;
  ExportEstimate estimate_;

  InspectorMenu* preset_ = nullptr;
  SegmentedPicker* format_ = nullptr;
  QWidget* codecRow_ = nullptr;
  InspectorMenu* codec_ = nullptr;
  SegmentedPicker* resolution_ = nullptr;
  QLabel* outputSize_ = nullptr;
  QWidget* rateRow_ = nullptr;
  NumberField* gifRate_ = nullptr;
  QLabel* gifRateNote_ = nullptr;
  QWidget* loopRow_ = nullptr;
  SegmentedPicker* loop_ = nullptr;
  QWidget* qualityRow_ = nullptr;
  SegmentedPicker* quality_ = nullptr;
  NumberField* bitRate_ = nullptr;
  QWidget* proResRow_ = nullptr;
  QWidget* audioRow_ = nullptr;
  QWidget* audioBox_ = nullptr;
  IconToggle* audio_ = nullptr;
  QLabel* audioNote_ = nullptr;
};

}  // namespace quorvale::app
