#pragma once

// The chrome every sheet shares: a header (title, optional subtitle), a body the sheet fills,
// and a footer row of buttons at the right. Each sheet passes its own measurements, so moving
// a sheet onto the frame changes none of its pixels. Esc and the Cancel role reject the
// dialog; the default role is the button Return presses while no button has the focus.

#include <QMargins>
#include <QString>
#include <optional>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quorvale::app {

struct SheetFrameMeasures {
  int width = 0;  // points before scaling; 0 leaves the width to the content
  int margin = 20;
  int spacing = 14;
  double titlePoints = 13;
  double subtitlePoints = 11;
  bool operator==(const SheetFrameMeasures&) const = default;
};

// Chrome that runs edge to edge. The footer is a raised band across the full width, parted from
// the body by a separator: a row of its own, or drawn over the band's top row. With a height the
// header is a raised band too, over a separator, its subtitle on the title's baseline at the
// right, or (`subtitleUnderTitle`) under the title, the two kept together in the band's middle;
// without one it stands on the panel, the subtitle under the title. Heights and the width
// follow the text size; insets and gaps do not.
struct SheetBandMeasures {
  int width = 0;                // points before scaling; 0 leaves the width to the content
  int headerHeight = 0;         // points before scaling; 0 puts the header on the panel
  QMargins headerMargins = {};  // around the header's text
  int subtitleGap = 6;          // between the title and a subtitle under it
  QMargins bodyMargins = {};
  int footerHeight = 52;   // points before scaling
  int footerInset = 24;    // left and right of the footer's row
  int footerSpacing = -1;  // between the footer's items; -1 keeps the style's
  bool footerRuleOverBand = false;
  double titlePoints = 15;
  double subtitlePoints = 11;
  bool subtitleUnderTitle = false;  // in a header band
  bool operator==(const SheetBandMeasures&) const = default;
};

enum class SheetButtonRole { cancel, defaultAction, other };

class SheetFrame {
 public:
  // Lays `sheet` out on the panel background and gives it `title`, its window's title too
  // unless it has one.
  SheetFrame(QDialog& sheet, const QString& title, const SheetFrameMeasures& measures = {});
  // Lays out `surface` (the sheet, or a view that fills it) with edge-to-edge bands. Buttons
  // of the Cancel role reject the dialog the surface is in.
  SheetFrame(QWidget& surface, const QString& title, const SheetBandMeasures& measures);

  QLabel* title() const { return title_; }
  // The secondary, word-wrapped line under the title, made on first use.
  QLabel* subtitle();
  // Where the sheet puts its own rows, between the header and the footer.
  QVBoxLayout* body() const { return body_; }
  // Appends `button` to the footer, right-aligned in call order.
  QPushButton* addButton(QPushButton* button, SheetButtonRole role);
  // Appends `item` to the footer's left side, before the buttons' stretch.
  void addFooterItem(QWidget* item);
  // Puts a row above a stacked title (after any added before), with `gap` points under it.
  void addAboveTitle(QLayout* row, int gap);
  void addAboveTitle(QWidget* row, int gap);
  // Sets `mark` (a status symbol) before the title of a header band.
  void setHeaderMark(QWidget* mark);

 private:
  QWidget& sheet_;
  SheetFrameMeasures measures_;
  std::optional<SheetBandMeasures> bands_;
  QVBoxLayout* header_ = nullptr;      // the stacked header's column
  QHBoxLayout* headerBand_ = nullptr;  // the banded header's row
  QVBoxLayout* bandTitles_ = nullptr;  // in that row, a title with its subtitle under it
  int titleIndex_ = 0;
  int footerItems_ = 0;
  QVBoxLayout* column_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QHBoxLayout* footer_ = nullptr;
};

}  // namespace quorvale::app
