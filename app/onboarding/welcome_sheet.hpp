#pragma once

// The four-page welcome sheet of a first launch: what is being made, the canvas shape and
// rate, the panels of the window and five keys, and the three ways to start. It only shows the
// window's welcome model and calls the workspace's welcome operations; it closes when the
// workspace says the flow has ended. Always 950 × 685, whatever the text size; it can't be
// closed except through its own choices (Esc is Skip Setup).

#include <QDialog>
#include <QPointer>

#include "app/workspace/welcome_flow.hpp"

class QVBoxLayout;
class QLabel;

namespace quorvale::app {

class Workspace;
class StepIndicator;
class BarButton;

class WelcomeSheet : public QDialog {
  Q_OBJECT

 public:
  static constexpr int sheetWidth = 950;
  static constexpr int sheetHeight = 685;

  WelcomeSheet(Workspace& workspace, QWidget* parent);

  // Page texts, fixed data.
  static QString title(WelcomePage page);
  static QString subtitle(WelcomePage page);
  // The shape page's lines and the start page's summary, as shown.
  static QString sizeLine(CanvasShape shape);
  static QString fitLine(const ProjectSetup& setup);
  static QString rateNote(std::optional<ProjectTemplate> projectTemplate);
  static QString setupSummary(const ProjectSetup& setup);
  static QString setupSummaryLabel(const ProjectSetup& setup);

  QWidget* pageView() const { return page_; }
  BarButton* continueButton() const { return continue_; }

  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void refreshFooter();
  QWidget* makePage(WelcomeModel& model);
  QWidget* makeIntentPage(WelcomeModel& model);
  QWidget* makeShapePage(WelcomeModel& model);
  QWidget* makeWorkspacePage();
  QWidget* makeStartPage(WelcomeModel& model);
  QWidget* makeTextSizePicker();
  void presentationChanged();

  Workspace& workspace_;
  WelcomeFlow& flow_;
  QPointer<WelcomeModel> model_;
  QWidget* content_ = nullptr;
  QWidget* page_ = nullptr;
  StepIndicator* indicator_ = nullptr;
  BarButton* back_ = nullptr;
  BarButton* continue_ = nullptr;
  bool finished_ = false;
};

}  // namespace quorvale::app
