#pragma once

// The welcome sheet's own controls: the step indicator, the intent cards, the shape rows, the
// start options and the check row. The cards and rows are plain buttons: a click anywhere in
// them, or Space or Return while they have the focus, calls their action once and they change
// no model themselves; the page passes the new selection back. Each is a Tab stop with the
// focus ring, and the arrows move the focus among the buttons of its kind beside it (the
// cards, the shape rows, the start options). They follow the text size. To assistive
// technology the cards and the rows are radio buttons, checked while chosen.

#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <string>

#include "app/workspace/welcome_flow.hpp"
#include "core/model/canvas_shape.hpp"
#include "core/model/project_template.hpp"

class QPainter;

namespace quorvale::app {

class AspectGlyph;
class IntentArt;

// A clickable area that calls `action` once per click or per Space or Return, with a hover
// flag. Return on a choice already made goes on to the sheet, for its default button, since
// choosing it again would do nothing.
class WelcomeButton : public QWidget {
  Q_OBJECT

 public:
  explicit WelcomeButton(QWidget* parent = nullptr);
  std::function<void()> action;
  bool isHovering() const { return hovering_; }
  // A card or row that is the page's current choice.
  virtual bool isChosen() const { return false; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The ring inside `rect`, inset from its edge so that it stays apart from a selection's
  // outline drawn along that edge.
  void paintFocusRing(QPainter& painter, const QRectF& rect, double radius,
                      bool onAccent = false) const;

 private:
  // The button of the same kind, under the same parent, `step` places away in their order.
  WelcomeButton* neighbour(int step) const;
  bool hovering_ = false;
  bool pressed_ = false;
};

class StepIndicator : public QWidget {
  Q_OBJECT

 public:
  explicit StepIndicator(QWidget* parent = nullptr);
  // Animated unless `animated` is false (a sheet showing its first page).
  void setPage(WelcomePage page, bool animated = true);
  static QString text(WelcomePage page);
  // The capsules' frames at the end of any animation.
  std::vector<QRectF> capsuleFrames() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WelcomePage page_ = WelcomePage::intent;
  double progress_ = 0;  // the animated position of the long capsule, 0…3
  QVariantAnimation animation_;
};

class IntentCard : public WelcomeButton {
  Q_OBJECT

 public:
  IntentCard(ProjectTemplate projectTemplate, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  bool isChosen() const override { return selected_; }
  static QString name(ProjectTemplate projectTemplate);
  static QString description(ProjectTemplate projectTemplate);
  static QString summaryText(ProjectTemplate projectTemplate);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ProjectTemplate template_;
  bool selected_ = false;
  IntentArt* art_;
};

class ShapeRow : public WelcomeButton {
  Q_OBJECT

 public:
  ShapeRow(CanvasShape shape, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  bool isChosen() const override { return selected_; }
  static QString accessibleLabel(CanvasShape shape);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CanvasShape shape_;
  bool selected_ = false;
  AspectGlyph* glyph_;
};

class StartOption : public WelcomeButton {
  Q_OBJECT

 public:
  StartOption(std::string icon, QString title, QString detail, bool prominent,
              QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string icon_;
  QString title_;
  QString detail_;
  bool prominent_;
};

class CheckRow : public WelcomeButton {
  Q_OBJECT

 public:
  CheckRow(QString title, QWidget* parent = nullptr);
  void setOn(bool on);
  bool isOn() const { return on_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  bool on_ = false;
};

}  // namespace quorvale::app
