#pragma once

// The Audio tab: the soundtrack's card (offline when its file cannot be read), its level, its
// timing and the offer to fit the clips to it, or an offer to choose one. Refreshed once per
// event-loop turn after the project changed, not while the tab is hidden; the file's readability is
// checked once per refresh.

#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "app/inspector/inspector_shared_views.hpp"
#include "app/inspector/tab_inspector.hpp"
#include "app/kit/kit_buttons.hpp"
#include "core/base/frame_rate.hpp"
#include "core/model/soundtrack.hpp"

class QLabel;
class QVBoxLayout;

namespace quorvale::app {

class IconToggle;
class InspectorButton;
class InspectorEmptyState;
class InspectorNote;
class SectionHost;
class SliderField;
class Workspace;

// The card's first row: a green tile with the file's state (a waveform, crossed out while muted,
// a warning while the file can't be read) beside the file's name and its details.
class SoundtrackCardRow : public TileRow {
 public:
  explicit SoundtrackCardRow(QWidget* parent = nullptr);
  void setSoundtrack(const QString& fileName, const QString& detail, bool offline, bool muted);
  std::string symbol() const;
  QColor tileFill() const;

 protected:
  void paintTile(QPainter& painter, const QRectF& tile) const override;

 private:
  bool offline_ = false;
  bool muted_ = false;
};

class AudioInspector : public TabInspector {
  Q_OBJECT

 public:
  explicit AudioInspector(Workspace& workspace, QWidget* parent = nullptr);

  // "184.2 s long · starts at 3.50 s · muted".
  static QString detailText(const Soundtrack& soundtrack);
  // The latest start point a slider offers: 0.1 s before the end, at least 0.01 s.
  static double startLimit(const Soundtrack& soundtrack);
  // The file's length after the start point, never negative.
  static double playableSeconds(const Soundtrack& soundtrack);
  // "from 3.5 s · loops", or "From the start".
  static QString timingSummary(const Soundtrack& soundtrack);
  // How the audio after the start point compares with the video's length.
  static QString lengthNote(double audioSeconds, double videoSeconds, bool loop);
  // About how long each clip is once `frames` are spread over `clips`: "7.7 frames", "3.0 s".
  static QString perClipText(std::int64_t frames, std::int64_t clips, const FrameRate& rate);

  InspectorEmptyState* emptyState() const { return empty_; }
  QWidget* card() const { return card_; }
  SoundtrackCardRow* cardFile() const { return file_; }
  bool showsOffline() const { return offline_; }
  SectionHost* level() const { return level_; }
  SectionHost* timing() const { return timing_; }
  SectionHost* fit() const { return fit_; }
  InspectorButton* fitButton() const { return fitButton_; }
  void refreshNow() override;

 protected:
 private:
  QWidget* makeLevelRows();
  // Timing and Fit to Audio, beside in their own file.
  void addTimingAndFit();
  QWidget* makeTimingRows();
  QWidget* makeFitRows();
  SliderField* makeStartSlider(double limit);
  void refreshTimingAndFit(const Soundtrack& soundtrack);

  Workspace& workspace_;
  QVBoxLayout* layout_;
  InspectorEmptyState* empty_;
  QWidget* card_;
  SoundtrackCardRow* file_;
  SectionHost* level_;
  SectionHost* timing_ = nullptr;
  SectionHost* fit_ = nullptr;
  bool offline_ = false;

  QPointer<SliderField> volume_;
  QPointer<IconToggle> mute_;
  QPointer<QLabel> muteCaption_;
  QPointer<SliderField> startAt_;
  QPointer<SliderField> fadeIn_;
  QPointer<SliderField> fadeOut_;
  QPointer<IconToggle> loop_;
  QPointer<InspectorNote> lengthNote_;
  QPointer<QWidget> fitHolder_;
  QPointer<InspectorButton> fitButton_;
  QPointer<InspectorNote> fitNote_;
};

}  // namespace quorvale::app
