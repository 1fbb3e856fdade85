#pragma once

// A collapsible inspector section: a header with chevron, title and (while collapsed) a
// summary, "Apply to All", reset and an optional accessory, over rows built only while the
// section is expanded. Whether it is collapsed lives in the shared preferences, so every
// window's section with the same id follows, across launches too.

#include <QWidget>
#include <functional>
#include <string>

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
  SectionTextButton* applyToAllButton() const { return applyToAll_; }
  IconButton* resetButton() const { return reset_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  InspectorSectionOptions options_;
  QWidget* header_;
  QWidget* disclosure_ = nullptr;
  SectionTextButton* applyToAll_ = nullptr;
  IconButton* reset_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* layout_;
};

}  // namespace quorvale::app
