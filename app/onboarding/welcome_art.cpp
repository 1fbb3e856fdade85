/*
 * Draws the onboarding pictures entirely in code, with one landscape scene as the shared building
 * block whose whole look follows from a single time value. Widgets call drawScene, which works out
 * the device pixels and takes the picture from a cache filled by SceneArt::paint. Geometry helpers
 * compute rectangles apart from painting, so the shape preview can blend two layouts while it
 * animates. The picture caches are function-level statics without locks, so these functions must
 * stay on one thread. A reference taken from SceneArt::image has to be used before the next call,
 * which may empty the cache.
 */
#include "app/onboarding/welcome_art.hpp"

#include <QGraphicsBlurEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

QPainterPath roundedPath(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

namespace SceneArt {
namespace {
// Half a sine wave: 0 at t = 0 and t = 1, and 1 at t = 0.5. Outside that range it can turn
// negative, which is why the colours clamp it.
double sine(double t) {
  return std::sin(std::numbers::pi * t);
}
double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}
QColor qcolour(Colour c, double alpha = 1) {
  return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(alpha));
}
}  // namespace

// Blends from a dark blue at either end of the day to a bright one at its middle: t = 0 gives
// (0.05, 0.08, 0.25) and t = 0.5 gives (0.2, 0.45, 0.85).
Colour skyTop(double t) {
  const double c = clamp01(sine(t));
  return {0.05 + 0.15 * c, 0.08 + 0.37 * c, 0.25 + 0.6 * c};
}

// The low-sun colour itself drifts with t, from orange at 0 towards pink at 1, and is then mixed
// with the day colour by k.
Colour horizon(double t) {
  const double s = sine(t);
  const double d = clamp01(t);
  // Squaring the remainder brings the day colour in early: at t = 1/6, s is 0.5 but k is already
  // 0.75. A negative s would make k negative, so it is clamped to 0.
  const double k = clamp01(1 - (1 - s) * (1 - s));
  const Colour low{0.95 - 0.05 * d, 0.55 - 0.2 * d, 0.25 + 0.2 * d};
  const Colour day{0.7, 0.85, 0.98};
  return {low.red + (day.red - low.red) * k, low.green + (day.green - low.green) * k,
          low.blue + (day.blue - low.blue) * k};
}

Colour sun(double t) {
  const double c = clamp01(sine(t));
  return {1, 0.55 + 0.4 * c, 0.2 + 0.55 * c};
}

// The sun crosses from 10% to 90% of the width while its height follows the sine. In a 200 by 100
// picture it starts at (20, 74) and reaches (100, 22) at t = 0.5.
QPointF sunCentre(double t, QSizeF size) {
  return {(0.1 + 0.8 * t) * size.width(), (0.74 - 0.52 * sine(t)) * size.height()};
}

// Taking the shorter side keeps the disc in proportion in both wide and tall pictures.
double sunRadius(QSizeF size) {
  return 0.075 * std::min(size.width(), size.height());
}

// Paints back to front: sky, glow, sun, then hills, which may hide a low sun. The glow can reach
// past `rect` and nothing here clips it, so a caller painting onto a larger surface must set its
// own clip.
void paint(QPainter& painter, const QRectF& rect, double t) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(rect.topLeft());
  const double w = rect.width(), h = rect.height();
  QLinearGradient sky(0, 0, 0, 0.78 * h);
  sky.setColorAt(0, qcolour(skyTop(t)));
  sky.setColorAt(1, qcolour(horizon(t)));
  painter.fillRect(QRectF(0, 0, w, h), sky);

  const QPointF centre = sunCentre(t, {w, h});
  const double r = sunRadius({w, h});
  // An empty rect gives a zero radius, and the gradient stop below would then divide zero by zero.
  if (r > 0) {
    QRadialGradient glow(centre, 3.5 * r);
    // The fade starts at the rim of the disc, 1/3.5 or about 0.29 of the glow radius. Further in,
    // the gradient holds its first colour, and the solid disc is painted over that part.
    glow.setColorAt(r / (3.5 * r), qcolour(sun(t), 0.5));
    glow.setColorAt(1, qcolour(sun(t), 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, 3.5 * r, 3.5 * r);
    painter.setBrush(qcolour(sun(t)));
    painter.drawEllipse(centre, r, r);
  }

  // `base` and `amplitude` are fractions of the height, `waves` counts full cycles across the
  // width and `phase` is in radians.
  struct Band {
    double base, amplitude, waves, phase, brightness;
  };
  const double s = sine(t);
  // The order matters: the second band sits lower and is darker, and is painted over the first so
  // that it reads as the nearer hill.
  for (const Band& band : {Band{0.68, 0.06, 0.9, 0, 0.22}, Band{0.8, 0.05, 1.4, 2, 0.12}}) {
    QPolygonF outline;
    // The outline starts in the bottom left corner, and its second point is the wave at x = 0, the
    // j = 0 case of the formula in the loop.
    outline << QPointF(0, h) << QPointF(0, (band.base - band.amplitude * std::sin(band.phase)) * h);
    for (int j = 1; j <= 40; ++j)
      outline << QPointF(
          w * j / 40.0,
          (band.base -
           band.amplitude * std::sin(2 * std::numbers::pi * band.waves * j / 40.0 + band.phase)) *
              h);
    outline << QPointF(w, h);
    // The hills darken with the sun but keep 45% of their brightness at t = 0 or 1: the first band
    // goes from 0.22 down to 0.099. The clamp covers times outside the day, where s is negative.
    const double l = std::clamp(band.brightness * (0.45 + 0.55 * s), 0.0, 1.0);
    painter.setBrush(QColor::fromRgbF(float(0.6 * l), float(l), float(0.7 * l)));
    painter.drawPolygon(outline, Qt::OddEvenFill);
  }
  painter.restore();
}

// The key compares `time` exactly, so callers should repeat the same constant or expression to hit
// an earlier picture. The size is in device pixels.
const QImage& image(QSize size, double time) {
  static std::map<std::pair<std::pair<int, int>, double>, QImage> cache;
  const auto key = std::pair{std::pair{size.width(), size.height()}, time};
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  // An empty size still yields a picture of at least one pixel, as a QPainter cannot open on a
  // null image.
  QImage picture(size.expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  paint(painter, QRectF(QPointF(0, 0), QSizeF(picture.size())), time);
  painter.end();
  // Emptying the whole map bounds the memory without tracking use, and destroys the images that
  // earlier references point to. It has to come before the emplace, or the new picture would go
  // too.
  if (cache.size() > 256) cache.clear();
  return cache.emplace(key, std::move(picture)).first->second;
}
}  // namespace SceneArt

namespace {
// A scene drawn into `rect` through the cache, at the device's resolution.
void drawScene(QPainter& painter, const QRectF& rect, double time, double radius = 0) {
  // The ratio comes from the surface being painted, so drawing into an offscreen image is sharp
  // only if that image has its own ratio set. At ratio 2, a 92 by 58 rect asks for a 184 by 116
  // picture.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize pixels(std::max(1, int(std::ceil(rect.width() * ratio))),
                     std::max(1, int(std::ceil(rect.height() * ratio))));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Intersecting keeps a clip the caller has set, such as a panel's rounded corners; the default
  // operation would replace it.
  if (radius > 0) painter.setClipPath(roundedPath(rect, radius), Qt::IntersectClip);
  painter.drawImage(rect, SceneArt::image(pixels, time));
  painter.restore();
}

// The same blurred once per size: a small copy scaled up smooths like a blur and costs little.
const QImage& blurredScene(QSize size, double time) {
  static std::map<std::pair<int, int>, QImage> cache;
  // The time is not part of the key: the sole caller passes 0.3 every time.
  const auto key = std::pair{size.width(), size.height()};
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  const QImage& small =
      SceneArt::image({std::max(1, size.width() / 12), std::max(1, size.height() / 12)}, time);
  QImage blurred = small.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return cache.emplace(key, std::move(blurred)).first->second;
}
}  // namespace

// Fits the outline into a 26 by 26 box and centres it. 1920 by 1080 gives 26 by 14.625 at y =
// 5.6875; a zero height keeps the full square instead of dividing by it.
QRectF aspectGlyphRect(PixelSize size) {
  QSizeF outline(26, 26);
  if (size.height != 0) {
    const double x = double(size.width) / double(size.height);
    outline = x > 1 ? QSizeF(26, 26 / x) : QSizeF(26 * x, 26);
  }
  return QRectF((26 - outline.width()) / 2, (26 - outline.height()) / 2, outline.width(),
                outline.height());
}

// Fits the canvas into the area, then sizes a 3:2 photo to cover it or to lie inside it. A square
// canvas in a 300 by 200 area is 200 by 200; the covering photo is 300 by 200 and the inside one
// 200 by 133.3. The background takes the covering size whatever the fit.
ShapePreviewGeometry shapePreviewGeometry(CanvasShape shape, FitMode fit, QSizeF area) {
  const PixelSize pixels = size(shape);
  const double f = double(pixels.width) / double(pixels.height);
  const double W = area.width(), H = area.height();
  const QSizeF canvas = W / H > f ? QSizeF(H * f, H) : QSizeF(W, W / f);
  const double cw = canvas.width(), ch = canvas.height(), l = cw / ch;
  const QSizeF cover = l > 1.5 ? QSizeF(cw, cw / 1.5) : QSizeF(1.5 * ch, ch);
  const QSizeF inside = l > 1.5 ? QSizeF(1.5 * ch, ch) : QSizeF(cw, cw / 1.5);
  const QSizeF photo = fit == FitMode::fill ? cover : inside;
  const QPointF centre(W / 2, H / 2);
  const auto centred = [&](QSizeF s) {
    return QRectF(centre.x() - s.width() / 2, centre.y() - s.height() / 2, s.width(), s.height());
  };
  return {centred(canvas), centred(photo), centred(cover)};
}

AspectGlyph::AspectGlyph(PixelSize size, bool selected, QWidget* parent)
    : QWidget(parent), size_(size), selected_(selected) {
  // Must match the 26-unit box that aspectGlyphRect centres its outline in.
  setFixedSize(26, 26);
}

void AspectGlyph::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void AspectGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintRoundedRect(painter, aspectGlyphRect(size_), 2,
                   selected_ ? Theme::withOpacity(Theme::accent, 0.18) : QColor(Qt::transparent),
                   selected_ ? Theme::accent : Theme::textSecondary, 1.5);
}

IntentArt::IntentArt(ProjectTemplate projectTemplate, QWidget* parent)
    : QWidget(parent), template_(projectTemplate) {
  setFixedHeight(160);
}

void IntentArt::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

// The wording repeats what paintEvent draws, such as two frames to each pose, so change the two
// together.
QString IntentArt::caption(ProjectTemplate projectTemplate) {
  switch (projectTemplate) {
    case ProjectTemplate::timelapse:
      return QStringLiteral("1 photo = 1 frame");
    case ProjectTemplate::stopMotion:
      return QStringLiteral("each pose held 2 frames");
    case ProjectTemplate::slideshow:
      return QStringLiteral("3 s each · dissolve · slow zoom");
  }
  // Reached only by a value outside the listed templates; leaving out a default lets the compiler
  // warn when one is added.
  return {};
}

void IntentArt::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::background);
  painter.drawPath(roundedPath(rect(), 7));

  const QFont& font = KitFonts::font(this, 10, FontWeight::medium);
  const double captionHeight = QFontMetricsF(font).height();
  const double bandHeight = 64;
  // Centres the band, the gap of 9 and the caption as one block. With a caption 13 high in the 160
  // high widget, the top is 37.
  const double top = (height() - bandHeight - 9 - captionHeight) / 2;
  const QRectF band(0, top, width(), bandHeight);

  if (template_ == ProjectTemplate::slideshow) {
    const QPointF centre = band.center();
    // The two pictures are moved 30 sideways and 4 up or down from the centre, in opposite
    // directions, so they overlap by 32 of their 92 width.
    const QRectF first(centre.x() - 46 - 30, centre.y() - 29 - 4, 92, 58);
    drawScene(painter, first, 0.22, 3);
    const QRectF second(centre.x() - 46 + 30, centre.y() - 29 + 4, 92, 58);
    // The second picture gets an image of its own because the fade below rewrites alpha; done on
    // the widget, it would also eat into the first picture and the backdrop.
    QImage faded(second.size().toSize() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    // Set before the inner painter opens, so that drawing uses the 92 by 58 logical units and
    // drawScene sees the right ratio.
    faded.setDevicePixelRatio(devicePixelRatioF());
    faded.fill(Qt::transparent);
    {
      QPainter inner(&faded);
      drawScene(inner, QRectF(0, 0, 92, 58), 0.62, 3);
      // DestinationIn keeps the picture's colours and multiplies its alpha by the ramp's: about
      // 15% at the left edge, opaque from 45% of the width on. The first picture therefore shows
      // through where they overlap.
      inner.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      QLinearGradient ramp(0, 0, 92, 0);
      ramp.setColorAt(0, QColor(0, 0, 0, 38));
      ramp.setColorAt(0.45, QColor(0, 0, 0, 255));
      ramp.setColorAt(1, QColor(0, 0, 0, 255));
      inner.fillRect(QRectF(0, 0, 92, 58), ramp);
    }
    painter.drawImage(second, faded);
    QPen dash(Theme::accent, 1.2);
    // Dash lengths count in pen widths, so dividing by 1.2 gives dashes of 3 and gaps of 2 units.
    dash.setDashPattern({3 / 1.2, 2 / 1.2});
    painter.setPen(dash);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedPath(second.adjusted(10.6, 10.6, -10.6, -10.6), 2));
    paintSymbol(painter, this, "arrow.up.left.and.arrow.down.right",
                QRectF(second.center() + QPointF(30 - 6, -15 - 6), QSizeF(12, 12)), 9,
                Theme::accent);
  } else {
    // Both strips come out nearly equally wide: 6 frames of 25 with gaps of 3 make 165, and 3
    // pairs of 50 with gaps of 8 make 166.
    const bool timelapse = template_ == ProjectTemplate::timelapse;
    const int columns = timelapse ? 6 : 3, frames = timelapse ? 1 : 2;
    const double frameWidth = timelapse ? 25 : 24, columnGap = timelapse ? 3 : 8;
    const double columnWidth = frames * frameWidth + (frames - 1) * 2;
    const double stripWidth = columns * columnWidth + (columns - 1) * columnGap;
    // Adds the frame, a gap of 4, the hold mark with its own gap where frames repeat, and the
    // column bar: 52 for a timelapse, 58 for stop motion. The strip is then set on the bottom of
    // the band.
    const double stripHeight = 46 + 4 + (frames > 1 ? 2 + 4 : 0) + 2;
    double x = (width() - stripWidth) / 2;
    const double y = band.bottom() - stripHeight;
    for (int i = 0; i < columns; ++i) {
      for (int j = 0; j < frames; ++j) {
        const QRectF frame(x + j * (frameWidth + 2), y, frameWidth, 46);
        const int k = i * frames + j;
        if (timelapse) {
          // Six frames step from 0.08 to 0.92, so the strip shows a whole day.
          drawScene(painter, frame, 0.08 + 0.168 * k, 2);
        } else {
          // The clip must end before the marks under the frame are painted, as they lie outside
          // it.
          painter.save();
          painter.setClipPath(roundedPath(frame, 2));
          painter.fillRect(frame, QColor(42, 42, 49));
          painter.fillRect(QRectF(frame.left(), frame.bottom() - 9, frame.width(), 1),
                           Theme::withOpacity(Theme::textTertiary, 0.6));
          // Both frames of a column share a pose: k = 2 and k = 3 give pose 1. With six frames the
          // pose is at most 2, which keeps the lift lookup in range.
          const int pose = k / 2;
          const double lift = std::array{0.0, 14.0, 4.0}[std::size_t(pose)];
          painter.setPen(Qt::NoPen);
          painter.setBrush(Theme::accent);
          painter.drawEllipse(
              QRectF(frame.left() + 5 * pose + 3, frame.bottom() - 9 - lift - 10, 10, 10));
          painter.restore();
        }
        if (frames > 1)
          painter.fillRect(QRectF(frame.left(), y + 50, frameWidth, 2),
                           Theme::withOpacity(Theme::textTertiary, 0.8));
      }
      painter.setPen(Qt::NoPen);
      // The bar spans the whole column, tying held frames together, and its colour shows the
      // selection.
      painter.setBrush(selected_ ? Theme::accent : Theme::withOpacity(Theme::textSecondary, 0.7));
      painter.drawPath(roundedPath(QRectF(x, y + stripHeight - 2, columnWidth, 2), 1));
      x += columnWidth + columnGap;
    }
  }
  painter.setFont(font);
  painter.setPen(Theme::textTertiary);
  painter.drawText(QRectF(0, band.bottom() + 9, width(), captionHeight),
                   Qt::AlignHCenter | Qt::AlignTop, caption(template_));
}

// Blends position and size linearly, 0 giving `from` and 1 giving `to`. The easing is already in
// the progress value the animation delivers.
ShapePreviewGeometry interpolated(const ShapePreviewGeometry& from, const ShapePreviewGeometry& to,
                                  double progress) {
  const auto between = [progress](const QRectF& a, const QRectF& b) {
    const auto at = [progress](double x, double y) { return x + (y - x) * progress; };
    return QRectF(at(a.x(), b.x()), at(a.y(), b.y()), at(a.width(), b.width()),
                  at(a.height(), b.height()));
  };
  return {between(from.canvas, to.canvas), between(from.photo, to.photo),
          between(from.background, to.background)};
}

ShapePreviewArt::ShapePreviewArt(QWidget* parent) : QWidget(parent) {
  animation_.setDuration(shapeChangeMilliseconds);
  animation_.setEasingCurve(QEasingCurve::InOutCubic);
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    progress_ = value.toDouble();
    update();
  });
}

void ShapePreviewArt::setValues(CanvasShape shape, FitMode fit, bool blurredBackground) {
  // The first call must get through even if its values equal the members' initial ones, hence the
  // flag.
  if (hasValues_ && shape == shape_ && fit == fit_ && blurredBackground == blurred_) return;
  // Only a change of shape glides, and only once there is an earlier picture to glide from. A
  // change of fit or background takes effect at once, or alters the target of a glide under way.
  const bool glide = hasValues_ && shape != shape_;
  // A glide starts from what is on screen, so a second change mid-way turns without a jump.
  const ShapePreviewGeometry shown = shownGeometry();
  shape_ = shape;
  fit_ = fit;
  blurred_ = blurredBackground;
  hasValues_ = true;
  if (glide) {
    from_ = shown;
    animation_.stop();
    // Progress has to match the new `from_` before anything repaints; a leftover value would show
    // a jump towards the target.
    progress_ = 0;
    animation_.start();
  } else if (animation_.state() != QAbstractAnimation::Running) {
    // Marks the picture as settled, so the target is drawn directly and `from_` is not used. A
    // running glide keeps its progress and carries on to the new target.
    progress_ = 1;
  }
  update();
}

// The target is worked out from the current widget size at each call, so a resize during a glide
// moves the end point while `from_` stays as captured.
ShapePreviewGeometry ShapePreviewArt::shownGeometry() const {
  const auto target = shapePreviewGeometry(shape_, fit_, size());
  return progress_ >= 1 ? target : interpolated(from_, target, progress_);
}

void ShapePreviewArt::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const auto target = shapePreviewGeometry(shape_, fit_, size());
  const auto geometry = shownGeometry();
  const qreal ratio = devicePixelRatioF();
  // While gliding, the pictures of the larger end are scaled rather than drawn afresh at every
  // step, so the caches keep a handful of sizes.
  const auto larger = [&](const QRectF& end, const QRectF& start) {
    return progress_ >= 1 || end.width() * end.height() >= start.width() * start.height() ? end
                                                                                          : start;
  };
  painter.save();
  // The covering photo and the background reach past the canvas, so they are cut to it. The black
  // below stays visible beside a photo that does not fill it.
  painter.setClipRect(geometry.canvas);
  painter.fillRect(geometry.canvas, Qt::black);
  if (blurred_) {
    const QRectF source = larger(target.background, from_.background);
    painter.drawImage(geometry.background, blurredScene((source.size() * ratio).toSize(), 0.3));
    // Darkens the background by about a third (89 of 255), so the photo stands out from it.
    painter.fillRect(geometry.canvas, QColor(0, 0, 0, 89));
  }
  if (progress_ >= 1) {
    drawScene(painter, geometry.photo, 0.3);
  } else {
    const QRectF source = larger(target.photo, from_.photo);
    // Rounds as drawScene does, so a glide towards a larger photo has already cached the picture
    // the settled state asks for.
    const QSize pixels(std::max(1, int(std::ceil(source.width() * ratio))),
                       std::max(1, int(std::ceil(source.height() * ratio))));
    painter.drawImage(geometry.photo, SceneArt::image(pixels, 0.3));
  }
  painter.restore();
  painter.setPen(QPen(Theme::withOpacity(Theme::accent, 0.9), 1.5));
  painter.setBrush(Qt::NoBrush);
  // Moving in by half the pen width keeps the whole border within the canvas.
  painter.drawRect(geometry.canvas.adjusted(0.75, 0.75, -0.75, -0.75));
}

// The caller scales the box; only the font is scaled here. Both must follow the same text scale
// for the digit to fit.
void paintNumberBadge(QPainter& painter, const QWidget* widget, const QRectF& box, int number) {
  const Sizes sizes = currentSizes();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::accent);
  painter.drawEllipse(box);
  painter.setPen(QPen(Theme::background, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
  painter.setFont(
      KitFonts::font(widget, sizes.font(10), FontWeight::bold, false, FontFace::digits));
  painter.setPen(Theme::onAccent);
  painter.drawText(box, Qt::AlignCenter, QString::number(number));
  painter.restore();
}

NumberBadge::NumberBadge(int number, QWidget* parent) : QWidget(parent), number_(number) {
  // The size hint depends on the text scale, so the layout has to be told to ask for it again.
  followTextScale(this, [this] { updateGeometry(); });
}

QSize NumberBadge::sizeHint() const {
  const int side = currentSizes().length(17);
  return {side, side};
}

void NumberBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int side = currentSizes().length(17);
  paintNumberBadge(painter, this, QRectF(0, 0, side, side), number_);
}

WorkspaceMiniature::WorkspaceMiniature(QWidget* parent) : QWidget(parent) {
  // The numbers follow the order of panels(), which the painted badges count from as well.
  // Reordering the panels means changing this text.
  setAccessibleName(QStringLiteral("The workspace: 1 Media, 2 Program, 3 Inspector, 4 Timeline"));
  followTextScale(this);
}

// The 30 taken off the height is 22 above, 4 between the rows and 4 below. At 400 by 230 the top
// row starts at x = 4, 96 and 300 with widths 88, 200 and 96, leaving gaps of 4, and the bottom
// panel is 392 by 80 at y = 146.
std::array<QRectF, 4> WorkspaceMiniature::panels(QSizeF size) {
  const double W = size.width(), H = size.height() - 30;
  return {QRectF(4, 22, 0.22 * W, 0.6 * H), QRectF(0.22 * W + 8, 22, 0.54 * W - 16, 0.6 * H),
          QRectF(0.76 * W - 4, 22, 0.24 * W, 0.6 * H), QRectF(4, 0.6 * H + 26, W - 8, 0.4 * H)};
}

namespace {
// Leaves its pen and brush set on the painter, so callers choose their own brush again before the
// next shape.
void pill(QPainter& painter, const QRectF& rect, const QColor& colour) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}
}  // namespace

void WorkspaceMiniature::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double W = width();
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::background);
  painter.drawPath(roundedPath(rect(), 9));
  // Command bar, square at the bottom.
  QPainterPath bar = roundedPath(QRectF(0, 0, W, 18), 9).united([&] {
    QPainterPath lower;
    lower.addRect(QRectF(0, 9, W, 9));
    return lower;
  }());
  painter.setBrush(Theme::raised);
  painter.drawPath(bar);
  pill(painter, QRectF(8, 5.5, 26, 7), Theme::separator);
  pill(painter, QRectF(38, 5.5, 20, 7), Theme::separator);
  pill(painter, QRectF((W - 60) / 2, 5.5, 60, 7), Theme::withOpacity(Theme::separator, 0.8));
  painter.setBrush(Theme::accent);
  painter.drawRoundedRect(QRectF(W - 8 - 28, 4.5, 28, 9), 2, 2);

  const auto rects = panels(size());
  for (std::size_t n = 0; n < rects.size(); ++n) {
    const QRectF panel = rects[n];
    painter.save();
    // The content may run past a small panel; this clip cuts it, and drawScene narrows the clip
    // rather than replacing it.
    painter.setClipPath(roundedPath(panel, 4));
    painter.fillRect(panel, Theme::panel);
    painter.fillRect(QRectF(panel.left(), panel.top(), panel.width(), 9), Theme::raised);
    const QRectF content(panel.left(), panel.top() + 9, panel.width(), panel.height() - 9);
    if (n == 0) {
      // Two columns with 5 at each side and 4 between: a content width of 88 gives cells of 37.
      const double cell = (content.width() - 10 - 4) / 2;
      for (int i = 0; i < 6; ++i) {
        const QRectF thumb(content.left() + 5 + (i % 2) * (cell + 4),
                           content.top() + 5 + (i / 2) * (cell / 1.6 + 4), cell, cell / 1.6);
        drawScene(painter, thumb, 0.1 + 0.15 * i, 1.5);
      }
    } else if (n == 1) {
      // Keeps 13 free for the transport strip, then fits a 16:9 picture by width or, if too tall,
      // by height. For 200 by 111 the width gives 101.25, over the 98 available, so it becomes
      // 174.2 by 98.
      const double available = content.height() - 13;
      double pw = content.width() - 20, ph = pw * 9 / 16;
      if (ph > available) {
        ph = available;
        pw = ph * 16 / 9;
      }
      drawScene(painter,
                QRectF(content.center().x() - pw / 2, content.top() + (available - ph) / 2, pw, ph),
                0.45);
      const QRectF transport(content.left(), content.bottom() - 13, content.width(), 13);
      painter.fillRect(transport, Theme::raised);
      pill(painter, QRectF(transport.left() + 8, transport.center().y() - 2, 22, 4),
           Theme::withOpacity(Theme::accent, 0.8));
      pill(painter, QRectF(transport.right() - 8 - 16, transport.center().y() - 2, 16, 4),
           Theme::separator);
      paintSymbol(painter, this, "play.fill",
                  QRectF(transport.center() - QPointF(3, 3), QSizeF(6, 6)), 6, Theme::accent);
    } else if (n == 2) {
      for (int i = 0; i < 6; ++i) {
        const double y = content.top() + 7 + i * (5 + 6);
        pill(painter, QRectF(content.left() + 7, y + 1, 16, 3),
             Theme::withOpacity(Theme::textTertiary, 0.7));
        pill(painter, QRectF(content.left() + 28, y, content.width() - 35, 5),
             i == 2 ? Theme::withOpacity(Theme::accent, 0.85) : Theme::separator);
      }
    } else {
      const double w = content.width(), h = content.height();
      const QPointF o = content.topLeft();
      painter.fillRect(QRectF(o + QPointF(8, 7), QSizeF(w - 16, 1)), Theme::separator);
      // Shares out what 17 gaps of 1.5 leave among 18 clips: a panel 392 wide gives clips of about
      // 19.5.
      const double clipWidth = (w - 16 - 17 * 1.5) / 18;
      for (int i = 0; i < 18; ++i)
        painter.fillRect(
            QRectF(o + QPointF(8 + i * (clipWidth + 1.5), 13), QSizeF(clipWidth, 0.34 * h)),
            i == 6 || i == 7 ? Theme::clipAlternate : Theme::clip);
      painter.setBrush(Theme::withOpacity(Theme::success, 0.75));
      painter.drawRoundedRect(
          QRectF(o + QPointF(8, 0.36 * h + 16), QSizeF(0.8 * (w - 16), 0.18 * h)), 1.5, 1.5);
      // Painted last so that the playhead line crosses both the clips and the bar beneath them.
      painter.fillRect(QRectF(o + QPointF(0.37 * (w - 16) + 8, 3), QSizeF(1.5, h - 6)),
                       Theme::accent);
    }
    painter.restore();
    painter.setPen(QPen(Theme::separator, 0.75));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedPath(panel.adjusted(0.375, 0.375, -0.375, -0.375), 4));
  }
  // A second pass, because badges overhang their panels by 6 up and left and a panel painted later
  // would cover part of them.
  for (std::size_t n = 0; n < rects.size(); ++n) {
    const int side = currentSizes().length(17);
    paintNumberBadge(painter, this, QRectF(rects[n].topLeft() - QPointF(6, 6), QSizeF(side, side)),
                     int(n) + 1);
  }
  painter.setPen(QPen(Theme::separator, 1));
  painter.setBrush(Qt::NoBrush);
  // Half a unit inward puts the one-unit line fully inside the widget, where it would otherwise be
  // cut in half at the edge.
  painter.drawPath(roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9));
}

}  // namespace quorvale::app
