#pragma once

// Keeps one inspector section in a layout and updates its header in place: the summary (shown
// while the section is collapsed), the reset and apply-to-all states and the title.

#include <QObject>
#include <functional>

#include "app/kit/inspector_section.hpp"

class QVBoxLayout;

namespace quorvale::app {

class SectionHost : public QObject {
  Q_OBJECT

 public:
  // `options.content` builds the rows each time the section expands; `makeAccessory`, when
  // given, makes the header accessory.
  SectionHost(InspectorSectionOptions options, QVBoxLayout* layout, QObject* parent = nullptr,
              std::function<QWidget*()> makeAccessory = {});

  void setState(const QString& summary, bool canReset, bool canApplyToAll = true);
  InspectorSection* section() const { return section_; }
  const QString& summary() const { return options_.summary; }
  QWidget* accessory() const { return options_.headerAccessory; }
  void setVisible(bool visible);
  void setTitle(const QString& title);

 private:
  InspectorSectionOptions options_;
  InspectorSection* section_;  // a child of the layout's widget, which outlives this host
};

}  // namespace quorvale::app
