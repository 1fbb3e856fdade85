#pragma once

// "Preferences": the application's three settings in one non-modal window, bound to the
// preferences every window reads, so a change reaches all of them at once. A change goes
// through the setting's setter, which writes its key; the controls follow the preferences back,
// also when something else changed them.

#include <QDialog>
#include <QPointer>

class QCheckBox;

namespace quorvale::app {

class Preferences;
class SegmentedPicker;

class PreferencesWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int fixedWidth = 440;

  explicit PreferencesWindow(Preferences& preferences, QWidget* parent = nullptr);

  SegmentedPicker& textSizePicker() const { return *textSize_; }
  QCheckBox& addImportsSwitch() const { return *addImports_; }
  QCheckBox& snappingSwitch() const { return *snapping_; }

 private:
  void refresh();

  QPointer<Preferences> preferences_;
  SegmentedPicker* textSize_;
  QCheckBox* addImports_;
  QCheckBox* snapping_;
};

}  // namespace quorvale::app
