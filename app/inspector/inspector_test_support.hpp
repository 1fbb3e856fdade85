#pragma once

// The inspector panel shown on one tab over a test workspace, and typing into its fields.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include "app/inspector/inspector_panel.hpp"
#include "app/kit/number_field.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/themed_slider.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app::testing {

struct ShownTab {
  ShownTab(Workspace& workspace, InspectorTab tab) : panel(workspace) {
    workspace.showInspectorTab(tab);
    panel.resize(320, 1400);
    panel.show();
    processPendingEvents();
  }
  template <class T>
  T* find(const QString& name) const {
    return panel.findChild<T*>(name);
  }
  template <class T>
  T* content(InspectorTab tab) const {
    return static_cast<T*>(panel.tabContent(tab));
  }
  InspectorPanel panel;
};

// Types the text and Return into the field, then lets the panel refresh.
inline void typeInto(NumberField* field, const QString& text) {
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
  processPendingEvents();
}

inline void click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton);
  processPendingEvents();
}

// A press near one end of the slider, two moves and a release near the other end.
inline void drag(SliderField* field, double from, double to) {
  ASSERT_NE(field, nullptr);
  ThemedSlider* slider = field->slider();
  const auto at = [slider](double share) {
    return QPoint(static_cast<int>(slider->width() * share), slider->height() / 2);
  };
  QTest::mousePress(slider, Qt::LeftButton, {}, at(from));
  QTest::mouseMove(slider, at((from + to) / 2));
  QTest::mouseMove(slider, at(to));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, at(to));
  processPendingEvents();
}

// The open file dialog that has no window of its own to sit on.
inline QFileDialog* openFileDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
      return dialog;
  return nullptr;
}

}  // namespace quorvale::app::testing
