#pragma once

// The export sheet of a document window: the settings form with its estimate and warnings
// while the window's export session is idle, then the progress, finished or failed page as
// the session moves on. It keeps its own working settings and reaches the project only by
// starting an export; it never starts, stops or edits anything but through the workspace.

#include <QDialog>
#include <optional>

#include "core/export/export_estimator.hpp"
#include "core/model/export_settings.hpp"

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace quorvale::app {

class Workspace;
class BarButton;
class SegmentedPicker;
class InspectorMenu;
class IconToggle;

namespace export_settings_edits {
// The container becomes `container`; a movie container that can't hold the codec takes H.264.
ExportSettings withContainer(ExportSettings settings, ExportContainer container);
// The codec becomes `codec`; a container that can't hold it becomes the first one that can.
ExportSettings withCodec(ExportSettings settings, VideoCodec codec);
}  // namespace export_settings_edits

class ExportSheet : public QDialog {
  Q_OBJECT

 public:
  ExportSheet(Workspace& workspace, QWidget* parent = nullptr);

  const ExportSettings& settings() const { return settings_; }
  // Replaces the working settings, as each control and warning fix does.
  void setSettings(const ExportSettings& settings);
  const ExportEstimate& estimate() const { return estimate_; }
  // The warnings shown under the form.
  std::vector<ExportWarning> shownWarnings() const;

  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildSettingsPage();
  void buildProgressPage();
  void buildFinishedPage();
  void buildFailedPage();
  void buildFooter();
  void reestimate();
  void refreshForm();
  void refreshPhase();
  void refreshProgress();
  void refreshHeader();
  void showInFolder();
  void openResult();

  Workspace& workspace_;
  ExportSettings settings_;
  ExportEstimate estimate_;

  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QStackedWidget* pages_ = nullptr;

  // Settings page.
  QWidget* settingsPage_ = nullptr;
  QLabel* estimatedSize_ = nullptr;
  QLabel* lengthLine_ = nullptr;
  QLabel* sizeLine_ = nullptr;
  QLabel* rateLine_ = nullptr;
  QLabel* audioLine_ = nullptr;
  SegmentedPicker* format_ = nullptr;
  QWidget* codecRow_ = nullptr;
  InspectorMenu* codec_ = nullptr;
  SegmentedPicker* resolution_ = nullptr;
  QLabel* outputSize_ = nullptr;
  QWidget* qualityRow_ = nullptr;
  SegmentedPicker* quality_ = nullptr;
  QLabel* proResNote_ = nullptr;
  QWidget* audioRow_ = nullptr;
  IconToggle* audio_ = nullptr;
  QLabel* audioNote_ = nullptr;
  QWidget* loopRow_ = nullptr;
  SegmentedPicker* loop_ = nullptr;
  QVBoxLayout* warnings_ = nullptr;

  // Progress page.
  QWidget* progressPage_ = nullptr;
  QLabel* percent_ = nullptr;
  QLabel* timeLeft_ = nullptr;
  QWidget* bar_ = nullptr;
  QLabel* frames_ = nullptr;
  QLabel* speed_ = nullptr;
  QLabel* elapsed_ = nullptr;
  QLabel* progressSummary_ = nullptr;
  QLabel* notifyRow_ = nullptr;

  // Finished and failed pages.
  QWidget* finishedPage_ = nullptr;
  QLabel* fileName_ = nullptr;
  QLabel* folder_ = nullptr;
  std::vector<QLabel*> facts_;
  QWidget* failedPage_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* suggestion_ = nullptr;
  QLabel* nothingWritten_ = nullptr;

  // Footer.
  QLabel* footerNote_ = nullptr;
  BarButton* cancel_ = nullptr;
  BarButton* export_ = nullptr;
  BarButton* cancelExport_ = nullptr;
  BarButton* reveal_ = nullptr;
  BarButton* open_ = nullptr;
  BarButton* done_ = nullptr;
  BarButton* close_ = nullptr;
  BarButton* back_ = nullptr;
};

}  // namespace quorvale::app
