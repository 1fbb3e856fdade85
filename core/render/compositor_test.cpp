#include "core/render/compositor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/render/test_pictures.hpp"

namespace quorvale {
namespace compositor_test {

using namespace testing_pictures;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t W = 64;
constexpr std::int32_t H = 36;

const Pixel red{200, 0, 0, 255};
const Pixel blue{0, 0, 160, 255};

Pixel mixOf(Pixel a, Pixel b, double t) {
  Pixel out{};
  for (int c = 0; c < 4; ++c)
    out[c] = static_cast<std::uint8_t>(std::lround(a[c] * (1 - t) + b[c] * t));
  return out;
}

// Whether every pixel of the rectangle (top-down) is within one step of `want`.
void expectRegion(const PixelImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                  std::int32_t y1, Pixel want) {
  for (std::int32_t y = y0; y < y1; ++y)
    for (std::int32_t x = x0; x < x1; ++x)
      ASSERT_LE(difference(at(image, x, y), want), 1)
          << "at " << x << "," << y << ": " << int{at(image, x, y)[0]} << " "
          << int{at(image, x, y)[1]} << " " << int{at(image, x, y)[2]} << " "
          << int{at(image, x, y)[3]};
}

TEST(Compositor, SolidColorsAndTheEmptyFrame) {
  const PixelImage black = Compositor::solidColor(RGBA::black(), 1920, 1080);
  ASSERT_EQ(black.width(), 1920);
  ASSERT_EQ(black.height(), 1080);
  expectRegion(black, 0, 0, 1920, 1080, {0, 0, 0, 255});
  expectRegion(Compositor::solidColor(RGBA(1, 0.5, 0, 0.5), 7, 3), 0, 0, 7, 3, {128, 64, 0, 128});

  for (const auto& [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{-5, -5},
                             std::pair{Compositor::maximumSide + 1, 10}}) {
    EXPECT_TRUE(Compositor::solidColor(RGBA::black(), w, h).empty()) << w << "x" << h;
    EXPECT_TRUE(
        Compositor::transition({}, {}, TransitionKind::push, Direction::left, 0.5, w, h).empty());
    EXPECT_TRUE(
        Compositor()
            .placeClip(uniform(4, 4, red), Clip{}, FitMode::fit, Background::black(), 0, w, h)
            .empty());
    EXPECT_TRUE(Compositor::offlineCard("a.jpg", {}, w, h).empty());
  }
}

TEST(Compositor, DimAndOpacity) {
  const PixelImage frame = picture(5, 3, [](std::int32_t x, std::int32_t y) {
    const auto v = static_cast<std::uint8_t>(40 * x + 20 * y);
    return Pixel{v, static_cast<std::uint8_t>(v / 2), 255, 255};
  });
  // Fading to half brightness halves every colour component and keeps alpha.
  const PixelImage half = Compositor::dim(frame, 0.5);
  for (std::int32_t y = 0; y < 3; ++y)
    for (std::int32_t x = 0; x < 5; ++x) {
      const Pixel in = at(frame, x, y), out = at(half, x, y);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], in[c] / 2.0, 0.5);
      EXPECT_EQ(out[3], 255);
    }
  const PixelImage translucent = Compositor::opacity(frame, 0.5);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(at(translucent, 4, 2)[c], at(frame, 4, 2)[c] / 2.0, 0.5);

  // At or above 1 nothing changes (the picture itself comes back); below 0 or NaN is 0.
  EXPECT_EQ(Compositor::dim(frame, 1.2).data(), frame.data());
  EXPECT_EQ(Compositor::opacity(frame, 1.0).data(), frame.data());
  EXPECT_EQ(Compositor::dim(frame, -0.5), uniform(5, 3, {0, 0, 0, 255}));
  EXPECT_EQ(Compositor::dim(frame, nan), uniform(5, 3, {0, 0, 0, 255}));
  EXPECT_EQ(Compositor::opacity(frame, -0.5), uniform(5, 3, {0, 0, 0, 0}));
}

TEST(Compositor, DissolvesAndDips) {
  const PixelImage a = uniform(W, H, red);
  const PixelImage b = uniform(W, H, blue);
  const Pixel white{255, 255, 255, 255}, black{0, 0, 0, 255};
  const struct {
    TransitionKind kind;
    double progress;
    Pixel want;
  } cases[] = {
      {TransitionKind::crossDissolve, 0.25, mixOf(red, blue, 0.25)},  // 75 % of the outgoing
      {TransitionKind::crossDissolve, 0.0, red},
      {TransitionKind::crossDissolve, 1.0, blue},
      {TransitionKind::crossDissolve, nan, red},
      {TransitionKind::crossDissolve, 3.0, blue},
      {TransitionKind::dipToWhite, 0.5, white},
      {TransitionKind::dipToWhite, 0.75, mixOf(white, blue, 0.5)},
      {TransitionKind::dipToWhite, 0.25, mixOf(red, white, 0.5)},
      {TransitionKind::dipToBlack, 0.5, black},
      {TransitionKind::dipToBlack, 0.1, mixOf(red, black, 0.2)},
      {TransitionKind::dipToBlack, 1.0, blue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << rawValue(c.kind) << " at " << c.progress);
    const PixelImage out = Compositor::transition(a, b, c.kind, Direction::left, c.progress, W, H);
    ASSERT_EQ(out.width(), W);
    ASSERT_EQ(out.height(), H);
    expectRegion(out, 0, 0, W, H, c.want);
  }
}

// Wipes grow the incoming photo over the outgoing one from one edge.
TEST(Compositor, Wipes) {
  const PixelImage a = uniform(W, 40, red);
  const PixelImage b = uniform(W, 40, blue);
  const auto wipe = [&](Direction d, double p) {
    return Compositor::transition(a, b, TransitionKind::wipe, d, p, W, 40);
  };
  // Down at 0.3: the top 30 % (12 of 40 rows) is the incoming photo.
  const PixelImage down = wipe(Direction::down, 0.3);
  expectRegion(down, 0, 0, W, 12, blue);
  expectRegion(down, 0, 12, W, 40, red);
  const PixelImage up = wipe(Direction::up, 0.25);
  expectRegion(up, 0, 0, W, 30, red);
  expectRegion(up, 0, 30, W, 40, blue);
  const PixelImage right = wipe(Direction::right, 0.25);  // from the left edge
  expectRegion(right, 0, 0, 16, 40, blue);
  expectRegion(right, 16, 0, W, 40, red);
  const PixelImage left = wipe(Direction::left, 0.25);  // from the right edge
  expectRegion(left, 0, 0, 48, 40, red);
  expectRegion(left, 48, 0, W, 40, blue);

  // An edge inside a pixel covers it in part, so a slow wipe moves smoothly: at 0.3 of 36
  // rows the edge lies 0.8 into row 10.
  const PixelImage partial = Compositor::transition(
      uniform(W, H, red), uniform(W, H, blue), TransitionKind::wipe, Direction::down, 0.3, W, H);
  expectRegion(partial, 0, 0, W, 10, blue);
  expectRegion(partial, 0, 10, W, 11, mixOf(red, blue, 0.8));
  expectRegion(partial, 0, 11, W, H, red);
  // Columns too: left at 0.3 of 64 starts the incoming photo 0.8 into column 44.
  const PixelImage columns = wipe(Direction::left, 0.3);
  EXPECT_LE(difference(at(columns, 44, 5), mixOf(red, blue, 0.2)), 1);
  EXPECT_EQ(at(columns, 43, 5), red);
  EXPECT_EQ(at(columns, 45, 5), blue);
  expectRegion(wipe(Direction::down, 0.0), 0, 0, W, 40, red);
  expectRegion(wipe(Direction::down, 1.0), 0, 0, W, 40, blue);
}

// Pushes move both layers by the smoothed progress: at 0.5 by half the canvas, at 0.25 by
// 0.15625 of it (10 of 64 columns).
TEST(Compositor, Pushes) {
  const PixelImage a = distinctPixels(W, H);
  const PixelImage b = picture(W, H, [](std::int32_t x, std::int32_t y) {
    return Pixel{static_cast<std::uint8_t>(255 - x), static_cast<std::uint8_t>(100 + y), 7, 255};
  });
  const struct {
    Direction direction;
    double progress;
    std::int32_t dx, dy;  // how far the outgoing layer moves, in pixels right and down
  } cases[] = {
      {Direction::left, 0.5, -W / 2, 0}, {Direction::right, 0.5, W / 2, 0},
      {Direction::up, 0.5, 0, -H / 2},   {Direction::down, 0.5, 0, H / 2},
      {Direction::left, 0.25, -10, 0},   {Direction::right, 0.0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << rawValue(c.direction) << " at " << c.progress);
    const PixelImage out =
        Compositor::transition(a, b, TransitionKind::push, c.direction, c.progress, W, H);
    // The incoming layer sits one canvas behind the outgoing one, on the side it enters from.
    const std::int32_t inX = c.dx == 0 ? 0 : (c.dx < 0 ? W : -W);
    const std::int32_t inY = c.dy == 0 ? 0 : (c.dy < 0 ? H : -H);
    for (std::int32_t y = 0; y < H; ++y)
      for (std::int32_t x = 0; x < W; ++x) {
        const std::int32_t ax = x - c.dx, ay = y - c.dy;
        const std::int32_t bx = x - c.dx - inX, by = y - c.dy - inY;
        Pixel want{0, 0, 0, 255};
        if (ax >= 0 && ax < W && ay >= 0 && ay < H)
          want = at(a, ax, ay);
        else if (bx >= 0 && bx < W && by >= 0 && by < H)
          want = at(b, bx, by);
        ASSERT_EQ(at(out, x, y), want) << x << "," << y;
      }
  }
}

TEST(Compositor, Zooms) {
  const PixelImage a = picture(W, H, [](std::int32_t x, std::int32_t) {
    return x < W / 2 ? red : Pixel{0, 200, 0, 255};
  });
  const PixelImage b = uniform(W, H, blue);
  EXPECT_EQ(Compositor::transition(a, b, TransitionKind::zoom, Direction::left, 0, W, H), a);
  EXPECT_EQ(Compositor::transition(a, b, TransitionKind::zoom, Direction::left, 1, W, H), b);
  // Halfway the outgoing layer is 1.25 times larger about the centre, dissolved half into the
  // incoming one: its left half now reaches column 32 − 32 × 1.25 = −8, past the edge.
  const PixelImage half =
      Compositor::transition(a, b, TransitionKind::zoom, Direction::left, 0.5, W, H);
  EXPECT_LE(difference(at(half, 0, 18), mixOf(red, blue, 0.5)), 1);
  EXPECT_LE(difference(at(half, 63, 18), mixOf({0, 200, 0, 255}, blue, 0.5)), 1);
  EXPECT_LE(difference(at(half, 40, 0), mixOf({0, 200, 0, 255}, blue, 0.5)), 1);
}

TEST(Compositor, LayersOfAnotherSizeLieOnTheBottomLeftCorner) {
  const PixelImage small = uniform(W / 2, H / 2, red);
  const PixelImage out =
      Compositor::transition(small, {}, TransitionKind::crossDissolve, Direction::left, 0, W, H);
  ASSERT_EQ(out.width(), W);
  expectRegion(out, 0, H / 2, W / 2, H, red);
  expectRegion(out, W / 2, 0, W, H, {0, 0, 0, 0});
  expectRegion(out, 0, 0, W, H / 2, {0, 0, 0, 0});
  // An empty layer is transparent: a push of nothing is black.
  expectRegion(Compositor::transition({}, {}, TransitionKind::push, Direction::up, 0.3, W, H), 0, 0,
               W, H, {0, 0, 0, 255});
}

Clip clipWith(FitMode fit = FitMode::fit) {
  Clip clip;
  clip.fit = fit;
  return clip;
}

// A 4:3 photo fitted to a 16:9 canvas leaves bars at the sides, which show the background.
TEST(Compositor, FittedPhotosShowTheBackgroundInTheBars) {
  Compositor compositor;
  const PixelImage photo = uniform(48, 36, red);
  const PixelImage onColour = compositor.placeClip(photo, clipWith(), FitMode::fit,
                                                   Background::color(RGBA(0, 0, 1)), 0, W, H);
  ASSERT_EQ(onColour.width(), W);
  ASSERT_EQ(onColour.height(), H);
  expectRegion(onColour, 0, 0, 8, H, {0, 0, 255, 255});
  expectRegion(onColour, 8, 0, 56, H, red);
  expectRegion(onColour, 56, 0, W, H, {0, 0, 255, 255});

  // Blurred: the bars show the (uniform) photo itself, darkened by the dim.
  const PixelImage onBlur =
      compositor.placeClip(photo, clipWith(), FitMode::fit, Background::blur(0.05, 0.5), 0, W, H);
  expectRegion(onBlur, 0, 0, 8, H, {100, 0, 0, 255});
  expectRegion(onBlur, 8, 0, 56, H, red);
  // No blur and dim 1: black bars.
  const PixelImage onBlack =
      compositor.placeClip(photo, clipWith(), FitMode::fit, Background::blur(0, 1), 0, W, H);
  expectRegion(onBlack, 0, 0, 8, H, {0, 0, 0, 255});

  // Filled, the photo covers the canvas.
  expectRegion(compositor.placeClip(photo, clipWith(), FitMode::fill,
                                    Background::color(RGBA(0, 0, 1)), 0, W, H),
               0, 0, W, H, red);
}

TEST(Compositor, PlacedPhotosAreColouredFramedAndExact) {
  Compositor compositor;
  const PixelImage photo = distinctPixels(W, H);
  // Drawn at its own size with nothing to change: the very pixels.
  EXPECT_EQ(compositor.placeClip(photo, clipWith(), FitMode::fit, Background::black(), 0, W, H),
            photo);

  Clip flipped = clipWith();
  flipped.transform.flipHorizontal = true;
  const PixelImage mirrored =
      compositor.placeClip(photo, flipped, FitMode::fit, Background::black(), 0, W, H);
  EXPECT_EQ(at(mirrored, 0, 5), at(photo, W - 1, 5));

  Clip greyed = clipWith();
  greyed.adjust.look = Look::mono;
  const PixelImage grey =
      compositor.placeClip(photo, greyed, FitMode::fit, Background::black(), 0, W, H);
  for (std::int32_t x = 0; x < W; x += 7) {
    EXPECT_EQ(at(grey, x, 9)[0], at(grey, x, 9)[1]);
    EXPECT_EQ(at(grey, x, 9)[1], at(grey, x, 9)[2]);
  }

  // Moved a quarter of the canvas right: the left quarter shows the background.
  Clip moved = clipWith();
  moved.transform.offsetX = 0.25;
  const PixelImage shifted =
      compositor.placeClip(photo, moved, FitMode::fit, Background::color(RGBA(0, 1, 0)), 0, W, H);
  expectRegion(shifted, 0, 0, 16, H, {0, 255, 0, 255});
  EXPECT_EQ(at(shifted, 16, 3), at(photo, 0, 3));
}

// The coloured photo and the blurred background are made on the clip's first frame and kept.
TEST(Compositor, ClipsReuseTheirColouredPhotoAndBackground) {
  Compositor compositor;
  const PixelImage photo = distinctPixels(200, 150);  // drawn at 0.24: averaged down first
  Clip clip = clipWith();
  clip.durationFrames = 30;
  clip.adjust.look = Look::chrome;
  clip.motion = Motion{.preset = MotionPreset::zoomIn, .amount = 1, .easing = Easing::linear};
  const Background blur = Background::defaultBlur();
  compositor.placeClip(photo, clip, FitMode::fit, blur, 0, W, H);
  const std::int64_t made = compositor.cache().madeCount();
  EXPECT_EQ(made, 2);
  for (int frame = 1; frame < 30; ++frame)
    compositor.placeClip(photo, clip, FitMode::fit, blur, frame / 29.0, W, H);
  EXPECT_EQ(compositor.cache().madeCount(), made);

  // Another look, size or photo makes new ones.
  clip.adjust.look = Look::fade;
  compositor.placeClip(photo, clip, FitMode::fit, blur, 0.5, W, H);
  compositor.placeClip(photo, clip, FitMode::fit, blur, 0.5, 2 * W, 2 * H);
  compositor.placeClip(distinctPixels(200, 150), clip, FitMode::fit, blur, 0.5, W, H);
  EXPECT_EQ(compositor.cache().madeCount(), made + 6);
}

// A one-frame clip (a timelapse's) is drawn once, so nothing of it is kept; it looks the same.
TEST(Compositor, OneFrameClipsKeepNothingAndLookTheSame) {
  Compositor compositor;
  const PixelImage photo = distinctPixels(200, 150);
  Clip clip = clipWith();
  clip.durationFrames = 30;
  clip.adjust.look = Look::chrome;
  Clip single = clip;
  single.durationFrames = 1;
  const Background blur = Background::defaultBlur();
  const PixelImage once = compositor.placeClip(photo, single, FitMode::fit, blur, 0, W, H);
  EXPECT_EQ(compositor.cache().count(), 0);
  EXPECT_EQ(compositor.placeClip(photo, clip, FitMode::fit, blur, 0, W, H), once);
  EXPECT_EQ(compositor.cache().count(), 2);
}

// Slow motion glides: between consecutive frames of a slow zoom or pan the picture changes
// by about the same amount every frame, never sticking on one frame and jumping on the next
// as whole-pixel placement would.
TEST(Compositor, SlowMotionChangesEvenlyFromFrameToFrame) {
  const PixelImage photo = picture(320, 180, [](std::int32_t x, std::int32_t y) {
    const auto wave = [](double v) {
      return static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(v));
    };
    return Pixel{wave(x * 0.21), wave(y * 0.17), wave((x + y) * 0.05), 255};
  });
  for (const MotionPreset preset : {MotionPreset::zoomIn, MotionPreset::panRight}) {
    SCOPED_TRACE(rawValue(preset));
    Compositor compositor;
    Clip clip = clipWith(FitMode::fill);
    clip.motion = Motion{.preset = preset, .amount = 1, .easing = Easing::linear};
    // Frames 200...216 of a 20-second clip at 30 fps: the edges move a few hundredths of a
    // pixel per frame.
    std::vector<std::int64_t> changes;
    PixelImage previous =
        compositor.placeClip(photo, clip, FitMode::fill, Background::black(), 200 / 599.0, 160, 90);
    for (int frame = 201; frame <= 216; ++frame) {
      PixelImage current = compositor.placeClip(photo, clip, FitMode::fill, Background::black(),
                                                frame / 599.0, 160, 90);
      changes.push_back(totalDifference(previous, current));
      previous = current;
    }
    const auto [least, most] = std::minmax_element(changes.begin(), changes.end());
    EXPECT_GT(*least, 0);
    EXPECT_LT(*most, 2 * *least) << "least " << *least << ", most " << *most;
  }
}

TEST(Compositor, UnusablePlacementsDrawOnlyTheBackground) {
  Compositor compositor;
  const PixelImage photo = uniform(16, 16, red);
  const PixelImage green = uniform(W, H, {0, 255, 0, 255});
  const auto place = [&](const PixelImage& p, const Clip& clip, double progress = 0) {
    return compositor.placeClip(p, clip, FitMode::fit, Background::color(RGBA(0, 1, 0)), progress,
                                W, H);
  };
  // No photo at all.
  EXPECT_EQ(place(PixelImage(), clipWith()), green);
  // A rotation that is not a number is none, a NaN motion progress the first frame.
  Clip turned = clipWith();
  turned.transform.rotationDegrees = nan;
  EXPECT_EQ(place(photo, turned), place(photo, clipWith()));
  Clip moving = clipWith();
  moving.motion = Motion{.preset = MotionPreset::zoomOut, .amount = 1, .easing = Easing::easeIn};
  EXPECT_EQ(place(photo, moving, nan), place(photo, moving, 0));
  // The largest scale of the smallest photo: one colour over the canvas, nothing worse.
  Clip huge = clipWith();
  huge.transform.scale = 1e9;
  huge.motion = Motion{.preset = MotionPreset::zoomIn, .amount = 1, .easing = Easing::linear};
  expectRegion(
      compositor.placeClip(uniform(1, 1, red), huge, FitMode::fill, Background::black(), 1, W, H),
      0, 0, W, H, red);
  // Offsets far off the canvas.
  Clip away = clipWith();
  away.transform.offsetX = 1e300;
  EXPECT_EQ(place(photo, away), green);
}

TEST(Compositor, OfflineCardTextAndLayout) {
  const Compositor::TextRequest wide = Compositor::offlineCardText("IMG_0042.jpg", 1280, 720);
  EXPECT_EQ(wide.text, "IMG_0042.jpg\nMedia offline");
  EXPECT_EQ(wide.fontPixels, 36);
  EXPECT_EQ(wide.maxWidth, 1152);
  EXPECT_EQ(wide.color, RGBA(229.0 / 255.0, 83.0 / 255.0, 75.0 / 255.0, 1.0));
  EXPECT_FALSE(wide.backing);
  EXPECT_EQ(wide.alignment, 0.5);
  const Compositor::TextRequest tiny = Compositor::offlineCardText("", 100, 100);
  EXPECT_EQ(tiny.text, "Media offline");
  // A photo in place that can't be read says so, in the same place and style.
  Compositor::TextRequest damaged =
      Compositor::offlineCardText("IMG_0042.jpg", 1280, 720, Compositor::Unshown::unreadable);
  EXPECT_EQ(damaged.text, "IMG_0042.jpg\nFile can't be read");
  damaged.text = wide.text;
  EXPECT_EQ(damaged, wide);
  EXPECT_EQ(Compositor::offlineCardText("", 100, 100, Compositor::Unshown::unreadable).text,
            "File can't be read");
  EXPECT_EQ(tiny.fontPixels, 8);
  EXPECT_EQ(tiny.maxWidth, 90);

  const Pixel fill{42, 42, 46, 255};
  std::vector<Compositor::TextRequest> asked;
  const Compositor::TextImage text =
      [&](const Compositor::TextRequest& request) -> std::optional<PixelImage> {
    asked.push_back(request);
    return uniform(10, 4, {255, 255, 255, 255});
  };
  const PixelImage card = Compositor::offlineCard("a.png", text, W, 35);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], Compositor::offlineCardText("a.png", W, 35));
  // Centred: columns 27...36; rows from the bottom round(15.5) = 16, so rows 15...18 from the top.
  expectRegion(card, 27, 15, 37, 19, {255, 255, 255, 255});
  expectRegion(card, 0, 0, W, 15, fill);
  expectRegion(card, 0, 19, W, 35, fill);
  expectRegion(card, 0, 15, 27, 19, fill);

  // No text picture: the plain card.
  const Compositor::TextImage nothing = [](const Compositor::TextRequest&) {
    return std::optional<PixelImage>();
  };
  EXPECT_EQ(Compositor::offlineCard("a.png", nothing, W, H), uniform(W, H, fill));
  EXPECT_EQ(Compositor::offlineCard("a.png", {}, W, H), uniform(W, H, fill));
  // A text larger than the card is cut to it.
  const Compositor::TextImage large =
      [](const Compositor::TextRequest&) -> std::optional<PixelImage> {
    return uniform(3 * W, 3 * H, {255, 255, 255, 255});
  };
  expectRegion(Compositor::offlineCard("a.png", large, W, H), 0, 0, W, H, {255, 255, 255, 255});
}

}  // namespace compositor_test
}  // namespace quorvale
