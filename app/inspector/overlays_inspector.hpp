#pragma once

// The Overlays tab: the burn-in line and the watermark, each switched on and off from its
// section header and typed into with one step per pause. A field being typed in keeps its
// text and cursor while the project echoes the edit.

#include <QPointer>
#include <QWidget>

#include "app/inspector/tab_inspector.hpp"

class QVBoxLayout;

namespace quorvale::app {

class InspectorTextField;
class MiniSwitch;
class SectionHost;
class Workspace;

class OverlaysInspector : public TabInspector {
  Q_OBJECT

 public:
  explicit OverlaysInspector(Workspace& workspace, QWidget* parent = nullptr);

  SectionHost* burnIn() const { return burnIn_; }
  SectionHost* watermark() const { return watermark_; }
  void refreshNow() override;

 protected:

 private:
  QWidget* makeBurnInRows();
  QWidget* makeWatermarkRows();

  Workspace& workspace_;
  QVBoxLayout* layout_;
  SectionHost* burnIn_;
  SectionHost* watermark_;

  QPointer<InspectorTextField> burnInText_;
  QPointer<InspectorTextField> watermarkText_;
};

}  // namespace quorvale::app
