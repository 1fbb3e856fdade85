/*
 * Shows a row of round colour swatches, a marker for a colour none of them has, and a wheel button
 * that opens the colour dialog. A click only reports through onChange; the chosen mark moves when
 * the owner answers with setColor, which refreshes the discs and lays the row out again. All rows
 * share one QColorDialog, and a single binding says which row its colours go to. Opening the
 * dialog from a row replaces that binding, and hiding or destroying the bound row ends it. The
 * naming functions supply tooltips and the wording for screen readers.
 */
#include "app/kit/color_swatches.hpp"

#include <QAbstractButton>
#include <QConicalGradient>
#include <QPainter>
#include <cmath>
#include <utility>

#include "app/kit/accessibility.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

QColor qColour(const RGBA& c) {
  return QColor::fromRgbF(static_cast<float>(double(c.red)), static_cast<float>(double(c.green)),
                          static_cast<float>(double(c.blue)), static_cast<float>(double(c.alpha)));
}

// Allows for small rounding differences: each channel may differ by less than 0.01, so 2/255
// (0.0078) still matches and 3/255 (0.0118) does not. Alpha is not compared.
bool within(const RGBA& a, const RGBA& b) {
  return std::abs(double(a.red) - double(b.red)) < 0.01 &&
         std::abs(double(a.green) - double(b.green)) < 0.01 &&
         std::abs(double(a.blue) - double(b.blue)) < 0.01;
}

QString nameOf(const RGBA& c) {
  return colorName(c.red, c.green, c.blue);
}

QString spokenNameOf(const RGBA& c) {
  return spokenColourName(c.red, c.green, c.blue);
}

// A round button whose look comes from a callback, so swatches, marker and wheel share hit testing
// and focus ring. The callback runs at paint time and reads the row's state then, which is why a
// plain update() is enough to show a new selection.
class Disc : public QAbstractButton {
 public:
  using Painter = std::function<void(QPainter&, const QRectF&)>;
  Disc(QWidget* parent, Painter paint) : QAbstractButton(parent), paint_(std::move(paint)) {
    // Focus is off by default; the row calls takeKeyboardFocus for the swatches and the wheel
    // button but not for the marker.
    setFocusPolicy(Qt::NoFocus);
    setKitAccessibleRole(this, KitRole::button);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter, QRectF(rect()));
    // Light, with a dark line inside: the accent ring is the chosen swatch's, and beside an
    // amber fill an accent ring would not show.
    paintFocusRing(painter, this, QRectF(rect()), width() / 2.0, true);
  }
  // Only the circle takes clicks.
  bool hitButton(const QPoint& pos) const override {
    // The reach is the radius less the 2 pixels by which the painted circle is inset. In a 19
    // pixel disc the centre is 9.5 and the reach 7.5, so (3, 9) hits and the corner (0, 0), about
    // 13.4 away, misses.
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return std::hypot(d.x(), d.y()) <= width() / 2.0 - 2;
  }

 private:
  Painter paint_;
};

void paintSwatch(QPainter& painter, const QRectF& r, const QColor& fill, bool selected) {
  const QRectF circle = r.adjusted(2, 2, -2, -2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(circle);
  painter.setPen(QPen(QColor(255, 255, 255, 46), 1));
  painter.setBrush(Qt::NoBrush);
  // Half a pixel inward puts the 1 pixel outline wholly inside the fill; the faint white keeps a
  // dark swatch visible on a dark panel.
  painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
  if (selected) {
    painter.setPen(QPen(Theme::accent, 1.5));
    // The inset is half the 1.5 pixel pen, so the ring touches the widget's edge without being
    // clipped, and it stays outside the fill.
    painter.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
  }
}

// The row that receives the dialog's colours, and its callback. The QPointer turns null when the
// row dies, but the callback stays until the binding is reset, so a null row with a callback marks
// a leftover binding.
struct Binding {
  QPointer<ColorSwatches> row;
  std::function<void(RGBA)> onColour;
};

Binding& binding() {
  static Binding b;
  return b;
}

}  // namespace

const std::vector<NamedSwatch>& defaultSwatches() {
  static const std::vector<NamedSwatch> swatches{
      {RGBA::white(), "White"},           {RGBA::fromHex(0xF5D76E), "Yellow"},
      {RGBA::fromHex(0xF5A524), "Amber"}, {RGBA::fromHex(0x8EC9FF), "Sky Blue"},
      {RGBA::fromHex(0x111111), "Black"},
  };
  return swatches;
}

// Channels are expected from 0 to 1 and are cut down to whole steps, not rounded, on both sides of
// the comparison. A swatch's name needs all three steps equal, which is stricter than within().
// Otherwise the result is a code: 0.5, 0, 1 gives 127, 0, 255 and so "#7F00FF".
QString colorName(double red, double green, double blue) {
  const int r = static_cast<int>(red * 255), g = static_cast<int>(green * 255),
            b = static_cast<int>(blue * 255);
  for (const auto& swatch : defaultSwatches()) {
    if (static_cast<int>(double(swatch.colour.red) * 255) == r &&
        static_cast<int>(double(swatch.colour.green) * 255) == g &&
        static_cast<int>(double(swatch.colour.blue) * 255) == b)
      return QString::fromUtf8(swatch.name);
  }
  return QStringLiteral("#%1%2%3")
      .arg(r, 2, 16, QLatin1Char('0'))
      .arg(g, 2, 16, QLatin1Char('0'))
      .arg(b, 2, 16, QLatin1Char('0'))
      .toUpper();
}

QString spokenColourName(double red, double green, double blue) {
  const QString name = colorName(red, green, blue);
  // A leading "#" is the only sign that colorName found no name, so a swatch name must not begin
  // with one.
  if (!name.startsWith(QLatin1Char('#'))) return name;
  // Any other colour as a person names it: its hue, lighter or darker, or a grey. A reader
  // saying a code or the name of a part of the interface tells the user nothing of the colour.
  const QColor c(static_cast<int>(red * 255), static_cast<int>(green * 255),
                 static_cast<int>(blue * 255));
  const double lightness = c.lightnessF();
  const double saturation = c.hslSaturationF();
  // Near black or white the hue can hardly be seen, so these two answers come before any test of
  // saturation or hue.
  if (lightness < 0.06) return QStringLiteral("Black");
  if (lightness > 0.96) return QStringLiteral("White");
  // Greys must be settled before the hue is read: QColor gives a hue of -1 for a colour without
  // one, and that would pass the first bound below as red.
  if (saturation < 0.15) {
    if (lightness < 0.25) return QStringLiteral("Very dark grey");
    if (lightness < 0.45) return QStringLiteral("Dark grey");
    if (lightness < 0.65) return QStringLiteral("Grey");
    if (lightness < 0.85) return QStringLiteral("Light grey");
    return QStringLiteral("Very light grey");
  }
  const int hue = c.hslHue();
  // Upper bounds in degrees, exclusive and in rising order, because the first one above the hue
  // wins: 36 passes 15 and stops at 40, orange. Red stands at both ends since the hue circle
  // closes there.
  static const std::pair<int, const char*> hues[] = {
      {15, "red"},   {40, "orange"},  {65, "yellow"},  {80, "lime"},  {160, "green"}, {195, "cyan"},
      {250, "blue"}, {280, "violet"}, {320, "purple"}, {345, "pink"}, {360, "red"}};
  QString hueName;
  for (const auto& [upTo, named] : hues) {
    if (hue < upTo) {
      hueName = QString::fromLatin1(named);
      break;
    }
  }
  if (hueName.isEmpty()) hueName = QStringLiteral("red");
  // Dark orange and yellow read as brown.
  if ((hueName == QLatin1String("orange") || hueName == QLatin1String("yellow")) &&
      lightness < 0.35)
    hueName = QStringLiteral("brown");
  // Channels of about 128, 64 and 0 have hue 30 and lightness 0.25: orange turns to brown, the
  // shade is dark, and the result is "Dark brown".
  QString shade = lightness < 0.3    ? QStringLiteral("dark ")
                  : lightness > 0.75 ? QStringLiteral("light ")
                                     : QString();
  // Saturation from 0.15 up to 0.35 lands here, as anything lower was already named a grey. The
  // word follows the lightness, as in "Light greyish blue".
  if (saturation < 0.35) shade += QStringLiteral("greyish ");
  const QString spoken = shade + hueName;
  return spoken.left(1).toUpper() + spoken.mid(1);
}

ColorSwatches::ColorSwatches(const QString& label, std::vector<RGBA> swatches, QWidget* parent)
    : QWidget(parent), swatches_(std::move(swatches)) {
  setAccessibleName(label);
  setKitAccessibleRole(this, KitRole::group);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  for (std::size_t i = 0; i < swatches_.size(); ++i) {
    const int index = static_cast<int>(i);
    // Captures the index and looks up the colour and the selection at each paint, so the disc
    // holds no copy that could go stale.
    auto* button = new Disc(this, [this, index](QPainter& p, const QRectF& r) {
      paintSwatch(p, r, qColour(swatches_[static_cast<std::size_t>(index)]),
                  selectedSwatch() == index);
    });
    takeKeyboardFocus(button);
    button->setToolTip(nameOf(swatches_[i]));
    button->setAccessibleName(spokenNameOf(swatches_[i]));
    // Reports the swatch's own colour, even when it is already chosen, and leaves colour_ alone.
    connect(button, &QAbstractButton::clicked, this, [this, index] {
      if (onChange) onChange(swatches_[static_cast<std::size_t>(index)]);
    });
    swatchButtons_.push_back(button);
  }
  // Drawn with the ring each time, because the marker is visible only when it stands for the
  // current colour.
  marker_ = new Disc(this, [this](QPainter& p, const QRectF& r) {
    if (const auto c = colour_.value()) paintSwatch(p, r, qColour(*c), true);
  });
  marker_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The marker takes no clicks; pressed by assistive technology it chooses its colour again,
  // as a click on a chosen swatch does.
  setKitAccessiblePress(marker_, [this] {
    if (const auto c = colour_.value(); c && onChange) onChange(*c);
  });
  setKitAccessibleSelected(marker_, true);
  custom_ = new Disc(this, [this](QPainter& p, const QRectF& r) {
    const QRectF circle = r.adjusted(2, 2, -2, -2);
    QConicalGradient wheel(circle.center(), 0);
    const QColor hues[] = {Qt::red,  Qt::yellow,          Qt::green, Qt::cyan,
                           Qt::blue, QColor(128, 0, 128), Qt::red};
    // Seven stops at sixths of the turn, red at both 0 and 1, so the wheel closes without a seam.
    for (int i = 0; i < 7; ++i) wheel.setColorAt(i / 6.0, hues[i]);
    p.setPen(Qt::NoPen);
    p.setBrush(wheel);
    p.drawEllipse(circle);
    p.setBrush(Theme::panel);
    // Covers the middle with the panel colour, leaving a 4 pixel band of hues around the plus
    // sign.
    p.drawEllipse(circle.adjusted(4, 4, -4, -4));
    const double plus = currentSizes().font(6.5);
    paintSymbol(p, custom_, "plus", circle, plus, Theme::textSecondary);
  });
  takeKeyboardFocus(custom_);
  custom_->setToolTip(QStringLiteral("Custom colour\u2026"));
  custom_->setAccessibleName(label + QStringLiteral(": choose a custom colour"));
  connect(static_cast<QAbstractButton*>(custom_), &QAbstractButton::clicked, this,
          &ColorSwatches::openColourDialog);
  // Sets the state without a colour and does the first layout. It must come after the marker and
  // the wheel button are created, since place() moves both.
  setColor(Mixed<RGBA>());
  followTextScale(this, [this] { place(); });
}

ColorSwatches::~ColorSwatches() {
  ColourDialogBinding::releaseRow(this);
}

// Gives the first matching swatch, so of two nearly equal ones only the earlier is marked. The
// result -1 means either no single colour or one that no swatch has; showsMarker() checks value()
// to tell them apart.
int ColorSwatches::selectedSwatch() const {
  const auto c = colour_.value();
  if (!c) return -1;
  for (std::size_t i = 0; i < swatches_.size(); ++i)
    if (within(*c, swatches_[i])) return static_cast<int>(i);
  return -1;
}

bool ColorSwatches::showsMarker() const {
  return colour_.value() && selectedSwatch() < 0;
}

// Does not call onChange, so an owner may call it from that callback without a loop. Without a
// single colour the marker keeps its old name, which does no harm as place() hides it. The row
// itself is repainted too, because it draws the word "Mixed".
void ColorSwatches::setColor(Mixed<RGBA> colour) {
  colour_ = colour;
  for (std::size_t i = 0; i < swatchButtons_.size(); ++i) {
    setKitAccessibleSelected(swatchButtons_[i], selectedSwatch() == static_cast<int>(i));
    swatchButtons_[i]->update();
  }
  if (const auto c = colour_.value()) {
    marker_->setToolTip(nameOf(*c));
    marker_->setAccessibleName(QStringLiteral("Custom colour ") + spokenNameOf(*c));
  }
  place();
  update();
}

void ColorSwatches::openColourDialog() {
  // Takes the first value, so a mixed row can still open the dialog at one of its colours; with no
  // value at all it starts at white.
  const RGBA start = colour_.firstValue().value_or(RGBA::white());
  // The dialog can outlast the row, so the callback holds a weak pointer and does nothing once the
  // row is gone.
  QPointer<ColorSwatches> self(this);
  ColourDialogBinding::present(this, start, [self](RGBA c) {
    ColorSwatches* row = self.data();
    if (row == nullptr) return;
    // Calls a copy, since the handler may replace onChange or destroy the row while it runs.
    const std::function<void(RGBA)> call = row->onChange;
    if (call) call(c);
  });
}

// Must agree with the steps in place(). If length(15) is 15 a disc is 19 wide, so five swatches
// and the wheel need 6 × 19 + 5 × 4 = 134; the marker adds 23, and the word "Mixed" 44.
QSize ColorSwatches::sizeHint() const {
  const int side = currentSizes().length(15) + 4;
  const int count = static_cast<int>(swatches_.size()) + (showsMarker() ? 1 : 0) + 1;
  int w = count * side + (count - 1) * 4;
  if (colour_.isMixed()) w += 4 + 40;
  return {w, side};
}

void ColorSwatches::resizeEvent(QResizeEvent*) {
  place();
}

// Sets the discs from the left, centred in height. A hidden marker takes no slot, so the wheel
// button moves one step when the marker comes or goes; updateGeometry() then tells the layout that
// the hint may have changed.
void ColorSwatches::place() {
  const int side = currentSizes().length(15) + 4;
  int x = 0;
  const int y = (height() - side) / 2;
  for (QWidget* b : swatchButtons_) {
    b->setGeometry(x, y, side, side);
    x += side + 4;
  }
  marker_->setVisible(showsMarker());
  if (showsMarker()) {
    marker_->setGeometry(x, y, side, side);
    x += side + 4;
  }
  custom_->setGeometry(x, y, side, side);
  updateGeometry();
}

void ColorSwatches::paintEvent(QPaintEvent*) {
  if (!colour_.isMixed()) return;
  QPainter painter(this);
  painter.setFont(KitFonts::font(this, currentSizes().font(10.5), FontWeight::regular, true));
  painter.setPen(Theme::textTertiary);
  // QRect::right() is the last pixel inside the disc, so adding 5 leaves the 4 pixel gap that
  // sizeHint() counts.
  const int left = custom_->geometry().right() + 5;
  painter.drawText(QRect(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Mixed"));
}

void ColorSwatches::hideEvent(QHideEvent* event) {
  // Another tab or a collapsed section took the row away: its colours stop here.
  ColourDialogBinding::releaseRow(this);
  QWidget::hideEvent(event);
}

// Creates the dialog on first use, and again should it have been deleted, which the QPointer
// notices. It has no buttons to confirm with: each change of colour goes straight to the bound
// row.
QColorDialog& ColourDialogBinding::dialog() {
  static QPointer<QColorDialog> instance;
  if (!instance) {
    instance = new QColorDialog;
    instance->setOptions(QColorDialog::NoButtons);
    instance->setAttribute(Qt::WA_ShowWithoutActivating);
    instance->setWindowTitle(QStringLiteral("Colours"));
    QObject::connect(instance, &QColorDialog::currentColorChanged, instance, [](const QColor& c) {
      const Binding& b = binding();
      if (!b.row || !b.onColour) return;
      // An invalid colour becomes white, other colour models are converted to RGB, and the result
      // is reported fully opaque.
      const QColor srgb = c.isValid() ? c.toRgb() : QColor(Qt::white);
      // The callback may lead to present() or releaseRow(), which replace the binding; the copy
      // keeps the running function alive.
      const auto call = b.onColour;
      call(RGBA(srgb.redF(), srgb.greenF(), srgb.blueF(), 1.0));
    });
  }
  return *instance;
}

void ColourDialogBinding::present(ColorSwatches* row, RGBA start,
                                  std::function<void(RGBA)> onColour) {
  QColorDialog& d = dialog();
  binding() = {};  // setting the colour below reaches no earlier row
  d.setCurrentColor(QColor::fromRgbF(float(double(start.red)), float(double(start.green)),
                                     float(double(start.blue))));
  // Bound only after the start colour is set, because setting it emits currentColorChanged and the
  // new row would otherwise get its own colour back as a change.
  binding() = {row, std::move(onColour)};
  d.show();
  d.raise();
}

// Ends the binding if it belongs to this row, or if its row has died and left a callback behind.
// Any other row returns early, so hiding one row does not close the dialog another is using.
void ColourDialogBinding::releaseRow(const ColorSwatches* row) {
  Binding& b = binding();
  // A row being destroyed has already cleared its QPointer's target when QWidget's part runs;
  // compare the raw address so the binding goes whichever way the row left.
  if (b.row.data() != row && !(b.row.isNull() && b.onColour)) return;
  b = {};
  // Reached only when a binding was cleared, so a row that never opened the dialog does not create
  // it here.
  if (QColorDialog* d = &dialog(); d->isVisible()) d->hide();
}

// Null when no row is bound and also once the bound row has been destroyed.
const ColorSwatches* ColourDialogBinding::boundRow() {
  return binding().row.data();
}

}  // namespace quorvale::app
