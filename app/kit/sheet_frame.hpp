#pragma once

// The chrome every sheet shares: a header (title, optional subtitle), a body the sheet fills,
// and a footer row of buttons at the right. Each sheet passes its own measurements, so moving
// a sheet onto the frame changes none of its pixels. Esc and the Cancel role reject the
// dialog; the default role is the button Return presses.
//
// A banded sheet stands its header and footer on raised bars of fixed heights, ruled off from
// the body by separator lines, and runs its body from edge to edge.

#include <QString>
#include <optional>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quorvale::app {

// Where a banded header sets its subtitle: under the title (wrapping), or on the title's line
// at the far end (one line).
enum class SubtitlePlacement { below, trailing };

// The bars of a banded sheet. Heights are points before scaling; spacings do not scale. The
// frame's margin is the bars' inset at the left and the right.
struct SheetBands {
  int headerHeight = 48;
  int footerHeight = 52;
  int headerSpacing = 10;  // between the mark, the title and a trailing subtitle
  int footerSpacing = 8;
  int subtitleGap = 3;  // between the title and a subtitle below it
  SubtitlePlacement subtitle = SubtitlePlacement::below;
  bool operator==(const SheetBands&) const = default;
};

struct SheetFrameMeasures {
  int width = 0;  // points before scaling; 0 leaves the width to the content
  int margin = 20;
  int spacing = 14;
  double titlePoints = 13;
  double subtitlePoints = 11;
  std::optional<SheetBands> bands = std::nullopt;  // none: one column inside the margin
  bool operator==(const SheetFrameMeasures&) const = default;
};

enum class SheetButtonRole { cancel, defaultAction, other };

class SheetFrame {
 public:
  // Lays `sheet` out on the panel background and gives it `title`.
  SheetFrame(QDialog& sheet, const QString& title, const SheetFrameMeasures& measures = {});
  // The same frame laid out on `host`, a widget of `sheet` that the sheet can delete and build
  // again (at a new text size) while the sheet itself stays.
  SheetFrame(QDialog& sheet, QWidget& host, const QString& title,
             const SheetFrameMeasures& measures = {});

  QLabel* title() const { return title_; }
  // The secondary line, made on first use: word-wrapped under the title, or one line at the
  // far end of a banded header's row when its bands say so.
  QLabel* subtitle();
  // Where the sheet puts its own rows, between the header and the footer.
  QVBoxLayout* body() const { return body_; }
  // Appends `button` to the footer, right-aligned in call order.
  QPushButton* addButton(QPushButton* button, SheetButtonRole role);
  // Appends `widget` (a button or a note) to the footer's left end, in call order. A button
  // there never takes Return from the default button.
  QWidget* addFooterLeading(QWidget* widget);
  // Sets `mark` (a status symbol) before the title of a banded header.
  void setHeaderMark(QWidget* mark);

 private:
  QDialog& sheet_;
  SheetFrameMeasures measures_;
  QVBoxLayout* column_ = nullptr;
  QHBoxLayout* headerRow_ = nullptr;  // banded only
  QVBoxLayout* titles_ = nullptr;     // banded only: the title and a subtitle below it
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QHBoxLayout* footer_ = nullptr;
  int leading_ = 0;  // widgets before the footer's stretch
};

}  // namespace quorvale::app
