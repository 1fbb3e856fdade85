#pragma once

// A collapsible inspector section: a header with chevron, title and (while collapsed) a
// summary, "Apply to All", reset and an optional accessory, over rows built only while the
// section is expanded. Whether it is collapsed lives in the shared preferences, so every
// window's section with the same id follows, across launches too. A change slides the rows in
// or out and turns the chevron, easing out over 0.12 s. The header is a button for the
// keyboard (Tab, then Space or Return) and tells assistive technology "Expanded" or
// "Collapsed".

#include <QWidget>
#include <functional>
#include <string>

class QVariantAnimation;
class QVBoxLayout;

namespace quorvale::app {

class IconButton;
class SectionTextButton;

struct InspectorSectionOptions {
  std::string id;  // "clip.timing"
  QString title;
  QString summary;
  std::function<void()> applyToAll;  // absent hides the button
  bool canApplyToAll = true;
  QString applyToAllHelp = QStringLiteral("Apply these settings to every clip");
  std::function<void()> reset;  // absent hides the button
  bool canReset = true;
  QWidget* headerAccessory = nullptr;
  // Builds the rows; called each time the section expands, never while collapsed.
  std::function<QWidget*()> content;
};

class InspectorSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr int motionMilliseconds = 120;

  explicit InspectorSection(InspectorSectionOptions options, QWidget* parent = nullptr);

  bool isCollapsed() const;
  // What a click on the header does.
  void toggle();
  // The header's title (and the reset button's help) and the summary shown while collapsed.
  void setTitle(const QString& title);
  void setSummary(const QString& summary);
  const QString& title() const { return options_.title; }
  const QString& summary() const { return options_.summary; }
  QWidget* content() const { return content_; }
  QWidget* header() const { return header_; }
  // The chevron, title and summary: the header's button.
  QWidget* disclosure() const { return disclosure_; }
  // Rows of a section just collapsed, still sliding away; gone when the motion ends.
  QWidget* leavingContent() const { return leaving_; }
  bool isMoving() const;
  // The chevron's turn in degrees: 0 pointing right, 90 pointing down.
  double chevronAngle() const;
  SectionTextButton* applyToAllButton() const { return applyToAll_; }
  IconButton* resetButton() const { return reset_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  double motionProgress() const;
  void stepMotion();
  void endMotion();

  InspectorSectionOptions options_;
  QWidget* header_;
  QWidget* disclosure_ = nullptr;
  SectionTextButton* applyToAll_ = nullptr;
  IconButton* reset_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* leaving_ = nullptr;
  QVBoxLayout* layout_;
  QVariantAnimation* motion_;
  bool shownCollapsed_ = false;
};

}  // namespace quorvale::app
