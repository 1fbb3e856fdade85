#include "core/render/text_layout.hpp"

#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vips/vips8>

#include "core/base/numeric.hpp"
#include "core/platform/images/vips_runtime.hpp"

namespace quorvale {
namespace {

// The interface's face, so a caption reads in the frame as the window around it does, then a
// fallback with a wider repertoire; Pango tries them in this order and still finds another
// font for a character that neither has.
constexpr const char* fontFamilies = "Inter,DejaVu Sans";

struct GFree {
  void operator()(gchar* p) const { g_free(p); }
};
using GText = std::unique_ptr<gchar, GFree>;

// libvips reads its text as Pango markup: user text is escaped so that "&", "<" and ">" are
// drawn as themselves and can never open a tag or change the font. Invalid UTF-8 (a file name
// from an old disk) would fail the whole text, so it is repaired first.
std::string literalMarkup(std::string_view text) {
  const GText valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  const GText escaped(g_markup_escape_text(valid.get(), -1));
  return escaped.get();
}

int vipsAlignment(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::left:
      return VIPS_ALIGN_LOW;
    case TextAlignment::center:
      return VIPS_ALIGN_CENTRE;
    case TextAlignment::right:
      return VIPS_ALIGN_HIGH;
  }
  return VIPS_ALIGN_CENTRE;
}

// Straight-alpha RGBA from libvips, or nothing when it cannot draw the markup.
std::optional<vips::VImage> drawMarkup(const std::string& markup, std::int32_t fontPixels,
                                       TextAlignment alignment, std::int32_t wrapWidth) {
  if (!vipsIsReady()) return std::nullopt;
  // At 72 dots per inch a point is a pixel, so the size in the description is in pixels.
  const std::string font = fmt::format("{} Bold {}", fontFamilies, fontPixels);
  try {
    vips::VImage image =
        vips::VImage::text(markup.c_str(), vips::VImage::option()
                                               ->set("font", font.c_str())
                                               ->set("dpi", 72)
                                               ->set("width", wrapWidth)
                                               ->set("align", vipsAlignment(alignment))
                                               ->set("wrap", VIPS_TEXT_WRAP_WORD_CHAR)
                                               ->set("rgba", true))
            .copy_memory();
    if (image.bands() != 4 || image.format() != VIPS_FORMAT_UCHAR || image.data() == nullptr)
      return std::nullopt;
    return image;
  } catch (const vips::VError&) {
    vips_error_clear();
    return std::nullopt;
  }
}

// The pixels of an image made by `drawMarkup`: in memory, four bytes each, rows packed.
class Pixels {
 public:
  explicit Pixels(const vips::VImage& image)
      : data_(static_cast<const std::uint8_t*>(image.data())),
        width_(image.width()),
        height_(image.height()) {}

  int width() const { return width_; }
  int height() const { return height_; }
  const std::uint8_t* at(int x, int y) const {
    return data_ + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(x)) *
                       4;
  }

 private:
  const std::uint8_t* data_;
  int width_;
  int height_;
};

std::uint8_t scaled(int value, int factor) {
  return static_cast<std::uint8_t>((value * factor + 127) / 255);
}

PixelImage premultiplied(const Pixels& image, double alpha) {
  PixelImage out = PixelImage::allocate(image.width(), image.height());
  const int alphaFactor = static_cast<int>(roundedToInt64(clamped(alpha, 0.0, 1.0) * 255.0));
  for (int y = 0; y < image.height(); ++y) {
    std::uint8_t* row = out.row(y);
    for (int x = 0; x < image.width(); ++x) {
      const std::uint8_t* in = image.at(x, y);
      const int a = scaled(in[3], alphaFactor);
      row[4 * x + 0] = scaled(in[0], a);
      row[4 * x + 1] = scaled(in[1], a);
      row[4 * x + 2] = scaled(in[2], a);
      row[4 * x + 3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

struct PixelBox {
  int minX, minY, maxX, maxY;  // inclusive
};

std::optional<PixelBox> coveredBox(const Pixels& image) {
  PixelBox box{image.width(), image.height(), -1, -1};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.at(x, y)[3] != 0) {
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
      }
  if (box.maxX < 0) return std::nullopt;
  return box;
}

}  // namespace

// libvips crops what it draws to the ink, which loses the spaces at the ends of lines and
// lets the text's place depend on its glyphs. The layout box is recovered with two drawings
// whose ink is the same, because only colours and alphas differ between them:
//   - above and below the text, an invisible struck-through copy of it: a strike-through spans
//     the advance widths of its text, so the ink covers the box horizontally, and the copies
//     keep the text's own lines away from the cropped edges;
//   - the first drawing shows the text itself, the second only the text's background, which
//     Pango fills over each run's advance width and its whole line height: the layout box.
std::optional<LaidOutText> layOutText(std::string_view text, std::int32_t fontPixels,
                                      const RGBA& color, TextAlignment alignment,
                                      std::int32_t wrapWidth) {
  if (text.empty() || fontPixels < 1 || wrapWidth < 1) return std::nullopt;
  // Lines broken inside a word get no hyphen: the text is shown as written. Figures take their
  // tabular forms, so a running frame number or timecode keeps its width from frame to frame.
  const std::string body =
      "<span insert_hyphens=\"false\" font_features=\"tnum\">" + literalMarkup(text) + "</span>";
  const std::string copy = "<span fgalpha=\"1\" strikethrough=\"true\">" + body + "</span>";
  const auto channel = [](double c) { return roundedToInt64(c * 255.0); };
  const std::string shown =
      fmt::format("<span foreground=\"#{:02X}{:02X}{:02X}\">{}</span>", channel(color.red),
                  channel(color.green), channel(color.blue), body);
  const std::string backgroundOnly =
      "<span fgalpha=\"1\" background=\"#FFFFFF\">" + body + "</span>";

  const auto drawn =
      drawMarkup(copy + "\n" + shown + "\n" + copy, fontPixels, alignment, wrapWidth);
  if (!drawn) return std::nullopt;
  const auto measured =
      drawMarkup(copy + "\n" + backgroundOnly + "\n" + copy, fontPixels, alignment, wrapWidth);
  if (!measured || measured->width() != drawn->width() || measured->height() != drawn->height())
    return std::nullopt;
  const auto box = coveredBox(Pixels(*measured));
  if (!box) return std::nullopt;

  LaidOutText out;
  out.pixels = premultiplied(Pixels(*drawn), color.alpha);
  out.boxX = box->minX;
  out.boxY = box->minY;
  out.boxWidth = box->maxX - box->minX + 1;
  out.boxHeight = box->maxY - box->minY + 1;
  return out;
}

}  // namespace quorvale
