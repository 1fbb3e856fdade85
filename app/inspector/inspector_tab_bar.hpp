#pragma once

// The row of four tabs over the inspector: each a painted button sharing the bar's width, with
// its title, an optional badge (a count on a capsule or a dot) and an underline while on.

#include <QAbstractButton>
#include <QWidget>
#include <array>

#include "core/editor/inspector_tab.hpp"

namespace quorvale::app {

class Workspace;

class InspectorTabButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit InspectorTabButton(const QString& title, QWidget* parent = nullptr);

  void setOn(bool on);
  bool isOn() const { return on_; }
  // Empty: no badge; "•": a dot; any other text: the text on a capsule.
  void setBadge(const QString& badge);
  QString badge() const { return badge_; }
  bool isHovering() const { return hovering_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool on_ = false;
  bool hovering_ = false;
  QString badge_;
};

class InspectorTabBar : public QWidget {
  Q_OBJECT

 public:
  explicit InspectorTabBar(Workspace& workspace, QWidget* parent = nullptr);

  InspectorTabButton* button(InspectorTab tab) const {
    return buttons_.at(static_cast<std::size_t>(tab));
  }
  // Reads the tab, the selection and the project into the buttons.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void applyHeight();

  Workspace& workspace_;
  std::array<InspectorTabButton*, 4> buttons_{};
};

}  // namespace quorvale::app
