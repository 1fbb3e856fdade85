#pragma once

// The Audio tab: the soundtrack's card (offline when its file cannot be read) and its level,
// or an offer to choose one. Refreshed once per event-loop turn after the project changed,
// not while the tab is hidden; the file's readability is checked once per refresh.

#include <QPointer>
#include <QWidget>

#include "app/inspector/tab_inspector.hpp"

#include "core/model/soundtrack.hpp"

class QLabel;
class QVBoxLayout;

namespace quorvale::app {

class IconToggle;
class InspectorEmptyState;
class SectionHost;
class SliderField;
class Workspace;


class AudioInspector : public TabInspector {
  Q_OBJECT

 public:
  explicit AudioInspector(Workspace& workspace, QWidget* parent = nullptr);

  // "184.2 s long · starts at 3.50 s · muted".
  static QString detailText(const Soundtrack& soundtrack);

  InspectorEmptyState* emptyState() const { return empty_; }
  QWidget* card() const { return card_; }
  QLabel* cardDetail() const { return detail_; }
  bool showsOffline() const { return offline_; }
  SectionHost* level() const { return level_; }
  void refreshNow() override;

 protected:

 private:
  QWidget* makeLevelRows();

  Workspace& workspace_;
  QVBoxLayout* layout_;
  InspectorEmptyState* empty_;
  QWidget* card_;
  QLabel* name_;
  QLabel* detail_;
  SectionHost* level_;
  bool offline_ = false;

  QPointer<SliderField> volume_;
  QPointer<IconToggle> mute_;
  QPointer<QLabel> muteCaption_;
};

}  // namespace quorvale::app
