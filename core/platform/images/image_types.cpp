/*
 * Holds the fixed table that ties each image type's identifier to its file extensions and its
 * libvips loader, and answers lookups by scanning it from the top. A file's name leads to a type
 * through its extension, while decoded content leads there through the loader's name and, for
 * HEIF, the coding. Lookups hand out pointers into the table, so callers never own or free them,
 * and null means no match. The set of readable types is worked out from the same table on first
 * use and then kept.
 */
#include "core/platform/images/image_types.hpp"

#include <vips/vips.h>

#include <array>

#include "core/platform/images/vips_runtime.hpp"

namespace quorvale {

namespace {

using namespace std::string_view_literals;

// Each extension list is a named constant because the table's spans only point at it; a temporary
// array would leave them dangling. Entries must be lower case, as the lookup folds only the text
// it is given.
constexpr std::array jpeg{"jpg"sv, "jpeg"sv, "jpe"sv, "jfif"sv};
constexpr std::array png{"png"sv};
constexpr std::array heic{"heic"sv};
constexpr std::array heif{"heif"sv, "hif"sv};
constexpr std::array avif{"avif"sv};
constexpr std::array tiff{"tif"sv, "tiff"sv};
constexpr std::array webp{"webp"sv};
constexpr std::array gif{"gif"sv};
constexpr std::array jpeg2000{"jp2"sv, "j2k"sv, "jpf"sv, "jpx"sv};
constexpr std::array jxl{"jxl"sv};
// Camera RAW formats that LibRaw reads.
constexpr std::array dng{"dng"sv};
constexpr std::array cr2{"cr2"sv};
constexpr std::array cr3{"cr3"sv};
constexpr std::array crw{"crw"sv};
constexpr std::array nef{"nef"sv};
constexpr std::array nrw{"nrw"sv};
constexpr std::array arw{"arw"sv};
constexpr std::array sr2{"sr2"sv};
constexpr std::array srf{"srf"sv};
constexpr std::array raf{"raf"sv};
constexpr std::array orf{"orf"sv};
constexpr std::array rw2{"rw2"sv};
constexpr std::array panasonicRaw{"raw"sv};
constexpr std::array rwl{"rwl"sv};
constexpr std::array pef{"pef"sv};
constexpr std::array srw{"srw"sv};
constexpr std::array threeFR{"3fr"sv};
constexpr std::array fff{"fff"sv};
constexpr std::array iiq{"iiq"sv};
constexpr std::array kodak{"dcr"sv, "kdc"sv};
constexpr std::array mrw{"mrw"sv};
constexpr std::array erf{"erf"sv};
constexpr std::array mos{"mos"sv};
constexpr std::array mef{"mef"sv};
constexpr std::array x3f{"x3f"sv};

// The empty third field is the loader: a RAW type has none, and the lookup by loader relies on no
// caller reaching the table with an empty name.
constexpr ImageType raw(std::string_view identifier, std::span<const std::string_view> extensions) {
  return {identifier, extensions, {}, true};
}

// Extension and identifier lookups return the first match, so neither may occur twice. The loader
// "heifload" does repeat, which is why HEIF is settled by its coding.
const std::array table{
    ImageType{"public.jpeg", jpeg, "jpegload"},
    ImageType{"public.png", png, "pngload"},
    ImageType{"public.heic", heic, "heifload"},
    ImageType{"public.heif", heif, "heifload"},
    ImageType{"public.avif", avif, "heifload"},
    ImageType{"public.tiff", tiff, "tiffload"},
    ImageType{"org.webmproject.webp", webp, "webpload"},
    ImageType{"com.compuserve.gif", gif, "gifload"},
    ImageType{"public.jpeg-2000", jpeg2000, "jp2kload"},
    ImageType{"public.jxl", jxl, "jxlload"},
    raw("com.adobe.raw-image", dng),
    raw("com.canon.cr2-raw-image", cr2),
    raw("com.canon.cr3-raw-image", cr3),
    raw("com.canon.crw-raw-image", crw),
    raw("com.nikon.raw-image", nef),
    raw("com.nikon.nrw-raw-image", nrw),
    raw("com.sony.arw-raw-image", arw),
    raw("com.sony.sr2-raw-image", sr2),
    raw("com.sony.raw-image", srf),
    raw("com.fuji.raw-image", raf),
    raw("com.olympus.raw-image", orf),
    raw("com.panasonic.rw2-raw-image", rw2),
    raw("com.panasonic.raw-image", panasonicRaw),
    raw("com.leica.rwl-raw-image", rwl),
    raw("com.pentax.raw-image", pef),
    raw("com.samsung.raw-image", srw),
    raw("com.hasselblad.3fr-raw-image", threeFR),
    raw("com.hasselblad.fff-raw-image", fff),
    raw("com.phaseone.raw-image", iiq),
    raw("com.kodak.raw-image", kodak),
    raw("com.konicaminolta.raw-image", mrw),
    raw("com.epson.raw-image", erf),
    raw("com.leafamerica.raw-image", mos),
    raw("com.mamiya.raw-image", mef),
    raw("com.sigma.raw-image", x3f),
};

// Folds `a` alone, so `b` must already be lower case: "JPG" matches "jpg", but "jpg" would not
// match "JPG". Only A to Z are folded, whatever the locale.
bool equalIgnoringASCIICase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

// Asks for the source form, since an image is read from an open source and not by file name:
// "jpegload" is looked up as "jpegload_source".
bool loaderIsPresent(std::string_view loader) {
  const std::string source = std::string(loader) + "_source";
  return vips_type_find("VipsOperation", source.c_str()) != 0;
}

}  // namespace

std::span<const ImageType> imageTypes() {
  return table;
}

const ImageType* imageTypeForExtension(std::string_view extension) {
  for (const auto& type : table) {
    for (const auto known : type.extensions) {
      if (equalIgnoringASCIICase(extension, known)) return &type;
    }
  }
  return nullptr;
}

const ImageType* imageTypeForVipsLoader(std::string_view loader, std::string_view heifCompression) {
  if (loader.ends_with("_source")) loader.remove_suffix(std::string_view("_source").size());
  // A bare "_source" is empty by now and would otherwise equal the empty loader of the first RAW
  // row.
  if (loader.empty()) return nullptr;
  // Three rows share this loader, so the scan below would answer "public.heic" for all of them. A
  // missing or other coding falls back to the general HEIF type.
  if (loader == "heifload") {
    if (heifCompression == "hevc") return imageTypeWithIdentifier("public.heic");
    if (heifCompression == "av1") return imageTypeWithIdentifier("public.avif");
    return imageTypeWithIdentifier("public.heif");
  }
  for (const auto& type : table) {
    if (type.vipsLoader == loader) return &type;
  }
  return nullptr;
}

const ImageType* imageTypeWithIdentifier(std::string_view identifier) {
  for (const auto& type : table) {
    if (type.identifier == identifier) return &type;
  }
  return nullptr;
}

bool isCameraRawPath(const std::filesystem::path& path) {
  if (!path.has_extension()) return false;
  // The extension comes with its dot, so ".ARW" is looked up as "ARW". The check above matters
  // because substr(1) throws on an empty string; a name ending in a bare dot gives "" and matches
  // nothing.
  const ImageType* type = imageTypeForExtension(path.extension().string().substr(1));
  return type && type->isCameraRaw;
}

const std::set<std::string>& readableImageTypes() {
  // The first call's answer stays for the whole process: if libvips is not ready then, the set
  // holds the RAW types alone from then on.
  static const std::set<std::string> types = [] {
    std::set<std::string> readable;
    const bool vips = vipsIsReady();
    for (const auto& type : table) {
      // RAW types pass without a libvips check, and the loader is looked up only once libvips is
      // known to be running.
      if (type.isCameraRaw || (vips && loaderIsPresent(type.vipsLoader))) {
        readable.emplace(type.identifier);
      }
    }
    return readable;
  }();
  return types;
}

}  // namespace quorvale
