#pragma once

// The export sheet of a document window: the settings form with its estimate and warnings
// while the window's export session is idle, then the progress, finished or failed page as
// the session moves on. It keeps its own working settings and reaches the project only by
// starting an export; it never starts, stops or edits anything but through the workspace.

#include <QDialog>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/export/export_estimator.hpp"
#include "core/model/export_settings.hpp"

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class QWidget;

namespace quorvale::app {

class Workspace;
class BarButton;
class ExportForm;
class ExportPreview;
class ElidedLabel;
class SheetFrame;
class SymbolView;
class PreviewFrame;

class ExportSheet : public QDialog {
  Q_OBJECT

 public:
  ExportSheet(Workspace& workspace, QWidget* parent = nullptr);

  // Hands the finished movie to the desktop's application for it; false when it has none.
  // Replaceable, so tests reach no real program.
  std::function<bool(const QUrl&)> openFile;

  const ExportSettings& settings() const { return settings_; }
  // Replaces the working settings, as each control and warning fix does.
  void setSettings(const ExportSettings& settings);
  const ExportEstimate& estimate() const { return estimate_; }
  const ExportPreview& preview() const { return *preview_; }
  // The warnings shown under the form.
  std::vector<ExportWarning> shownWarnings() const;

  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildContent();
  void buildSettingsPage();
  void buildProgressPage();
  void buildFinishedPage();
  void buildFailedPage();
  void buildFooter(SheetFrame& frame);
  PreviewFrame* addPreviewFrame(int width);
  void refreshPreview();
  void reestimate();
  void refreshForm();
  void refreshPhase();
  // Where the keys go when the page they were on has gone with the phase.
  void keepTheKeysOnThePage();
  // Gives the sheet the height of what it shows, now and once new rows have appeared.
  void fitToContent();
  void refreshProgress();
  void refreshHeader();
  void showInFolder();
  void openResult();

  Workspace& workspace_;
  ExportSettings settings_;
  ExportEstimate estimate_;

  QWidget* content_ = nullptr;  // everything but the outer layout
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QStackedLayout* pages_ = nullptr;
  ExportPreview* preview_ = nullptr;
  std::vector<PreviewFrame*> previewFrames_;  // one on each page that shows the picture

  // Settings page.
  QWidget* settingsPage_ = nullptr;
  QLabel* estimatedSize_ = nullptr;
  QLabel* lengthLine_ = nullptr;
  QLabel* sizeLine_ = nullptr;
  QLabel* rateLine_ = nullptr;
  QLabel* audioLine_ = nullptr;
  SymbolView* audioSymbol_ = nullptr;
  ExportForm* form_ = nullptr;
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
  QWidget* notifyAnswer_ = nullptr;  // the symbol and text that follow the user's answer
  SymbolView* notifySymbol_ = nullptr;
  QLabel* notifyRow_ = nullptr;
  BarButton* notifyButton_ = nullptr;
  QLabel* notifyNote_ = nullptr;
  // The finished movie the desktop found no application to open.
  std::optional<std::filesystem::path> unopened_;

  // Finished and failed pages.
  QWidget* finishedPage_ = nullptr;
  ElidedLabel* fileName_ = nullptr;
  ElidedLabel* folder_ = nullptr;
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
