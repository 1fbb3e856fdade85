#pragma once

// A labelled row of an inspector: the label in a fixed column, the control taking the rest. A
// control sits at its own width unless its size policy gives it a horizontal stretch.

#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace quorvale::app {

class PropertyRow : public QWidget {
  Q_OBJECT

 public:
  // Top alignment is for taller controls: the label then lines up with their first line.
  PropertyRow(const QString& label, QWidget* control, Qt::Alignment alignment = Qt::AlignVCenter,
              QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  // At least the row height of the text size, and never less than the control needs.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
  QWidget* control() const { return control_; }

 private:
  void refresh();

  QLabel* label_;
  QWidget* control_;
  QHBoxLayout* layout_;
  Qt::Alignment alignment_;
};

}  // namespace quorvale::app
