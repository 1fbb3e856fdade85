#pragma once

// The chrome every sheet shares: a header (title, optional subtitle), a body the sheet fills,
// and a footer row of buttons at the right. Each sheet passes its own measurements, so moving
// a sheet onto the frame changes none of its pixels. Esc and the Cancel role reject the
// dialog; the default role is the button Return presses.

#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvale::app {

struct SheetFrameMeasures {
  int width = 0;  // points before scaling; 0 leaves the width to the content
  int margin = 20;
  int spacing = 14;
  double titlePoints = 13;
  double subtitlePoints = 11;
  bool operator==(const SheetFrameMeasures&) const = default;
};

enum class SheetButtonRole { cancel, defaultAction, other };

class SheetFrame {
 public:
  // Lays `sheet` out on the panel background and gives it `title`.
  SheetFrame(QDialog& sheet, const QString& title, const SheetFrameMeasures& measures = {});

  QLabel* title() const { return title_; }
  // The secondary, word-wrapped line under the title, made on first use.
  QLabel* subtitle();
  // Where the sheet puts its own rows, between the header and the footer.
  QVBoxLayout* body() const { return body_; }
  // Appends `button` to the footer, right-aligned in call order.
  QPushButton* addButton(QPushButton* button, SheetButtonRole role);

 private:
  QDialog& sheet_;
  SheetFrameMeasures measures_;
  QVBoxLayout* column_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QHBoxLayout* footer_ = nullptr;
};

}  // namespace quorvale::app
