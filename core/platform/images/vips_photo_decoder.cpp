#include "core/platform/images/vips_photo_decoder.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vips/vips8>

#include "core/platform/images/image_types.hpp"
#include "core/platform/images/jpeg_block_decoder.hpp"
#include "core/platform/images/oriented_image.hpp"
#include "core/platform/images/vips_runtime.hpp"

namespace quorvale {

namespace {

using Kind = LoadError::Kind;

// A libvips source reading bytes that the source itself owns, so they live exactly as long as
// anything in libvips still refers to them.
std::optional<vips::VSource> memorySource(std::vector<std::uint8_t> bytes) {
  auto owned = std::make_unique<std::vector<std::uint8_t>>(std::move(bytes));
  VipsSource* source = vips_source_new_from_memory(owned->data(), owned->size());
  if (source == nullptr) return std::nullopt;
  g_object_set_data_full(
      reinterpret_cast<GObject*>(source), "quorvale-photo-bytes", owned.release(),
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); });
  return vips::VSource(source);
}

// The loader's nickname ("jpegload_source") when it reads one of the system's image types.
std::optional<std::string_view> knownLoader(const vips::VSource& source) {
  const char* type = vips_foreign_find_load_source(source.get_source());
  if (type == nullptr) {
    vips_error_clear();
    return std::nullopt;
  }
  const char* loader = vips_nickname_find(g_type_from_name(type));
  if (loader == nullptr || imageTypeForVipsLoader(loader, "") == nullptr) return std::nullopt;
  return std::string_view(loader);
}

bool isInk(const vips::VImage& image) {
  return image.interpretation() == VIPS_INTERPRETATION_CMYK && image.bands() >= 4;
}

// CMYK pixels turned into sRGB through their embedded profile, or through libvips' own CMYK
// profile when they have none or one the colour engine can't use. This comes before the
// thumbnail, which would turn ink into RGB by formula, ignoring the profile. The result is
// untagged sRGB, so nothing converts it again.
vips::VImage inkAsSRGB(const vips::VImage& image) {
  vips::VImage converted = image.icc_transform(
      "srgb", vips::VImage::option()->set("embedded", true)->set("input_profile", "cmyk"));
  converted = converted.copy();
  converted.remove(VIPS_META_ICC_NAME);
  return converted;
}

// The formats other than JPEG whose pictures may be in CMYK ink.
bool mayHoldInk(std::string_view loader) {
  return loader.starts_with("tiffload") || loader.starts_with("jp2kload");
}

// Pixels in the colours of their embedded profile, converted to sRGB. Without a profile the
// pixels are taken as sRGB already; CMYK was converted before the thumbnail (`inkAsSRGB`).
vips::VImage convertedToSRGB(vips::VImage image) {
  if (vips_image_get_typeof(image.get_image(), VIPS_META_ICC_NAME) == 0) return image;
  try {
    return image.icc_transform("srgb", vips::VImage::option()->set("embedded", true));
  } catch (const vips::VError&) {
    // A profile the colour engine can't use is ignored, as if the photo were untagged.
    vips_error_clear();
    return image;
  }
}

// 8-bit red, green and blue, and alpha when the photo has it.
vips::VImage asRGB8(vips::VImage image) {
  VipsInterpretation space = vips_image_guess_interpretation(image.get_image());
  if (image.format() == VIPS_FORMAT_USHORT) {
    space = image.bands() >= 3 ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_GREY16;
  }
  if (space != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR) {
    image = image.colourspace(VIPS_INTERPRETATION_sRGB,
                              vips::VImage::option()->set("source_space", space));
  }
  if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
  if (image.bands() < 3) throw vips::VError("no colour bands");
  if (image.bands() > 4) return image.extract_band(0, vips::VImage::option()->set("n", 4));
  return image;
}

// One row of RGB into opaque RGBA.
void opaqueRow(const std::uint8_t* from, std::uint8_t* to, int width) {
  for (int x = 0; x < width; ++x, from += 3, to += 4) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
    to[3] = 255;
  }
}

// One row of straight RGBA into premultiplied RGBA, rounding to nearest.
void premultiplyRow(const std::uint8_t* from, std::uint8_t* to, int width) {
  for (int x = 0; x < width; ++x, from += 4, to += 4) {
    const unsigned alpha = from[3];
    if (alpha == 255) {
      std::copy_n(from, 4, to);
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      to[c] = static_cast<std::uint8_t>((from[c] * alpha + 127) / 255);
    }
    to[3] = from[3];
  }
}

struct UnrefRegion {
  void operator()(VipsRegion* region) const { g_object_unref(region); }
};

// Computes the picture strip by strip, top to bottom, on the calling thread. libvips' own
// threaded sinks can lose a loader's failure: the cache in front of a sequential loader
// blacks out the strip that failed and stops the other threads, and the sink may then report
// success, so a damaged photo would come out partly black. On one thread, every failure of
// the loader comes back from the request for its strip.
bool copyPremultiplied(const vips::VImage& image, PixelImage& target) {
  const bool hasAlpha = image.bands() == 4;
  const std::unique_ptr<VipsRegion, UnrefRegion> region(vips_region_new(image.get_image()));
  if (!region) return false;
  int tileWidth = 0;
  int tileHeight = 0;
  int stripHeight = 0;
  vips_get_tile_size(image.get_image(), &tileWidth, &tileHeight, &stripHeight);
  stripHeight = std::max(stripHeight, 1);
  for (int top = 0; top < image.height(); top += stripHeight) {
    const VipsRect strip{0, top, image.width(), std::min(stripHeight, image.height() - top)};
    if (vips_region_prepare(region.get(), &strip) != 0) return false;
    const VipsRegion& ready = *region;
    const auto rowBytes = static_cast<std::size_t>(ready.bpl);
    const auto left = static_cast<std::size_t>(strip.left - ready.valid.left) * (hasAlpha ? 4 : 3);
    for (int y = strip.top; y < strip.top + strip.height; ++y) {
      const VipsPel* from =
          ready.data + static_cast<std::size_t>(y - ready.valid.top) * rowBytes + left;
      if (hasAlpha) {
        premultiplyRow(from, target.row(y), strip.width);
      } else {
        opaqueRow(from, target.row(y), strip.width);
      }
    }
  }
  return true;
}

std::int64_t orientationOf(const vips::VImage& image) {
  if (vips_image_get_typeof(image.get_image(), VIPS_META_ORIENTATION) != G_TYPE_INT) return 1;
  int orientation = 1;
  if (vips_image_get_int(image.get_image(), VIPS_META_ORIENTATION, &orientation) != 0) {
    vips_error_clear();
    return 1;
  }
  return orientation;
}

// The options of every thumbnail: a box of `side` on each side; with "size down" a photo
// smaller than the box keeps its size, so the largest box asks for the picture itself. The
// picture is left unturned: a quarter turn needs the whole picture, which libvips would
// compute on its own threads (see `copyPremultiplied`); the box is square, so the size is the
// same either way.
vips::VOption* thumbnailOptions(int side, bool loads) {
  vips::VOption* options = vips::VImage::option()
                               ->set("height", side)
                               ->set("size", VIPS_SIZE_DOWN)
                               ->set("no_rotate", true);
  // libvips 8.14 does not pass the thumbnail's own "fail_on" on to the loader; a load option
  // reaches it. Damaged data then fails instead of decoding as garbage.
  if (loads) options->set("option_string", "fail_on=error");
  return options;
}

vips::VImage loadJpeg(const vips::VSource& source, int shrink) {
  return vips::VImage::new_from_source(source, "",
                                       vips::VImage::option()
                                           ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                           ->set("fail_on", VIPS_FAIL_ON_ERROR)
                                           ->set("shrink", shrink));
}

// A JPEG shrinks on load by the largest of 8, 4 and 2 that keeps the box filled (the decoder
// scales its blocks while it decodes, so no full-size picture is made); the thumbnail
// resamples the rest. The thumbnail's own choice always leaves a halving to its resampling,
// so a photo of twice the box, the usual case, would be decoded at full size first.
int jpegShrink(const vips::VImage& header, int side) {
  const int longer = std::max(header.width(), header.height());
  for (const int s : {8, 4, 2}) {
    // libjpeg rounds the shrunk sides up (libvips then drops the partial last row and
    // column, so a side may come out one short of the box; it is never scaled up again).
    if ((longer + s - 1) / s >= side) return s;
  }
  return 1;
}

// The thumbnail of a picture already loaded; ink is in sRGB first.
vips::VImage thumbnailOf(const vips::VImage& loaded, int side) {
  return (isInk(loaded) ? inkAsSRGB(loaded) : loaded)
      .thumbnail_image(side, thumbnailOptions(side, false));
}

vips::VImage jpegThumbnail(const vips::VSource& source, const vips::VImage& header, int shrink,
                           int side) {
  return thumbnailOf(shrink == 1 ? header : loadJpeg(source, shrink), side);
}

// The other formats shrink on load inside the thumbnail, except ink, which is loaded whole to
// be converted first.
vips::VImage otherThumbnail(const vips::VSource& source, std::string_view loader, int side) {
  if (mayHoldInk(loader)) {
    const vips::VImage header =
        vips::VImage::new_from_source(source, "",
                                      vips::VImage::option()
                                          ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                          ->set("fail_on", VIPS_FAIL_ON_ERROR));
    if (isInk(header)) return thumbnailOf(header, side);
  }
  return vips::VImage::thumbnail_source(source, side, thumbnailOptions(side, true));
}

// Whether the block decoder can take the photo: 8-bit sRGB or grey without a profile to
// convert.
bool suitsBlockDecoder(const vips::VImage& header) {
  if (header.format() != VIPS_FORMAT_UCHAR) return false;
  if (vips_image_get_typeof(header.get_image(), VIPS_META_ICC_NAME) != 0) return false;
  const VipsInterpretation space = header.interpretation();
  const bool colour = header.bands() == 3 && space == VIPS_INTERPRETATION_sRGB;
  const bool grey = header.bands() == 1 && space == VIPS_INTERPRETATION_B_W;
  return colour || grey;
}

// The size the shrunk picture is averaged down to, as the general road's thumbnail sizes it:
// the longer side at the box, the other in proportion; none when it is inside the box already.
std::optional<PixelSize> boxedSize(const vips::VImage& header, int shrink, int side) {
  const std::int64_t width = header.width() / shrink;
  const std::int64_t height = header.height() / shrink;
  const std::int64_t longer = std::max(width, height);
  if (longer <= side) return std::nullopt;
  const double scale = static_cast<double>(side) / static_cast<double>(longer);
  const auto fitted = [&](std::int64_t length) {
    return std::clamp<std::int64_t>(std::llround(static_cast<double>(length) * scale), 1, side);
  };
  return PixelSize{fitted(width), fitted(height)};
}

// The block decoder's picture of a JPEG whose header is `header`, from `bytes` (the file's
// first bytes when `more` gives the rest), shrunk and averaged into the box of `side` and
// turned upright; none when the photo doesn't suit it or fails there.
std::optional<PixelImage> blockDecoded(const vips::VImage& header,
                                       std::span<const std::uint8_t> bytes, int side,
                                       const MoreBytes& more = {}) {
  if (!suitsBlockDecoder(header)) return std::nullopt;
  const int shrink = jpegShrink(header, side);
  auto decoded =
      decodeJpegBlocks(bytes, shrink, maximumDecodedPixels, boxedSize(header, shrink, side), more);
  if (!decoded) return std::nullopt;
  return orientedForDisplay(*decoded, orientationOf(header));
}

int boxSide(std::int64_t maxSide) {
  return maxSide >= 1 ? static_cast<int>(std::min<std::int64_t>(maxSide, VIPS_MAX_COORD))
                      : VIPS_MAX_COORD;
}

// The quick road straight from the file. None when the photo is not a plain JPEG whose header
// is in the file's first bytes, or when it fails there: the general road then judges it from
// the whole file.
std::optional<PixelImage> streamedJpeg(PhotoFile& file, std::int64_t maxSide) {
  try {
    const std::span<const std::uint8_t> head = file.head();
    VipsSource* opened = vips_source_new_from_memory(head.data(), head.size());
    if (opened == nullptr) {
      vips_error_clear();
      return std::nullopt;
    }
    const vips::VSource source(opened);
    const auto loader = knownLoader(source);
    if (!loader || !loader->starts_with("jpegload")) return std::nullopt;
    const MoreBytes more = [&file](std::uint8_t* into, std::size_t room) {
      return file.readOn(into, room);
    };
    return blockDecoded(loadJpeg(source, 1), head, boxSide(maxSide), more);
  } catch (const vips::VError&) {
    vips_error_clear();
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

PhotoDecodeResult decodePhotoWithVips(PhotoFile& file, std::int64_t maxSide) {
  if (!file.headIsWhole() && vipsIsReady())
    if (auto streamed = streamedJpeg(file, maxSide)) return std::move(*streamed);
  auto bytes = file.whole();
  if (!bytes) return std::unexpected(Kind::cannotOpen);
  return decodePhotoWithVips(std::move(*bytes), maxSide);
}

PhotoDecodeResult decodePhotoWithVips(std::vector<std::uint8_t> bytes, std::int64_t maxSide) {
  if (!vipsIsReady() || bytes.empty()) return std::unexpected(Kind::cannotOpen);
  try {
    // The source keeps the bytes where they are: the view stays good while it lives.
    const std::span<const std::uint8_t> photo(bytes.data(), bytes.size());
    auto source = memorySource(std::move(bytes));
    if (!source) {
      vips_error_clear();
      return std::unexpected(Kind::cannotOpen);
    }
    const auto loader = knownLoader(*source);
    if (!loader) return std::unexpected(Kind::cannotOpen);

    const int side = boxSide(maxSide);
    vips::VImage image;
    if (loader->starts_with("jpegload")) {
      const vips::VImage header = loadJpeg(*source, 1);
      if (auto decoded = blockDecoded(header, photo, side)) return std::move(*decoded);
      image = jpegThumbnail(*source, header, jpegShrink(header, side), side);
    } else {
      image = otherThumbnail(*source, *loader, side);
    }
    if (static_cast<std::int64_t>(image.width()) * image.height() > maximumDecodedPixels) {
      return std::unexpected(Kind::cannotDecode);
    }
    image = asRGB8(convertedToSRGB(image));

    PixelImage pixels = PixelImage::allocateUninitialized(image.width(), image.height());
    if (pixels.empty()) return std::unexpected(Kind::cannotDecode);
    if (!copyPremultiplied(image, pixels)) {
      vips_error_clear();
      return std::unexpected(Kind::cannotDecode);
    }
    return orientedForDisplay(pixels, orientationOf(image));
  } catch (const vips::VError&) {
    vips_error_clear();
    return std::unexpected(Kind::cannotDecode);
  } catch (const std::bad_alloc&) {
    return std::unexpected(Kind::cannotDecode);
  }
}

}  // namespace quorvale
