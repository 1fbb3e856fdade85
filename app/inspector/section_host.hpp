#pragma once

// Keeps one inspector section in a layout and updates its header in place. The section's
// summary only shows while it is collapsed, when it has no rows, so a changed summary remakes
// the collapsed section and never a control being dragged or typed into; an expanded section
// keeps the summary for its next collapse.

#include <QObject>

#include <functional>

#include "app/kit/inspector_section.hpp"

class QVBoxLayout;

namespace quorvale::app {

class SectionHost : public QObject {
  Q_OBJECT

 public:
  // `options.content` builds the rows each time the section expands.
  // `makeAccessory`, when given, makes the header accessory for each section made (a remade
  // section takes its accessory with it).
  SectionHost(InspectorSectionOptions options, QVBoxLayout* layout, QObject* parent = nullptr,
              std::function<QWidget*()> makeAccessory = {});

  void setState(const QString& summary, bool canReset, bool canApplyToAll = true);
  InspectorSection* section() const { return section_; }
  const QString& summary() const { return options_.summary; }
  QWidget* accessory() const { return options_.headerAccessory; }
  void setVisible(bool visible);
  // A new title remakes the section, rows included: only for a change of what is inspected.
  void setTitle(const QString& title);

 private:
  void remakeIfStale();
  void remake();

  std::function<QWidget*()> makeAccessory_;
  InspectorSectionOptions options_;
  QVBoxLayout* layout_;
  InspectorSection* section_;  // a child of the layout's widget, which outlives this host
  QString shownSummary_;
};

}  // namespace quorvale::app
