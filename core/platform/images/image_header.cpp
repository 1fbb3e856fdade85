#include "core/platform/images/image_header.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include <vips/vips8>

#include "core/platform/files/regular_file.hpp"
#include "core/platform/images/image_types.hpp"
#include "core/platform/images/vips_runtime.hpp"

namespace quorvale {

namespace {

// Whether `text` is ", <format>, <n> components, <m> bytes)" (singular forms allowed).
bool isFieldDescriptionTail(std::string_view text) {
  const auto take = [&](std::string_view piece) {
    if (!text.starts_with(piece)) return false;
    text.remove_prefix(piece.size());
    return true;
  };
  const auto takeWhile = [&](auto predicate) {
    std::size_t n = 0;
    while (n < text.size() && predicate(static_cast<unsigned char>(text[n]))) ++n;
    text.remove_prefix(n);
    return n > 0;
  };
  const auto plural = [&](std::string_view word) { return take(word) && (take("s"), true); };
  // ASCII classes, whatever the process locale.
  const auto isDigit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  const auto isLetter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  return take(", ") && takeWhile(isLetter) && take(", ") && takeWhile(isDigit) &&
         plural(" component") && take(", ") && takeWhile(isDigit) && plural(" byte") && take(")") &&
         text.empty();
}

std::optional<std::string> stringField(VipsImage* image, const char* name) {
  if (vips_image_get_typeof(image, name) == 0) return std::nullopt;
  const char* value = nullptr;
  if (vips_image_get_string(image, name, &value) != 0 || value == nullptr) {
    vips_error_clear();
    return std::nullopt;
  }
  return std::string(exifFieldValue(value));
}

std::optional<std::int64_t> intField(VipsImage* image, const char* name) {
  if (vips_image_get_typeof(image, name) != G_TYPE_INT) return std::nullopt;
  int value = 0;
  if (vips_image_get_int(image, name, &value) != 0) {
    vips_error_clear();
    return std::nullopt;
  }
  return value;
}

// The source loader of the image type table that recognises the content, if any. Only those
// loaders are asked: asking every loader libvips has (slide scanners, ImageMagick and more)
// costs far more than the header read itself and serialises parallel reads on those
// loaders' own locks.
const char* tableLoaderFor(VipsSource* source) {
  static const std::vector<std::string> loaders = [] {
    std::vector<std::string> present;
    for (const ImageType& type : imageTypes()) {
      if (type.vipsLoader.empty()) continue;
      std::string name = std::string(type.vipsLoader) + "_source";
      if (std::find(present.begin(), present.end(), name) != present.end()) continue;
      if (vips_type_find("VipsOperation", name.c_str()) != 0) present.push_back(std::move(name));
    }
    return present;
  }();
  for (const std::string& loader : loaders) {
    if (vips_foreign_is_a_source(loader.c_str(), source)) return loader.c_str();
  }
  return nullptr;
}

}  // namespace

std::string_view exifFieldValue(std::string_view field) {
  // The value, " (", libexif's rendering of it, then the tail. For text fields the rendering
  // repeats the value, which pins down where the value ends even when it holds " (" itself.
  if (!field.ends_with(")")) return field;
  for (std::size_t end = field.find(", "); end != std::string_view::npos;
       end = field.find(", ", end + 1)) {
    if (!isFieldDescriptionTail(field.substr(end))) continue;
    const std::string_view described = field.substr(0, end);  // value + " (" + rendering
    if (described.size() >= 2 && (described.size() - 2) % 2 == 0) {
      const std::size_t half = (described.size() - 2) / 2;
      if (described.substr(half, 2) == " (" &&
          described.substr(0, half) == described.substr(half + 2)) {
        return described.substr(0, half);
      }
    }
    // A rendering that differs from the value: the value ends at the first " (".
    const auto open = described.find(" (");
    return open == std::string_view::npos ? described : described.substr(0, open);
  }
  return field;
}

std::optional<ImageHeader> readImageHeader(const std::filesystem::path& path) {
  if (!vipsIsReady()) return std::nullopt;
  try {
    // A source, not a file name: libvips would read a name ending in "[…]" as load options,
    // and a source is never shared through libvips' operation cache.
    // libvips reads a descriptor of its own copy, opened here so that a FIFO or a device is
    // refused before any read can wait on it.
    const auto file = openRegularFile(path);
    if (!file) return std::nullopt;
    vips::VSource source = vips::VSource::new_from_descriptor(file->get());
    const char* loader = tableLoaderFor(source.get_source());
    if (loader == nullptr) return std::nullopt;

    // Sequential access reads the header alone; pixels would only be decoded on demand.
    vips::VImage image;
    vips::VImage::call(loader, vips::VImage::option()
                                   ->set("source", source)
                                   ->set("out", &image)
                                   ->set("access", VIPS_ACCESS_SEQUENTIAL));
    VipsImage* header = image.get_image();

    ImageHeader result;
    result.width = image.width();
    result.height = image.height();
    if (result.width <= 0 || result.height <= 0) return std::nullopt;
    result.orientation = intField(header, VIPS_META_ORIENTATION);
    for (const char* name :
         {"exif-ifd2-DateTimeOriginal", "exif-ifd2-DateTimeDigitized", "exif-ifd0-DateTime"}) {
      if ((result.dateText = stringField(header, name))) break;
    }
    const auto compression = stringField(header, "heif-compression");
    if (const auto* type = imageTypeForVipsLoader(loader, compression.value_or(""))) {
      result.typeIdentifier = std::string(type->identifier);
    }
    return result;
  } catch (const vips::VError&) {
    vips_error_clear();
    return std::nullopt;
  }
}

}  // namespace quorvale
