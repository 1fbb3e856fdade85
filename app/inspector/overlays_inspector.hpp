#pragma once

// The Overlays tab: the burn-in line and the watermark, each switched on and off from its
// section header and typed into with one step per pause. A field being typed in keeps its
// text and cursor while the project echoes the edit.

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quorvale::app {

class InspectorTextField;
class MiniSwitch;
class SectionHost;
class Workspace;

class OverlaysInspector : public QWidget {
  Q_OBJECT

 public:
  explicit OverlaysInspector(Workspace& workspace, QWidget* parent = nullptr);

  SectionHost* burnIn() const { return burnIn_; }
  SectionHost* watermark() const { return watermark_; }
  void refreshNow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleRefresh();
  QWidget* makeBurnInRows();
  QWidget* makeWatermarkRows();

  Workspace& workspace_;
  QVBoxLayout* layout_;
  SectionHost* burnIn_;
  SectionHost* watermark_;
  bool dirty_ = true;
  bool scheduled_ = false;

  QPointer<InspectorTextField> burnInText_;
  QPointer<InspectorTextField> watermarkText_;
};

}  // namespace quorvale::app
